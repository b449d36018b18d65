/*
 * Shows the player's friends as tappable rows and sends friend requests to an id typed in. Show
 * starts a load, whose answer arrives later in Fill; Fill turns it into rows or a title that
 * explains their absence. A tap hands the friend's id to the callback given at construction. The
 * load guard decides whether a late answer may still touch the list.
 */
#include "lobby/online/OnlineFriendPicker.h"

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "shell/Toast.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

OnlineFriendPicker::OnlineFriendPicker(UiObject& friendsPanel, const UiTree& tree, Chosen onChosen)
    : panel(friendsPanel),
      mFriendId(FirstChild(panel).Require("FriendIdInputField").Require<UiInputField>()),
      mFriends(FirstChild(panel).Require("Friends"), tree.RequireTemplate(ROW_TEMPLATE)),
      mOnChosen(std::move(onChosen)) {
    tree.RequireTemplate(ROW_TEMPLATE).Require<UiButton>();
    mFriends.list.Require<UiText>();
    RequireRowParts(tree.RequireTemplate(ROW_TEMPLATE), {"Name", "Status"});
    OnClick(FirstChild(panel), "AddFriendButton", [this] { AddFriend(); });
}

bool OnlineFriendPicker::IsShown() const { return panel.ActiveInHierarchy(); }

void OnlineFriendPicker::Show() {
    panel.SetActive(true);
    Load();
}

void OnlineFriendPicker::Hide() {
    // Cancelling first makes the answer to a running load stale, so it does not fill a hidden
    // list.
    mLoads.Cancel();
    panel.SetActive(false);
}

void OnlineFriendPicker::Load() {
    mFriends.Clear();
    mFriends.SetTitle(LOADING);
    OnlineGame* game = OnlineGame::Instance();
    if (!game) return Fill(false, {});
    // Each load takes a fresh token, so when two overlap only the newer answer is meant to reach
    // Fill.
    game->LoadFriends([this, current = mLoads.Begin()](bool success, std::vector<GameServiceClient::Friend> friends) {
        if (current()) Fill(success, friends);
    });
}

void OnlineFriendPicker::Fill(bool success, const std::vector<GameServiceClient::Friend>& friends) {
    mFriends.Clear();
    if (!success) return mFriends.SetTitle(LOAD_FAILED);
    if (friends.empty()) return mFriends.SetTitle(NO_FRIENDS);
    mFriends.SetTitle("<b>Friends</b> <size=38>(" + std::to_string(friends.size()) + ")</size>");
    for (const GameServiceClient::Friend& player : friends) {
        UiObject& row = mFriends.AddRow();
        // A friend without a display name is listed by id, so the row is not blank.
        row.Require("Name").Require<UiText>().SetText(player.displayName.empty() ? player.id : player.displayName);
        row.Require("Status").Require<UiText>().SetText(player.online ? "online" : "offline");
        // The id is copied, because the list of friends no longer exists when the row is tapped.
        row.Require<UiButton>().OnClick().AddListener([this, id = player.id] { mOnChosen(id); });
    }
}

void OnlineFriendPicker::AddFriend() {
    const std::string id = mFriendId.Text();
    // True for an empty field as well as for one holding only spaces.
    if (id.find_first_not_of(' ') == std::string::npos) {
        ShowToast(ENTER_ID, Toast::DURATION_SHORT, true);
        return;
    }
    OnlineGame* game = OnlineGame::Instance();
    if (!game) return;
    game->AddFriend(id, [this, id, alive = mLoads.Alive()](bool success) {
        // The picker may be gone when the answer comes, so this test precedes any use of its
        // members. A picker that is merely hidden still shows the toast but does not load again.
        if (!alive()) return;
        ShowToast(success ? "Friend request sent to " + id : "Could not add " + id, Toast::DURATION_SHORT);
        if (!success) return;
        mFriendId.SetText("");
        if (IsShown()) Load();
    });
}

}  // namespace gsd
