/*
 * Checks the Wi-Fi lobby on a single device while the test plays the network: a ScriptedLobby
 * records the calls made to the plugin and feeds back the callbacks. A test therefore alternates
 * between a press and an answer through FromPlugin, with frames in between, because several
 * changes take effect a frame after they are asked for. Failures and the back key are driven from
 * tables whose rows hold an arrangement and the panels, toasts or calls expected afterwards.
 * Outside this script stand a device on the local-network plugin with an absent interface, and a
 * check of which canvas is drawn over which.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/plugins/wifip2p/LanWifiP2p.h"
#include "platform/ui/UiSelectables.h"
#include "tests/lobby/LobbyFixture.h"

namespace gsd::test {
namespace {

using P = WifiP2pPlugin;
using Callback = P::Callback;
using Act = std::function<void(ScriptedLobby&)>;

constexpr const char* HOST_DIALOG = "WifiP2pPanel/HostPanel/Dialog/";
constexpr const char* HOST_ROW = "WifiP2pPanel/HostPanel/Dialog/ConnectedDevices/LobbyHostPlayerRow/";

// The markup belongs to the text on the screen, so titles are compared with it included.
std::string Players(int count) { return "<b>Connected players</b> <size=38>(" + std::to_string(count) + ")</size>"; }

// Wraps plugin callbacks as an Act for the tables. The calls are moved into the returned function,
// which owns them, so the act can run long after the expression that built it.
Act FromPlugin(std::function<void(Callback&)> calls) {
    return [calls = std::move(calls)](ScriptedLobby& lobby) { lobby.FromPlugin(calls); };
}

// False for a hidden object and also for a path that leads nowhere, such as a row of an empty
// list.
bool Shown(LobbyDevice& device, const std::string& path) {
    const UiResult<UiObject*> object = device.GetScene().GetUi().Locate(path);
    return object && object.Value()->ActiveInHierarchy();
}

// Builds a joiner's greeting as the text that arrives from the network: `from` fills two fields,
// `name` one, and the rest is fixed. Nothing is escaped, so the arguments must not contain markup
// characters.
std::string Hello(const std::string& from, const std::string& name) {
    return "<m><_i>0</_i><_t>1</_t><_mf>" + from + "</_mf><pi>" + from + "</pi><pn>" + name +
           "</pn><plmi>0</plmi><ypi>192.168.49.1</ypi><_mt>192.168.49.1</_mt></m>";
}

// Follows the host's dialog through its stages in the order the plugin reports them: group asked
// for, group formed, player linked, greeting, version. At each stage the test checks what has
// appeared and what is still held back.
TEST(WifiLobby, TheHostDialogCreatesTheGroupThenListsEachPlayerByAddressThenByName) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    tom.Expect("click WifiP2pPanel/Menu/HostButton");
    EXPECT_EQ(lobby.CallCount("createGroup()"), 1);
    lobby.Frames(1);
    EXPECT_EQ(tom.SubPanel(), "HostPanel");
    EXPECT_EQ(tom.TextAt(std::string(HOST_DIALOG) + "Title"), "Creating group...");
    EXPECT_TRUE(Shown(tom, std::string(HOST_DIALOG) + "Spinner"));
    EXPECT_FALSE(Shown(tom, std::string(HOST_DIALOG) + "ConnectedDevices")) << "nobody to list before the group stands";

    // Hosting starts in answer to this callback, not to the click: createGroup() goes out first,
    // the group forms, then startHost follows.
    lobby.FromPlugin([](Callback& c) { c.onGroupFormed(true, ScriptedLobby::HOST_ADDRESS); });
    EXPECT_EQ(lobby.CallCount("startHost(28363)"), 1);
    EXPECT_EQ(tom.TextAt(std::string(HOST_DIALOG) + "Title"), "Waiting for players...");
    EXPECT_FALSE(Shown(tom, std::string(HOST_DIALOG) + "Spinner"));
    EXPECT_EQ(tom.ListTitle(), Players(0));
    EXPECT_EQ(tom.TextAt(std::string(HOST_DIALOG) + "GameVariantText"), "Game variant: <b>Classic</b>");
    EXPECT_FALSE(Shown(tom, std::string(HOST_DIALOG) + "Buttons/PositiveButton")) << "no start without a player";

    // A bare link carries no name, so the row shows the address. The player is counted already,
    // but the start waits for the greeting.
    lobby.FromPlugin([](Callback& c) { c.onPeerConnected("C1"); });
    EXPECT_EQ(tom.Rows(), std::vector<std::string>{"C1"});
    EXPECT_EQ(tom.ListTitle(), Players(1));
    EXPECT_FALSE(Shown(tom, std::string(HOST_DIALOG) + "Buttons/PositiveButton")) << "no start before the greeting";

    // The greeting renames the row instead of adding one. Renames wait for a frame, and the button
    // follows the greeting, so five frames are run.
    lobby.FromPlugin([](Callback& c) { c.onMessageReceived("C1", Hello("C1", "Anna")); }, 5);
    EXPECT_EQ(tom.Rows(), std::vector<std::string>{"Anna"});
    EXPECT_TRUE(Shown(tom, std::string(HOST_DIALOG) + "Buttons/PositiveButton"));
    const ApplicationInfo& app = tom.Match().AppInfo();
    // Built from the host's own identifier and version, so that the comparison must come out equal
    // whatever this build is called: the tick is shown and the version text stays hidden.
    const std::string version = "<m><_i>0</_i><_t>18</_t><_mf>C1</_mf><pi>C1</pi><a>" + app.identifier + "</a><av>" +
                                app.version + "</av><_mt>192.168.49.1</_mt></m>";
    lobby.FromPlugin([&](Callback& c) { c.onMessageReceived("C1", version); }, 5);
    EXPECT_FALSE(Shown(tom, std::string(HOST_ROW) + "AppVersion"));
    const UiObject* mark = tom.GetScene().GetUi().Locate(std::string(HOST_ROW) + "Image").Value();
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_EQ(mark->Require<UiImage>().Texture(), "icon_check_circle") << "the same version gets the tick";
    // The message is evaluated when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(tom.errors.reports.empty()) << tom.errors.reports.front().message;
}

// The start button hides a frame after a newcomer connects: a press in that frame starts nothing,
// as the newcomer would drop the start before its greeting.
TEST(WifiLobby, AStartPressedBeforeANewcomersGreetingStartsNothing) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    lobby.Hosting(1);
    // Anna's greeting brings the button up, so the refusal further down is owed to the second
    // player alone.
    lobby.FromPlugin([](Callback& c) { c.onMessageReceived("C1", Hello("C1", "Anna")); }, 5);
    const std::string start = std::string(HOST_DIALOG) + "Buttons/PositiveButton";
    ASSERT_TRUE(Shown(tom, start));

    // Exactly one frame: with more, the button would be hidden already and there would be nothing
    // to press.
    lobby.FromPlugin([](Callback& c) { c.onPeerConnected("C2"); }, 1);
    ASSERT_TRUE(Shown(tom, start)) << "still offered in the frame Ben connected";
    tom.Expect("click " + start);
    // The match state and the panel are as before the press, so the start was refused, and the
    // button has gone by now.
    EXPECT_EQ(tom.Match().state, MultiplayerMatch::State::MatchSetup);
    EXPECT_EQ(tom.SubPanel(), "HostPanel");
    EXPECT_FALSE(Shown(tom, start));

    // With both players greeted, the same press goes through.
    lobby.FromPlugin([](Callback& c) { c.onMessageReceived("C2", Hello("C2", "Ben")); }, 5);
    tom.Expect("click " + start);
    EXPECT_EQ(tom.Match().state, MultiplayerMatch::State::Connected);
    EXPECT_EQ(tom.ActivePanel(), "MultiplayerGameSetupPanel");
    EXPECT_TRUE(tom.errors.reports.empty()) << Join(tom.errors.Messages());
}

// Hosts, cancels and hosts again. The second dialog has to begin like a new one, without the title
// or the player list of the first.
TEST(WifiLobby, HostingAgainOpensTheDialogCreatingTheGroupAtOnce) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    lobby.Hosting(1);
    tom.Expect("click WifiP2pPanel/HostPanel/Dialog/Buttons/NegativeButton");
    lobby.Frames(3);
    ASSERT_EQ(tom.SubPanel(), "");
    // StartHost is called directly and no frame is run before the checks, so the dialog must be
    // reset within the call itself.
    tom.Do([&] { tom.Lobby().StartHost(); });
    EXPECT_EQ(tom.SubPanel(), "HostPanel");
    EXPECT_EQ(tom.TextAt(std::string(HOST_DIALOG) + "Title"), "Creating group...");
    EXPECT_TRUE(Shown(tom, std::string(HOST_DIALOG) + "Spinner"));
    EXPECT_FALSE(Shown(tom, std::string(HOST_DIALOG) + "ConnectedDevices"));
}

// The host counts the others, a client everybody with itself.
TEST(WifiLobby, TheHostCountsItsPlayersAndAClientCountsItselfToo) {
    ScriptedLobby host;
    host.OpenLobby();
    // The player is linked but has not sent a greeting, so the row reads C1, the address.
    host.Hosting(1);
    EXPECT_EQ(host.device.Rows(), std::vector<std::string>{"C1"});
    EXPECT_EQ(host.device.ListTitle(), Players(1));

    ScriptedLobby client;
    client.OpenLobby();
    // The host has not given a name yet, so its address stands in the second row. The count of 2
    // includes the client itself.
    client.JoinedAnna();
    EXPECT_EQ(client.device.SubPanel(), "ClientPanel");
    EXPECT_EQ(client.device.Rows(), (std::vector<std::string>{"You", ScriptedLobby::HOST_ADDRESS}));
    EXPECT_EQ(client.device.ListTitle(), Players(2));
    EXPECT_EQ(client.device.TextAt("WifiP2pPanel/ClientPanel/Dialog/GameVariantText"), "Game variant: <b>Classic</b>");
}

TEST(WifiLobby, AskedChangesWaitAFrameRunInTheOrderAskedAndTouchTheFirstRowOfAName) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    lobby.Hosting(2);
    ASSERT_EQ(tom.Rows(), (std::vector<std::string>{"C1", "C2"}));
    // The four requests are made before a frame runs. When the version and the removal are asked
    // for, no row is called Anna yet, so they work only if names are looked up when a request
    // runs, after the renames.
    tom.Do([&] {
        WifiP2pUI& ui = tom.Lobby();
        ui.HostRenameParticipant("C2", "Anna");
        ui.HostRenameParticipant("C1", "Anna");
        ui.HostSetParticipantAppVersion("Anna", std::string("0.9"));
        ui.HostRemoveConnectedDevice("Anna");
    });
    EXPECT_EQ(tom.Rows(), (std::vector<std::string>{"C1", "C2"})) << "nothing changes before the next frame";
    lobby.Frames(1);
    // C2 became Anna, then C1 became the first Anna, which took the version mark and was removed.
    EXPECT_EQ(tom.Rows(), std::vector<std::string>{"Anna"});
    EXPECT_TRUE(Shown(tom, std::string(HOST_ROW) + "AppVersion"));
    EXPECT_EQ(tom.TextAt(std::string(HOST_ROW) + "AppVersion"), "") << "the remaining row keeps the template's look";
    EXPECT_TRUE(Shown(tom, std::string(HOST_ROW) + "Image"));
}

TEST(WifiLobby, AnotherVersionIsWrittenOutAndAnotherApplicationLosesItsMarks) {
    const struct {
        std::optional<std::string> version;
        bool versionShown;
        std::string versionText;
        bool markShown;
    } cases[] = {
        {std::string("0.9"), true, "v0.9", false},
        {std::nullopt, false, "", false},
        {std::string(""), false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(none)"));
        // A new lobby for each case, so a mark set by one cannot show in the next.
        ScriptedLobby lobby;
        lobby.OpenLobby();
        lobby.Hosting(1);
        lobby.device.Do([&] { lobby.device.Lobby().HostSetParticipantAppVersion("C1", c.version); });
        lobby.Frames(1);
        EXPECT_EQ(Shown(lobby.device, std::string(HOST_ROW) + "AppVersion"), c.versionShown);
        // The text is read when the label is shown; on a hidden label it is of no account.
        if (c.versionShown) {
            EXPECT_EQ(lobby.device.TextAt(std::string(HOST_ROW) + "AppVersion"), c.versionText);
        }
        EXPECT_EQ(Shown(lobby.device, std::string(HOST_ROW) + "Image"), c.markShown);
    }
}

TEST(WifiLobby, SearchingAgainStartsAFreshListUnderTheLobbysTitle) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    // Leaves a search running with Anna found, and accounts for the first of the discoverPeers()
    // calls counted below.
    lobby.Searching();
    const std::string dialog = "WifiP2pPanel/ScanPanel/Dialog/";
    EXPECT_EQ(tom.TextAt(dialog + "Title"), "Searching...");
    EXPECT_EQ(tom.Rows(), std::vector<std::string>{"Anna"});
    EXPECT_EQ(tom.ListTitle(), "<b>Found devices</b> <size=38>(1)</size>");
    EXPECT_TRUE(Shown(tom, dialog + "ScanSpinner"));
    // While a search runs, the button must refuse the click. It is usable again once the plugin
    // reports that the discovery stopped.
    EXPECT_NE(tom.Run("click " + dialog + "Buttons/PositiveButton").find("\"ok\":false"), std::string::npos)
        << "no second search while one runs";

    lobby.FromPlugin([](Callback& c) { c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STOPPED); });
    EXPECT_EQ(tom.TextAt(dialog + "Title"), "Search finished");
    EXPECT_FALSE(Shown(tom, dialog + "ScanSpinner"));

    // The list is empty straight after the click, while the title and the spinner are looked at a
    // frame later, when the queued changes have run.
    tom.Expect("click " + dialog + "Buttons/PositiveButton");
    // Two in all: the search begun by Searching and this one. The refused click in between added
    // none.
    EXPECT_EQ(lobby.CallCount("discoverPeers()"), 2);
    EXPECT_EQ(tom.Rows(), std::vector<std::string>{});
    EXPECT_EQ(tom.ListTitle(), "<b>Found devices</b> <size=38>(0)</size>");
    lobby.Frames(1);
    EXPECT_EQ(tom.TextAt(dialog + "Title"), "Wi-Fi devices");
    EXPECT_TRUE(Shown(tom, dialog + "ScanSpinner")) << "the enable and the disable ran in the order asked";
}

// For a client, losing the host ends the stay in the group, so one callback with the host's
// address closes the panel.
TEST(WifiLobby, AClientPanelClosedByTheHostsDepartureIsEmptyWhenItOpensAgain) {
    ScriptedLobby lobby;
    LobbyDevice& anna = lobby.device;
    lobby.OpenLobby();
    lobby.JoinedAnna();
    ASSERT_EQ(anna.Rows().size(), 2u);
    lobby.FromPlugin([](Callback& c) { c.onPeerDisconnected(ScriptedLobby::HOST_ADDRESS); });
    EXPECT_EQ(anna.SubPanel(), "");
    const std::string list = "WifiP2pPanel/ClientPanel/Dialog/ConnectedDevices";
    // Objects on a closed panel can still be located, so the list can be examined without opening
    // it. Rows left here would turn up when the next host is joined.
    EXPECT_EQ(anna.GetScene().GetUi().Locate(list).Value()->ChildCount(), 0u);
    EXPECT_EQ(anna.TextAt(list), Players(0));
}

// One row of the failure table. Toasts are forgotten between `arrange` and `act`, so `toasts`
// holds what the act brought about. Reports are not forgotten, so one made while arranging would
// count as well. `report` is compared with the beginning of the message.
struct FailureCase {
    const char* situation;
    Act arrange;
    Act act;
    std::vector<std::string> toasts;  // in the order shown
    const char* activePanel;
    const char* subPanel;
    const char* info;  // "" while the information panel is closed
    bool problemPanel;
    const char* report;  // "" for none
};

TEST(WifiLobby, EveryFailureShowsItsNoticeAndLeavesTheLobbyAsItShould) {
    const Act open = [](ScriptedLobby& l) { l.OpenLobby(); };
    // Stops while the group is still being created, as no answer from the plugin has been given.
    // The failure in the act is that answer.
    const Act hosting = [](ScriptedLobby& l) {
        l.OpenLobby();
        l.device.Expect("click WifiP2pPanel/Menu/HostButton");
    };
    const Act scanning = [](ScriptedLobby& l) {
        l.OpenLobby();
        l.device.Expect("click WifiP2pPanel/Menu/ClientButton");
    };
    // A device has been tapped and the connection is pending. Both ways of failing lead back to
    // the list of devices, not out to the menu.
    const Act tapped = [](ScriptedLobby& l) {
        l.OpenLobby();
        l.JoiningAnna();
    };
    // The reason is captured by value at both levels, since the act runs after this function has
    // returned.
    const auto groupFailed = [](int reason) {
        return FromPlugin([reason](Callback& c) { c.onFailure(std::string(P::ACTION_CREATE_GROUP), reason); });
    };
    const FailureCase cases[] = {
        {"Wi-Fi is off when the lobby opens", [](ScriptedLobby&) {},
         [](ScriptedLobby& l) { l.OpenLobby(P::WIFI_STATE_DISABLED); }, {}, "WifiP2pPanel", "",
         "Wi-Fi is enabling...", false, ""},
        {"Wi-Fi came on", [](ScriptedLobby& l) { l.OpenLobby(P::WIFI_STATE_DISABLED); },
         FromPlugin([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLED, P::WIFI_STATE_ENABLING); }), {},
         "WifiP2pPanel", "", "", false, ""},
        {"Wi-Fi goes off while the lobby is shown", open,
         FromPlugin([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING); }),
         {"Wi-Fi disabled"}, "MainMenuPanel", "", "", false, ""},
        {"creating the group: busy", hosting, groupFailed(P::FAILURE_REASON_BUSY), {"Wi-Fi Direct is busy"},
         "WifiP2pPanel", "", "", false, ""},
        {"creating the group: not supported", hosting, groupFailed(P::FAILURE_REASON_P2P_UNSUPPORTED),
         {"Wi-Fi Direct not supported"}, "WifiP2pPanel", "", "", false, ""},
        {"creating the group: internal error", hosting, groupFailed(P::FAILURE_REASON_ERROR),
         {"Wi-Fi Direct internal error"}, "WifiP2pPanel", "", "", false, ""},
        {"a search failed to start", scanning,
         FromPlugin([](Callback& c) { c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_BUSY); }),
         {"Wi-Fi Direct is busy"}, "WifiP2pPanel", "", "", false, ""},
        {"connecting: the action failed", tapped,
         FromPlugin([](Callback& c) { c.onFailure(std::string(P::ACTION_CONNECT), P::FAILURE_REASON_ERROR); }),
         {"Wi-Fi Direct internal error", "Can't connect to the device"}, "WifiP2pPanel", "ScanPanel", "", false, ""},
        {"connecting: the connection failed", tapped,
         FromPlugin([](Callback& c) { c.onConnectFailed("02:00:00:00:00:02"); }), {"Can't connect to the device"},
         "WifiP2pPanel", "ScanPanel", "", false, ""},
        // The bridge starts a list of its own, as a new search does, while the old button still stands.
        {"a device the bridge no longer knows",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             l.Searching();
             // Asked of the bridge directly, not through the lobby's button, which would empty the
             // rows. Button 0 stays, but its index now lies beyond the bridge's own list, so the
             // tap has to end in a notice and a report.
             l.device.Do([&] { l.device.Wifi().DiscoverDevices(); });
         },
         [](ScriptedLobby& l) { l.device.Expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/0"); },
         {"Device not available"}, "WifiP2pPanel", "ScanPanel", "", false, "count-lesser-than-index"},
        {"the third Wi-Fi Direct problem", open,
         FromPlugin([](Callback& c) {
             // Three problems of two kinds open the problem panel, which the rows with a single
             // failure leave closed. The two busy failures come to one notice, and the error is
             // what gets reported.
             c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_BUSY);
             c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_BUSY);
             c.onError("WifiP2p", "receive", "socket-reader-gone");
         }),
         {"Wi-Fi Direct is busy"}, "WifiP2pPanel", "", "", true, "socket-reader-gone"},  // the same notice once
        {"a previous match was not cleared", [](ScriptedLobby& l) {
             l.OpenLobby();
             // Leaves a match with a connected player, so the Show that follows finds one that has
             // not been cleared. It is reported, and the lobby ends up with no sub-panel open.
             l.Hosting(1);
         },
         [](ScriptedLobby& l) { l.device.Do([&] { l.device.Lobby().Show(); }); }, {}, "WifiP2pPanel", "", "", false,
         "previous-game-not-cleared"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.situation);
        ScriptedLobby lobby;
        c.arrange(lobby);
        // Notices from the arrangement, if there were some, would otherwise be counted as the
        // act's.
        lobby.device.toasts.clear();
        c.act(lobby);
        lobby.Frames(480);  // every notice in turn, 2 s or 3.5 s each
        EXPECT_EQ(lobby.device.toasts, c.toasts);
        EXPECT_EQ(lobby.device.ActivePanel(), c.activePanel);
        EXPECT_EQ(lobby.device.SubPanel(), c.subPanel);
        EXPECT_EQ(lobby.device.Lobby().InfoText().value_or(""), c.info);
        EXPECT_EQ(lobby.device.Lobby().isProblemPanelActive(), c.problemPanel);
        const std::vector<std::string> reports = lobby.device.errors.Messages();
        // Looks at the first character, so an empty text means that no report is expected. The
        // size is asserted first because front() needs an element.
        if (*c.report) {
            ASSERT_EQ(reports.size(), 1u) << Join(reports);
            EXPECT_TRUE(reports.front().starts_with(c.report)) << reports.front();
        } else {
            EXPECT_TRUE(reports.empty()) << Join(reports);
        }
        EXPECT_FALSE(lobby.BusyIndicatorShown()) << "a failed or refused device shows no busy indicator";
    }
}

// One row of the back-key table. Calls are counted from just before the key: those in `calls` must
// appear exactly once, those in `notCalls` not at all.
struct BackCase {
    const char* situation;
    Act arrange;
    const char* activePanel;
    const char* subPanel;
    std::vector<std::string> calls;     // made by the back key
    std::vector<std::string> notCalls;  // not made
    int goodbyes;
    bool variantScreen;  // still shown afterwards
};

TEST(WifiLobby, TheBackKeyClosesTheOpenSubPanelFirstAndTheLobbyLast) {
    // Read together, the rows give the order of closing: the variant screen before the host's
    // panel, a sub-panel before the lobby. Among these rows clear() is expected for the menu
    // alone, the one case where the key leaves the lobby.
    const BackCase cases[] = {
        {"the menu alone", [](ScriptedLobby& l) { l.OpenLobby(); }, "MainMenuPanel", "", {"clear()"}, {}, 0, false},
        {"searching",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             l.Searching();
         },
         "WifiP2pPanel", "", {"stopDiscovery()"}, {"cancelConnect()", "clear()"}, 0, false},
        {"a device tapped",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             // A tapped device adds cancelConnect() to what a plain search needs, since both the
             // search and the connection have to be ended.
             l.JoiningAnna();
         },
         "WifiP2pPanel", "", {"stopDiscovery()", "cancelConnect()"}, {"clear()"}, 0, false},
        {"hosting alone",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             // Hosting without players differs from the next case in the goodbye: with nobody
             // connected there is nobody to tell.
             l.Hosting(0);
         },
         "WifiP2pPanel", "", {"disconnect()"}, {"clear()"}, 0, false},
        {"hosting a player",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             l.Hosting(1);
         },
         "WifiP2pPanel", "", {"disconnect()"}, {"clear()"}, 1, false},
        {"joined a host",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             l.GreetedByAnna();
         },
         "WifiP2pPanel", "", {"disconnect()"}, {"clear()"}, 1, false},
        {"the game variant screen over the host panel",
         [](ScriptedLobby& l) {
             l.OpenLobby();
             l.Hosting(1);
             l.device.Expect("click WifiP2pPanel/HostPanel/Dialog/GameVariantChange/Button");
         },
         "WifiP2pPanel", "HostPanel", {}, {"disconnect()", "clear()"}, 0, false},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.situation);
        ScriptedLobby lobby;
        c.arrange(lobby);
        // Arranging makes calls of its own. Dropping them leaves the record to the back key.
        lobby.ForgetCalls();
        lobby.device.Expect("key back");
        lobby.Frames(5);  // the match is cleared and the lobby opens again
        EXPECT_EQ(lobby.device.ActivePanel(), c.activePanel);
        EXPECT_EQ(lobby.device.SubPanel(), c.subPanel);
        for (const std::string& call : c.calls)
            EXPECT_EQ(lobby.CallCount(call), 1) << call << " in " << Join(lobby.Calls());
        for (const std::string& call : c.notCalls) EXPECT_EQ(lobby.CallCount(call), 0) << call;
        EXPECT_EQ(lobby.GoodbyesSent(), c.goodbyes) << Join(lobby.Calls());
        EXPECT_EQ(Shown(lobby.device, "GameVariantsPanel"), c.variantScreen);
    }
}

TEST(WifiLobby, RestartingWifiLeavesTheHostingFirstAndKeepsTheLobbyThroughTheSwitch) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    lobby.Hosting(1);
    lobby.FromPlugin([](Callback& c) {
        // Three failures in a row bring up the problem panel, whose positive button restarts
        // Wi-Fi.
        for (int i = 0; i < 3; ++i) c.onFailure(std::string(P::ACTION_CONNECT), P::FAILURE_REASON_BUSY);
    });
    ASSERT_TRUE(tom.Lobby().isProblemPanelActive());
    lobby.ForgetCalls();
    tom.Expect("click WifiP2pPanel/ProblemPanel/Dialog/Buttons/PositiveButton");
    lobby.Frames(3);
    // The goodbye needs the connection, so it has to go out before the hosting is given up and the
    // radio switched off.
    EXPECT_EQ(lobby.GoodbyesSent(), 1) << "the connected player hears goodbye";
    const std::vector<std::string> calls = lobby.Calls();
    const auto disconnect = std::find(calls.begin(), calls.end(), "disconnect()");
    const auto restart = std::find(calls.begin(), calls.end(), "restartWifi()");
    ASSERT_NE(restart, calls.end());
    // Positions in the record stand for time. Had disconnect() not been called, find would have
    // returned the end, which is not before the restart, so this fails in that case too.
    EXPECT_LT(disconnect, restart) << "hosting ends before Wi-Fi restarts: " << Join(calls);
    EXPECT_EQ(tom.SubPanel(), "");
    EXPECT_FALSE(tom.Lobby().isProblemPanelActive());
    EXPECT_EQ(tom.Lobby().InfoText(), "Wi-Fi is disabling...");

    // A restart passes through disabled on its way to enabled. Outside a restart, that report
    // closes the lobby, as the failure table shows, so the lobby has to know that it asked for
    // this one.
    lobby.FromPlugin([](Callback& c) {
        c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED);
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING);
        c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED);
    });
    EXPECT_EQ(tom.ActivePanel(), "WifiP2pPanel") << "a restart does not close the lobby";
    EXPECT_EQ(tom.Lobby().InfoText(), "Wi-Fi is enabling...");
    lobby.FromPlugin([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLED, P::WIFI_STATE_ENABLING); });
    // The information panel is closed again, which reads as no value rather than an empty text.
    EXPECT_EQ(tom.Lobby().InfoText(), std::nullopt);
}

TEST(WifiLobby, ARestartAfterWhichWifiStaysOffLeavesForTheMenu) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    tom.Do([&] { tom.Lobby().RestartWifi(); });
    // The first disabled is the expected half of the restart. The second comes after enabling had
    // begun, so Wi-Fi has failed to come on and the lobby gives up, with one notice and one
    // clear().
    lobby.FromPlugin([](Callback& c) {
        c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED);
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING);
        c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED);
        c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLING);
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING);
    });
    EXPECT_EQ(tom.ActivePanel(), "MainMenuPanel");
    EXPECT_EQ(tom.toasts, std::vector<std::string>{"Wi-Fi disabled"});
    EXPECT_EQ(lobby.CallCount("clear()"), 1);
}

TEST(WifiLobby, ARestartCancelledOnTheInformationPanelIsOverWhenTheLobbyOpensAgain) {
    ScriptedLobby lobby;
    LobbyDevice& tom = lobby.device;
    lobby.OpenLobby();
    tom.Do([&] { tom.Lobby().RestartWifi(); });
    lobby.Frames(3);
    // Leaves for the menu while the restart is still under way, before the plugin has reported a
    // change.
    tom.Expect("click WifiP2pPanel/InfoPanel/Dialog/CancelButton");
    ASSERT_EQ(tom.ActivePanel(), "MainMenuPanel");
    lobby.OpenLobby();
    // If the cancelled restart were still remembered, this report would pass for its expected half
    // and the lobby would stay open. It must count as a plain switch-off.
    lobby.FromPlugin([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING); });
    EXPECT_EQ(tom.ActivePanel(), "MainMenuPanel") << "Wi-Fi switched off outside a restart closes the lobby";
    EXPECT_EQ(tom.toasts, std::vector<std::string>{"Wi-Fi disabled"});
}

// The whole game on the local-network plugin of a machine whose network interface is missing.
class OfflineLanDevice {
public:
    // The stepping function keeps a pointer to this object, so the object must stay where it was
    // built.
    OfflineLanDevice() : device("Tom", 7, [this](float dt) { device.Step(dt); }) {
        LanConfig config;
        config.address = lan::DeviceAddress::Random();
        config.name = "Tom";
        // For TCP, port 0 lets the system pick a free port, so tests running side by side do not
        // compete for one.
        config.tcpPort = 0;
        config.interfaceName = "gsd-absent0";
        config.enableWait = std::chrono::seconds(2);  // room for the restart while it waits
        // Registered under the name the game looks for, and before the first frame. The factory
        // holds its own copy of the settings, so it can build a plugin after this constructor has
        // returned.
        device.Plugins().Register(std::string(WifiP2pPlugin::CLASS_NAME),
                                  [config] { return std::make_unique<LanWifiP2p>(config); });
        device.Step(ScriptedLobby::FRAME);
    }

    // Frames, in real time as the plugin waits in it, until the condition holds; false after a while.
    bool FramesUntil(const std::function<bool()>& condition) {
        // The limit is ten seconds of real time, on a clock that does not jump when the system
        // time is changed. The condition is asked before the first frame, so one that already
        // holds costs nothing.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            device.Step(ScriptedLobby::FRAME);
            // Without the pause, frames would spin by far faster than the plugin's own waiting,
            // which goes by real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    LobbyDevice device;
};

TEST(WifiLobby, WithoutANetworkTheLobbyLeavesForTheMenuWithWifiOffWhetherOpenedOrRestarted) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restarted while Wi-Fi is being switched on" : "opened");
        OfflineLanDevice offline;
        LobbyDevice& tom = offline.device;
        tom.Expect("click MainMenuPanel/Menu/Multiplayer/WifiButton");
        // The two seconds of waiting set in the configuration keep this text up long enough to be
        // seen, and to restart in the middle of it.
        ASSERT_TRUE(offline.FramesUntil([&] { return tom.Lobby().InfoText() == "Wi-Fi is enabling..."; }));
        if (restart) {
            tom.Do([&] { tom.Lobby().RestartWifi(); });
            // The text waited for next is the same as the one already showing. These frames let
            // the restart take hold first, so that the old text is not taken for its answer.
            for (int i = 0; i < 3; ++i) tom.Step(ScriptedLobby::FRAME);
            ASSERT_TRUE(offline.FramesUntil([&] { return tom.Lobby().InfoText() == "Wi-Fi is enabling..."; }))
                << "the restart is answered";
        }
        EXPECT_TRUE(offline.FramesUntil([&] { return tom.ActivePanel() == "MainMenuPanel"; }))
            << "left waiting on: " << tom.Lobby().InfoText().value_or("(no information)");
        // The outcome is not checked here: if no toast comes, the comparison below fails and
        // prints the list.
        offline.FramesUntil([&] { return !tom.toasts.empty(); });
        // One notice in both cases: a restart that fails must not announce the switch-off twice.
        EXPECT_EQ(tom.toasts, std::vector<std::string>{"Wi-Fi disabled"});
        EXPECT_FALSE(tom.Wifi().isInitialized());
        EXPECT_TRUE(tom.errors.reports.empty()) << tom.errors.reports.front().message;
    }
}

TEST(WifiLobby, TheInformationPanelsCancelLeavesForTheMenu) {
    ScriptedLobby lobby;
    // Opened with Wi-Fi off, the lobby waits for it to come on and shows the information panel
    // meanwhile. Cancelling gives up that wait.
    lobby.OpenLobby(P::WIFI_STATE_DISABLED);
    ASSERT_EQ(lobby.device.Lobby().InfoText(), "Wi-Fi is enabling...");
    lobby.device.Expect("click WifiP2pPanel/InfoPanel/Dialog/CancelButton");
    EXPECT_EQ(lobby.device.ActivePanel(), "MainMenuPanel");
    // One clear() and a plugin no longer initialised: this way out releases the same things as
    // leaving the lobby by the back key.
    EXPECT_EQ(lobby.CallCount("clear()"), 1);
    EXPECT_FALSE(lobby.device.Wifi().isInitialized());
}

// The game's canvas holds the lobby, the toast and the full-screen panels; the match's dialogs and
// the chat, from files of their own, must be drawn over it, not hidden behind its background.
TEST(WifiLobby, TheMatchsDialogsAndTheChatDrawOverTheGamesCanvas) {
    ScriptedLobby lobby;
    const UiObject& root = lobby.device.GetScene().GetUi().Root();
    // The guard comes first because Child(0) needs a child to exist.
    ASSERT_GT(root.ChildCount(), 0u);
    // The order of the children stands for the drawing order, later over earlier. With the game's
    // canvas at index 0, the overlays found under the root come after it and so lie on top.
    EXPECT_EQ(root.Child(0).Name(), "UI");
    for (const char* overlay : {"MultiplayerUI", "ChatUI"}) EXPECT_NE(root.Find(overlay), nullptr) << overlay;
}

}  // namespace
}  // namespace gsd::test
