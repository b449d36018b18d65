#pragma once

#include <string>

#include "multiplayer/MatchHooks.h"

namespace gsd {

// What the online screen does for the online bridge, beyond the operations every lobby offers.
// The screen registers as MatchLobbyFor<Technology::Online>; the bridge reaches these operations
// through that slot and skips them while no such screen is in the scene.
class OnlineLobby : public MatchLobbyFor<MultiplayerMatch::Technology::Online> {
public:
    using MatchLobby::Show;
    // Whether the online screen is on screen.
    virtual bool IsShown() const = 0;
    virtual void HideInfoText() = 0;
    virtual void ShowConnectingAnimation() = 0;
    virtual void HideConnectingAnimation() = 0;
    // An invitation arrived that the player answers (accept or decline).
    virtual void ShowInvitationDialog(const std::string& inviterName) = 0;
    // A non-silent sign-in found no stored account: ask for one (the panel then calls
    // OnlineGame::SignIn).
    virtual void ShowSignInPanel() = 0;
    // InviteFriends: the player picks whom to invite (the picker then calls OnlineGame::InviteToRoom).
    virtual void ShowFriendPicker() = 0;
    // ShowInvitations: the waiting invitations (a row then calls OnlineGame::AcceptInvitation(id)).
    virtual void ShowInvitationsInbox() = 0;
    // The room is being set up; shown once per room.
    virtual void ShowWaitingRoom() = 0;
};

}  // namespace gsd
