/*
 * Asks whether to leave the game and carries out the answer. Show blocks the board's input and
 * Hide gives it back; QuitToMainMenu hides the dialog, then either says goodbye and leaves the
 * multiplayer match or returns to the menu directly. Other layers reach the same object through
 * the two interfaces it registers under.
 */
#include "shell/QuitToMainMenuUI.h"

#include "core/GameController.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/ui/UiObject.h"
#include "shell/MainMenuUI.h"
#include "shell/PanelLookup.h"

namespace gsd {

QuitToMainMenuUI::QuitToMainMenuUI(UiObject& sceneObject) : panel(FindPanel(sceneObject, "QuitToMainMenuPanel")) {
    OnClick(FirstChild(panel), "Buttons/NegativeButton", [this] { Hide(); });
    OnClick(FirstChild(panel), "Buttons/PositiveButton", [this] { QuitToMainMenu(); });
}

// Takes back each of the three registrations Awake made; one left behind would point to a
// destroyed object.
QuitToMainMenuUI::~QuitToMainMenuUI() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<BoardOverlayPort>(this);
    GetScene().UnregisterInstance<QuitToMainMenuAction>(this);
}

void QuitToMainMenuUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<BoardOverlayPort>(this);
    GetScene().RegisterInstance<QuitToMainMenuAction>(this);
}

void QuitToMainMenuUI::Show() {
    panel.SetActive(true);
    if (auto* game = GameController::Instance()) game->SetIgnoreInput(true);
}

void QuitToMainMenuUI::Hide() {
    panel.SetActive(false);
    if (auto* game = GameController::Instance()) game->SetIgnoreInput(false);
}

bool QuitToMainMenuUI::QuitToMenuDialogShown() const { return panel.ActiveInHierarchy(); }

void QuitToMainMenuUI::QuitToMainMenu() {
    // Type and state are read before anything is taken down, so the event below describes the game
    // the player left. Without a controller they default to Singleplayer and Menu, which takes the
    // direct way back and is still logged.
    auto* game = GameController::Instance();
    const auto type = game ? game->gameType : GameController::GameType::Singleplayer;
    const auto state = game ? game->gameState : GameController::GameState::Menu;
    Hide();
    if (type == GameController::GameType::Multiplayer)
        LeaveMultiplayerMatch();
    else
        ReturnToMenu();
    // An ended game was not broken off, so leaving it logs nothing.
    if (state != GameController::GameState::Ended) {
        if (auto* analytics = GetScene().Find<AnalyticsPort>())
            analytics->LogEvent(ToString(type), "action", "QuitToMainMenu");
    }
}

// The peers hear goodbye first; leaving the match then takes the player back.
void QuitToMainMenuUI::LeaveMultiplayerMatch() {
    if (auto* communication = MultiplayerCommunication::Instance())
        communication->SendMessageToAll(MultiplayerMessage::TYPE_BYE_MESSAGE);
    if (auto* match = GetScene().Find<MultiplayerMatch>()) {
        match->LeaveMatch();
        return;
    }
    // No match to leave: the board is all there is to clear.
    ReturnToMenu();
}

void QuitToMainMenuUI::ReturnToMenu() {
    if (auto* menu = MainMenuUI::Instance()) menu->Show();
    if (auto* game = GameController::Instance()) game->Clear();
    if (auto* ads = GetScene().Find<AdsPort>()) ads->ShowInterstitial();
}

}  // namespace gsd
