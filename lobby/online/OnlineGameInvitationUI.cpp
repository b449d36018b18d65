/*
 * Asks the player about an incoming invitation and carries out the answer. Declining goes straight
 * to the online service, while accepting first ends a running game: single-player is cleared at
 * once, a multiplayer match is left and waited for in a routine. Both ways end in
 * JoinInvitationRoom, which prepares the online screen and then accepts through the service.
 */
#include "lobby/online/OnlineGameInvitationUI.h"

#include "core/GameController.h"
#include "lobby/online/OnlineGameUI.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

OnlineGameInvitationUI::OnlineGameInvitationUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, PANEL)), mText(FirstChild(panel).Require("Text").Require<UiText>()) {
    OnClick(FirstChild(panel), "Buttons/NegativeButton", [this] { DeclineInvitation(); });
    OnClick(FirstChild(panel), "Buttons/PositiveButton", [this] { AcceptInvitation(); });
}

OnlineGameInvitationUI::~OnlineGameInvitationUI() { GetScene().UnregisterInstance(this); }

void OnlineGameInvitationUI::Awake() { GetScene().RegisterInstance(this); }

bool OnlineGameInvitationUI::IsShown() const { return panel.ActiveInHierarchy(); }

std::string OnlineGameInvitationUI::Text() const { return mText.Text(); }

void OnlineGameInvitationUI::Show(const std::string& inviterName) {
    mText.SetText("Invitation received from <b>" + inviterName + "</b>");
    panel.SetActive(true);
}

void OnlineGameInvitationUI::DeclineInvitation() {
    panel.SetActive(false);
    if (OnlineGame* online = GetScene().Find<OnlineGame>()) online->DeclineInvitation();
}

void OnlineGameInvitationUI::AcceptInvitation() {
    panel.SetActive(false);
    Scene& scene = GetScene();
    auto* game = scene.Find<GameController>();
    Multiplayer* match = scene.Find<Multiplayer>();
    // Only a running game has to be ended. In other states, or with no match to leave, the
    // invitation's room is joined directly.
    if (game && game->gameState == GameController::GameState::Running) {
        if (game->gameType == GameController::GameType::Singleplayer) {
            game->Clear();
        } else if (match) {
            // The room of the match being left must be gone before the invitation's room is joined.
            match->LeaveMatch();
            // Leaving takes time, so the routine does the joining and this call returns; falling
            // through would join before the old room is gone.
            StartRoutine(AcceptOnceLeft());
            return;
        }
    }
    JoinInvitationRoom();
}

Routine OnlineGameInvitationUI::AcceptOnceLeft() {
    // With 5 seconds to wait and a look every 0.1, this makes about 50 looks. When the time runs
    // out the room is joined anyway.
    for (double waited = 0.0; waited < LEAVE_WAIT_SECONDS; waited += LEAVE_POLL_SECONDS) {
        // Looked up again after each pause, as the match may disappear meanwhile; a missing one
        // counts as left.
        const Multiplayer* match = GetScene().Find<Multiplayer>();
        if (!match || match->state == MultiplayerMatch::State::StandBy) break;
        co_await Seconds{LEAVE_POLL_SECONDS};
    }
    JoinInvitationRoom();
}

void OnlineGameInvitationUI::JoinInvitationRoom() {
    Scene& scene = GetScene();
    if (OnlineGameUI* screen = scene.Find<OnlineGameUI>()) {
        // Show may bring up the menu and its own text, so the menu is hidden and the text set
        // after it.
        if (!screen->IsShown()) screen->Show();
        screen->HideMenu();
        screen->ShowInfoText(OnlineGameUI::PREPARING_MATCH);
    }
    if (OnlineGame* online = scene.Find<OnlineGame>()) online->AcceptInvitation();
}

}  // namespace gsd
