/*
 * Shows one tappable row for each waiting invitation. Opening the panel clears the old rows, asks
 * the game service for the invitations and fills the list from the answer, but only while the load
 * guard still accepts that answer. Hiding cancels the guard, so a late reply leaves the closed
 * panel alone. A tap passes the row's invitation id to the callback given at construction; the
 * inbox does not close itself then.
 */
#include "lobby/online/OnlineInvitationsInbox.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

OnlineInvitationsInbox::OnlineInvitationsInbox(UiObject& inboxPanel, const UiTree& tree, Accepted onAccepted)
    : panel(inboxPanel),
      mInvitations(FirstChild(panel).Require("Invitations"), tree.RequireTemplate(ROW_TEMPLATE)),
      mOnAccepted(std::move(onAccepted)) {
    // The template and the list are checked here, so a missing part shows up at construction and
    // not with the first invitation.
    tree.RequireTemplate(ROW_TEMPLATE).Require<UiButton>();
    mInvitations.list.Require<UiText>();
    RequireRowParts(tree.RequireTemplate(ROW_TEMPLATE), {"Text"});
}

bool OnlineInvitationsInbox::IsShown() const { return panel.ActiveInHierarchy(); }

void OnlineInvitationsInbox::Show() {
    panel.SetActive(true);
    mInvitations.Clear();
    mInvitations.SetTitle(LOADING);
    OnlineGame* game = OnlineGame::Instance();
    if (!game) return Fill(false, {});
    game->LoadInvitations(
        [this, current = mLoads.Begin()](bool success, std::vector<GameServiceClient::Invitation> invitations) {
            // The check comes before `this` is used, because the inbox may already be gone when
            // the answer arrives.
            if (current()) Fill(success, invitations);
        });
}

void OnlineInvitationsInbox::Hide() {
    mLoads.Cancel();
    panel.SetActive(false);
}

void OnlineInvitationsInbox::Fill(bool success, const std::vector<GameServiceClient::Invitation>& invitations) {
    mInvitations.Clear();
    if (!success) return mInvitations.SetTitle(LOAD_FAILED);
    if (invitations.empty()) return mInvitations.SetTitle(NO_INVITATIONS);
    mInvitations.SetTitle("<b>Waiting invitations</b> <size=38>(" + std::to_string(invitations.size()) + ")</size>");
    for (const GameServiceClient::Invitation& invitation : invitations) {
        UiObject& row = mInvitations.AddRow();
        // An inviter without a name is shown by id.
        const std::string& inviter = invitation.inviterName.empty() ? invitation.inviterId : invitation.inviterName;
        row.Require("Text").Require<UiText>().SetText("From <b>" + inviter + "</b>");
        // The id is copied into the listener, since a tap comes long after the loaded vector is
        // gone.
        row.Require<UiButton>().OnClick().AddListener([this, id = invitation.id] { mOnAccepted(id); });
    }
}

}  // namespace gsd
