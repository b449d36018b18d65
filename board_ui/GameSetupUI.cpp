/*
 * Binds the shared ship set-up screen to its panel and turns its play button into the start of a
 * match. The button reaches StartGame through OnPlayPressed; the controller starts the match
 * first, and the event is logged only if an analytics port is registered.
 */
#include "board_ui/GameSetupUI.h"

#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/ui/UiObject.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"

namespace gsd {

GameSetupUI::GameSetupUI(UiObject& sceneObject)
    : ShipSetupScreen(FindPanel(sceneObject, "GameSetupPanel")), panel(mSetupPanel) {
    WireBackButton(panel);
}

GameSetupUI::~GameSetupUI() { GetScene().UnregisterInstance(this); }

void GameSetupUI::Awake() {
    GetScene().RegisterInstance(this);
    // The override replaces the base Awake, so the base has to be called explicitly.
    ShipSetupScreen::Awake();
}

void GameSetupUI::Show() { ShowSetup(); }

void GameSetupUI::StartGame() {
    GameController* controller = GameController::Instance();
    if (!controller) return;
    controller->StartGame();
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent("Singleplayer", "action", "StartGame");
}

void GameSetupUI::DrawHeader(Gui& gui) {
    const GameController* controller = GameController::Instance();
    if (!controller || controller->gameType != GameController::GameType::Multiplayer) return;
    skin.label.normal.textColor = {0.0f, 0.0f, 0.0f, 1.0f};
    skin.label.fontSize = Gu::Dim(45);
    skin.label.alignment = UiAlignment::UpperCenter;
    // The lower edge of the grid in pixels: an offset of 300 with 10 squares of 60 puts the text
    // at 900.
    const int below = controller->myGridOffsetY + controller->SquareSize() * controller->GridSize();
    gui.Label({0.0f, static_cast<float>(below), static_cast<float>(GetScene().GetScreen().width), 500.0f},
              "Playing against <b>" + controller->GetOpponentName() + "</b>");
}

}  // namespace gsd
