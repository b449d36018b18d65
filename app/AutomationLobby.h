#pragma once

#include <string>

namespace gsd {

class Scene;
class UiObject;

// What the automation console reads of lists and lobbies.

// The active children of a list, in order: [{"name":…,"text":…},…], the text being the child's own
// or the first below it (a device button's caption, a player row's name), tags kept.
std::string ListRowsJson(const UiObject& list);

// The Wi-Fi lobby: {"shown":…,"subPanel":…,"title":…,"listTitle":…,"rows":[…],"info":…,"problem":…,
// "gameVariants":…}; the sub-panel is "" while the menu shows alone, the info text "" while the
// information panel is closed; {"shown":false} without a lobby.
std::string LobbyStateJson(Scene& scene);
// The Bluetooth lobby: as the Wi-Fi lobby's for the shown sub-panel and its list, then the paired
// list while the scan panel shows ("pairedTitle", "pairedRows"), and whether the notice that the
// device cannot be found and the dialog asking to make it visible are shown.
std::string BluetoothLobbyStateJson(Scene& scene);

// The online screen: whether it is shown, whether the service is there and signed in, the panel on
// top ("MenuPanel", "InfoPanel", "ConnectingPanel", "SignInPanel", "FriendsPanel", "InvitationsPanel",
// "WaitingRoomPanel", ...), the info line, the menu's buttons shown, the invitation dialog's text
// ("" while closed), the sign-in panel's fields but the password (only whether one is typed), and
// the title and rows of the open list (friends, invitations or players); {"shown":false} without it.
std::string OnlineLobbyStateJson(Scene& scene);
// The achievements screen: {"shown":…,"info":…,"rows":[{"name","progress","unlocked"},…]}.
std::string AchievementsStateJson(Scene& scene);
// The leaderboard screen: {"shown":…,"leaderboard":…,"ownRank":…,"rows":[{"name","Rank","Name","Score"},…]}.
std::string LeaderboardStateJson(Scene& scene);

// The multiplayer match: {"state":…,"connectionProblem":…}, the dialog's text "" while it is closed;
// {"state":""} without multiplayer.
std::string MatchStateJson(Scene& scene);

}  // namespace gsd
