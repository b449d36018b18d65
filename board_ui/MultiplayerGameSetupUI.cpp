/*
 * Runs the fleet set-up of a multiplayer match, where pressing play announces readiness instead of
 * starting. Readiness is not stored here but read from the local participant, and it decides the
 * button's text and whether it is enabled. StartGame is called through the screen interface and
 * passes the start on to the controller.
 */
#include "board_ui/MultiplayerGameSetupUI.h"

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/Error.h"
#include "shell/Toast.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"

namespace gsd {

MultiplayerGameSetupUI::MultiplayerGameSetupUI(UiObject& sceneObject)
    : ShipSetupScreen(FindPanel(sceneObject, "MultiplayerGameSetupPanel")), panel(mSetupPanel) {
    WireBackButton(panel);
    OnClick(panel, "PlayButton", [this] { PlayButtonClick(); });
}

MultiplayerGameSetupUI::~MultiplayerGameSetupUI() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MultiplayerGameSetupScreen>(this);
}

void MultiplayerGameSetupUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<MultiplayerGameSetupScreen>(this);
    ShipSetupScreen::Awake();
}

// Without a session or a local participant the answer is false, so the button keeps reading
// "Ready" and stays enabled.
bool MultiplayerGameSetupUI::LocalReady() const {
    const Multiplayer* multiplayer = Multiplayer::Instance();
    const MultiplayerParticipant* me = multiplayer ? multiplayer->MyParticipant() : nullptr;
    return me && me->readyToPlay;
}

std::string_view MultiplayerGameSetupUI::PlayButtonText() const { return LocalReady() ? "Wait..." : "Ready"; }

void MultiplayerGameSetupUI::OnPlayPressed() {
    Multiplayer* multiplayer = Multiplayer::Instance();
    GameController* controller = GameController::Instance();
    if (!multiplayer || !controller) return;
    // The fleet goes out before the ready mark, so the placement is already sent when this player
    // is announced as ready.
    multiplayer->SendShipsPlacement(controller->ships);
    multiplayer->SetMyParticipantReadyToPlay();
}

void MultiplayerGameSetupUI::SetReady() {
    Multiplayer* multiplayer = Multiplayer::Instance();
    const MultiplayerParticipant* me = multiplayer ? multiplayer->MyParticipant() : nullptr;
    if (!me) {
        Error("MultiplayerGameSetupUI", "SetReady", "my-participant-null");
        // With no local participant there is nothing to mark as ready, so the match is left if a
        // session exists.
        if (multiplayer) multiplayer->LeaveMatch();
        return;
    }
    // Ids start at 1 here; zero or less counts as no selection, and the button stays usable for
    // another try.
    if (me->selectedPlayerId <= 0) {
        ShowToast("No selected player", Toast::DURATION_SHORT);
        return;
    }
    // Disabled before the mark is sent, so a second press cannot repeat it.
    panel.Require("PlayButton").Require<UiButton>().SetInteractable(false);
    multiplayer->SetMyParticipantReadyToPlay();
}

void MultiplayerGameSetupUI::StartGame() {
    GameController* controller = GameController::Instance();
    if (!controller) return;
    controller->StartGame();
    const Multiplayer* multiplayer = Multiplayer::Instance();
    if (auto* analytics = GetScene().Find<AnalyticsPort>(); analytics && multiplayer)
        analytics->LogEvent(ToString(multiplayer->technology), "StartGame", std::to_string(controller->GameVariant()));
}

}  // namespace gsd
