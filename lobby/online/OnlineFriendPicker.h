#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lobby/online/OnlineList.h"
#include "platform/online/GameServiceClient.h"

namespace gsd {

class UiInputField;
class UiObject;
class UiTree;

// Our friend picker over the online screen: the player's friends (a tap on one chooses them) and
// adding a friend by id.
class OnlineFriendPicker {
public:
    static constexpr const char* PANEL = "FriendsPanel";
    static constexpr const char* ROW_TEMPLATE = "OnlineFriendRow";
    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* NO_FRIENDS = "No friends yet: add one by their id";
    static constexpr const char* LOAD_FAILED = "Your friends could not be loaded";
    static constexpr const char* ENTER_ID = "Enter your friend's id";

    using Chosen = std::function<void(const std::string& playerId)>;

    // `panel` is "FriendsPanel"; the row template comes from `tree`.
    OnlineFriendPicker(UiObject& panel, const UiTree& tree, Chosen onChosen);

    UiObject& panel;

    bool IsShown() const;
    // Opens and loads the friends.
    void Show();
    void Hide();
    // Asks the player typed in to become a friend.
    void AddFriend();

    const OnlineList& Friends() const { return mFriends; }

private:
    void Load();
    void Fill(bool success, const std::vector<GameServiceClient::Friend>& friends);

    UiInputField& mFriendId;
    OnlineList mFriends;
    Chosen mOnChosen;
    LoadGuard mLoads;
};

}  // namespace gsd
