#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lobby/online/OnlineList.h"
#include "platform/online/GameServiceClient.h"

namespace gsd {

class UiObject;
class UiTree;

// Our invitations inbox over the online screen: the invitations waiting for an answer, those
// received while offline included; a tap on a row accepts that invitation.
class OnlineInvitationsInbox {
public:
    static constexpr const char* PANEL = "InvitationsPanel";
    static constexpr const char* ROW_TEMPLATE = "OnlineInvitationRow";
    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* NO_INVITATIONS = "No invitations are waiting";
    static constexpr const char* LOAD_FAILED = "The invitations could not be loaded";

    using Accepted = std::function<void(const std::string& invitationId)>;

    // `panel` is "InvitationsPanel"; the row template comes from `tree`.
    OnlineInvitationsInbox(UiObject& panel, const UiTree& tree, Accepted onAccepted);

    UiObject& panel;

    bool IsShown() const;
    // Opens and loads the invitations.
    void Show();
    void Hide();

    const OnlineList& Invitations() const { return mInvitations; }

private:
    void Fill(bool success, const std::vector<GameServiceClient::Invitation>& invitations);

    OnlineList mInvitations;
    Accepted mOnAccepted;
    LoadGuard mLoads;
};

}  // namespace gsd
