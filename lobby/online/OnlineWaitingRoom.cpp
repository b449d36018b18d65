/*
 * Lists the participants of the room being set up, one row each with name and status. Refresh
 * polls the service and compares its answer with the copy kept from the last fill, rebuilding the
 * rows only when something differs. Show drops that copy first, so a new room never starts from
 * the players of the former one.
 */
#include "lobby/online/OnlineWaitingRoom.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

// Compares position by position, because rows follow the service's order: the same players in
// another order count as a change.
bool SameParticipants(const std::vector<GameServiceClient::Participant>& a,
                      const std::vector<GameServiceClient::Participant>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].displayName != b[i].displayName || a[i].status != b[i].status) return false;
    return true;
}

}  // namespace

OnlineWaitingRoom::OnlineWaitingRoom(UiObject& roomPanel, const UiTree& tree)
    : panel(roomPanel), mParticipants(FirstChild(panel).Require("Participants"), tree.RequireTemplate(ROW_TEMPLATE)) {
    mParticipants.list.Require<UiText>();
    RequireRowParts(tree.RequireTemplate(ROW_TEMPLATE), {"Name", "Status"});
}

bool OnlineWaitingRoom::IsShown() const { return panel.ActiveInHierarchy(); }

void OnlineWaitingRoom::Show() {
    mShown.clear();
    // Sets the waiting title and removes old rows before the panel becomes visible. If the service
    // still has no participants, Refresh leaves this state in place.
    Fill({});
    panel.SetActive(true);
    Refresh();
}

void OnlineWaitingRoom::Hide() { panel.SetActive(false); }

const char* OnlineWaitingRoom::StatusText(int status) {
    switch (status) {
        case GameServiceClient::STATUS_INVITED: return "invited";
        case GameServiceClient::STATUS_JOINED: return "joined";
        case GameServiceClient::STATUS_DECLINED: return "declined";
        // A status other than these three leaves the row's status text empty.
        default: return "";
    }
}

void OnlineWaitingRoom::Refresh() {
    const OnlineGame* game = OnlineGame::Instance();
    std::vector<GameServiceClient::Participant> participants;
    if (game) participants = game->GetConnectedParticipants();
    // The row count is compared as well, so a list that no longer matches the kept copy is rebuilt
    // even when the participants are unchanged.
    if (SameParticipants(participants, mShown) && mParticipants.RowCount() == participants.size()) return;
    mShown = participants;
    Fill(participants);
}

void OnlineWaitingRoom::Fill(const std::vector<GameServiceClient::Participant>& participants) {
    mParticipants.Clear();
    if (participants.empty()) return mParticipants.SetTitle(WAITING);
    mParticipants.SetTitle("<b>Players</b> <size=38>(" + std::to_string(participants.size()) + ")</size>");
    for (const GameServiceClient::Participant& participant : participants) {
        UiObject& row = mParticipants.AddRow();
        // A participant without a display name is shown by id.
        row.Require("Name").Require<UiText>().SetText(participant.displayName.empty() ? participant.id
                                                                                      : participant.displayName);
        row.Require("Status").Require<UiText>().SetText(StatusText(participant.status));
    }
}

}  // namespace gsd
