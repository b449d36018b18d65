#pragma once

#include <string>
#include <vector>

#include "lobby/online/OnlineList.h"
#include "platform/online/GameServiceClient.h"

namespace gsd {

class UiObject;
class UiTree;

// Our waiting room over the online screen: the players of the room being set up and where each
// stands (invited, joined, declined). Leaving it is the back key's business.
class OnlineWaitingRoom {
public:
    static constexpr const char* PANEL = "WaitingRoomPanel";
    static constexpr const char* ROW_TEMPLATE = "OnlineParticipantRow";
    static constexpr const char* WAITING = "Waiting for players...";

    // `panel` is "WaitingRoomPanel"; the row template comes from `tree`.
    OnlineWaitingRoom(UiObject& panel, const UiTree& tree);

    UiObject& panel;

    bool IsShown() const;
    void Show();
    void Hide();
    // Shows the room's participants as the service lists them now; rows change only when they did.
    void Refresh();

    const OnlineList& Participants() const { return mParticipants; }
    static const char* StatusText(int status);

private:
    void Fill(const std::vector<GameServiceClient::Participant>& participants);

    OnlineList mParticipants;
    std::vector<GameServiceClient::Participant> mShown;
};

}  // namespace gsd
