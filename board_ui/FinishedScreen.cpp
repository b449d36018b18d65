/*
 * Draws the result of a match and offers the ways on from it: back to the menu, a look at both
 * boards, or a rematch. Each GUI pass picks one of three views in a fixed order: the wait for a
 * rematch, then the boards, then the result itself, with an early return after the first two. The
 * choice is made afresh from the controller and the multiplayer participants; mBoardsShown is the
 * one switch kept between passes. The screen registers itself on waking but stays disabled until
 * it is enabled from outside.
 */
#include "board_ui/FinishedScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board_ui/GameUI.h"
#include "board_ui/BoardRenderer.h"
#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "multiplayer/Multiplayer.h"
#include "core/MatchPorts.h"
#include "shell/ShellScreens.h"

namespace gsd {

namespace {

UiRect Rect(int x, int y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

std::string Bold(const std::string& text) { return "<b>" + text + "</b>"; }

// Gives sunk ships over fleet size: 3 of 10 becomes "<b>3</b> / <b>10</b>".
std::string Destroyed(const std::vector<Ship>& fleet) {
    const auto sunk = std::count_if(fleet.begin(), fleet.end(), [](const Ship& ship) { return ship.Destroyed(); });
    return Bold(std::to_string(sunk)) + " / " + Bold(std::to_string(fleet.size()));
}

// "<b>85.00</b>": hits in percent of the shots, two decimals; no shot counts as one.
std::string Accuracy(int hits, int misses) {
    const int shots = hits + misses == 0 ? 1 : hits + misses;
    char text[32];
    // The cast must come before the division: 17 hits in 20 shots would otherwise be 0 in whole
    // numbers instead of 0.85. Without a shot the result is 0 / 1, shown as 0.00.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(hits) / shots * 100.0);
    return Bold(text);
}

// Someone holding a player slot is still there to play again with.
bool OpponentConnected(const Multiplayer& multiplayer) {
    return std::any_of(multiplayer.Participants().begin(), multiplayer.Participants().end(), [](const auto& p) {
        return p.status == MultiplayerParticipant::Status::Connected && p.selectedPlayerId > 0;
    });
}

}  // namespace

FinishedScreen::~FinishedScreen() { GetScene().UnregisterInstance(this); }

void FinishedScreen::Awake() {
    GetScene().RegisterInstance(this);
    SetEnabled(false);
}

// The next match's result begins at the overlay.
void FinishedScreen::OnDisable() { mBoardsShown = false; }

void FinishedScreen::OnGUI() {
    const GameController* controller = GameController::Instance();
    if (!controller) return;
    Scene& scene = GetScene();
    Gui& gui = scene.GetGui();
    gui.depth = 1;
    gui.skin = &skin;
    const int w = scene.GetScreen().width;
    const int h = scene.GetScreen().height;
    const auto* ads = scene.Find<AdsPort>();
    const int bannerHeight = ads ? ads->BannerHeight() : 0;

    if (controller->gameState == GameController::GameState::Ended) gui.DrawTexture(Rect(0, 0, w, h), transpTex);

    // A rematch was asked for and the peer has not answered yet.
    const Multiplayer* multiplayer = Multiplayer::Instance();
    const MultiplayerParticipant* me = multiplayer ? multiplayer->MyParticipant() : nullptr;
    // Once the opponent has left, the result stays with only the way back.
    const bool rematchPossible = multiplayer && OpponentConnected(*multiplayer);
    // Checked again on each pass, so if the opponent leaves during the wait, the next pass falls
    // through to the result, by then without the rematch button.
    if (controller->gameType == GameController::GameType::Multiplayer && me && me->readyToPlay && rematchPossible) {
        skin.label.fontSize = Gu::Dim(65);
        skin.label.alignment = UiAlignment::MiddleCenter;
        gui.Label(Rect(0, 0, w, h), "Waiting for opponent...");
        return;
    }

    skin.label.normal.textColor = {0.0f, 0.0f, 0.0f, 1.0f};
    const BoardRenderer* board = BoardRenderer::Instance();
    if (mBoardsShown && board) {
        // A true return closes the boards, and the result is back on the next pass. If the board
        // renderer is gone, the result is drawn even with the switch on.
        if (mBoards.Draw(gui, *controller, *board, bannerHeight)) mBoardsShown = false;
        return;
    }
    skin.label.fontSize = Gu::Dim(75);
    skin.label.alignment = UiAlignment::UpperCenter;
    const bool won = controller->GameResult() == GameController::GameResultType::Win;
    gui.Label(Rect(0, h / 2 - Gu::Dim(170) - Gu::Dim(15), w, 200), won ? "You Win!" : "You Lose!");

    skin.button.fontSize = Gu::Dim(50);
    const int buttonWidth = Gu::Dim(360);
    const int buttonHeight = Gu::Dim(170);
    if (gui.Button(Rect(w / 2 - buttonWidth / 2, h / 2 - buttonHeight / 2, buttonWidth, buttonHeight),
                   "Back to menu")) {
        if (QuitToMainMenuAction* quit = CurrentInstance<QuitToMainMenuAction>()) quit->QuitToMainMenu();
        // Quitting may change the match that the lines below would read, so the pass ends here.
        return;
    }
    // Beside the way back in landscape, below the match time in portrait: clear of every line.
    const bool landscape = h < w;
    const int showX = landscape ? w / 2 + buttonWidth / 2 + Gu::Dim(40) : w / 2 - buttonWidth / 2;
    const int showY = landscape ? h / 2 - buttonHeight / 2 : h / 2 + Gu::Dim(200);
    if (board && gui.Button(Rect(showX, showY, buttonWidth, buttonHeight), "Show boards")) mBoardsShown = true;

    // A multiplayer match can be played again on the same fleets, below the way back in landscape and
    // below "Show boards" in portrait.
    if (controller->gameType == GameController::GameType::Multiplayer && rematchPossible) {
        // Built on showY in portrait even when "Show boards" is not drawn. At one pixel per Dim
        // unit, the rematch button starts at h / 2 + 115 in landscape and h / 2 + 400 in portrait.
        const int rematchY =
            landscape ? h / 2 + buttonHeight / 2 + Gu::Dim(30) : showY + buttonHeight + Gu::Dim(30);
        if (gui.Button(Rect(w / 2 - buttonWidth / 2, rematchY, buttonWidth, buttonHeight), "Rematch")) {
            if (GameUI* game = GameUI::Instance()) game->Rematch();
            return;
        }
    }

    skin.label.fontSize = Gu::Dim(50);
    // Landscape puts the time above the headline, which starts 185 units over the middle. Portrait
    // puts it under the menu button, which ends 85 units below the middle.
    const int timeY = h < w ? h / 2 - Gu::Dim(280) : h / 2 + Gu::Dim(100);
    gui.Label(Rect(0, timeY, w, 500), "Match time: " + controller->ProcessTime());
    gui.Label(Rect(0, Gu::Dim(40), w, 500),
              "Your accuracy: " + Accuracy(controller->ShotHitCount(), controller->ShotMissCount()) + " %");
    // The counts are crossed: what the player sank is read from the opponent's fleet, and what the
    // opponent sank from the player's own.
    gui.Label(Rect(0, Gu::Dim(120), w, 500), "You destroyed: " + Destroyed(controller->opponentShips) + " ships");

    skin.label.alignment = UiAlignment::LowerCenter;
    // Lower alignment makes the box's bottom edge place the text, so a banner lifts both lines by
    // its height. With h = 1000, a banner of 100 and one pixel per Dim unit, the edges are at 780
    // and 860.
    gui.Label(Rect(0, 0, w, h - Gu::Dim(120) - bannerHeight),
              "Opponent accuracy: " +
                  Accuracy(controller->OpponentShotHitCount(), controller->OpponentShotMissCount()) + " %");
    gui.Label(Rect(0, 0, w, h - Gu::Dim(40) - bannerHeight),
              "Opponent destroyed: " + Destroyed(controller->ships) + " ships");
}

}  // namespace gsd
