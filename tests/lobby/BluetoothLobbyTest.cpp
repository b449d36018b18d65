/*
 * Checks the Bluetooth lobby's screens on one whole device, with the test playing the plugin's
 * part. A typical test clicks, sends plugin callbacks through FromPlugin, and then compares
 * panels, lists, toasts and the calls recorded in the shared log. What the adapter answers has to
 * be set before the lobby opens, and FromPlugin needs a plugin that has been initialised, so it
 * comes after OpenLobby. One test stands apart and uses the BlueZ plugin on a bus that does not
 * exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plugins/bluetooth/BluezBluetooth.h"
#include "platform/ui/UiLayoutComponents.h"
#include "tests/lobby/BluetoothLobbyFixture.h"

namespace gsd::test {
namespace {

using P = BluetoothPlugin;

// The whole game on one device, its Bluetooth plugin scripted.
class BluetoothLobbyTest : public ::testing::Test {
protected:
    ScriptedBluetoothLobby lobby;
    // Refers into `lobby`, which therefore has to be declared first.
    LobbyDevice& device = lobby.device;
};

TEST_F(BluetoothLobbyTest, WithoutBluetoothTheMenuSaysSoEachTimeAndReportsItOnce) {
    {
        // The log is shared with the plugin, so it is changed under its mutex. The block gives the
        // lock back before the game runs.
        std::lock_guard lock(lobby.log->mutex);
        lobby.log->available = false;
    }
    // The 240 frames let the first visit's toast pass, so the second visit has to show one of its
    // own. The error list, by contrast, must still hold a single entry after both visits.
    for (int visit = 0; visit < 2; ++visit) {
        lobby.OpenLobby();
        EXPECT_EQ(device.ActivePanel(), "MainMenuPanel");
        EXPECT_EQ(device.Get<Toast>().ShownText(), "Bluetooth not available");
        device.Expect("frames 240");
    }
    ASSERT_EQ(device.errors.Messages(), std::vector<std::string>{"bluetooth-not-available"});
    EXPECT_EQ(device.errors.reports[0].script, "Bluetooth");
}

// The game as shipped, on a machine without bluetoothd (its plugin looks on a bus that is not there).
TEST(BluetoothLobbyWithoutBluetoothd, TheMenusButtonShowsOneClearMessage) {
    // The frame callback needs the device that is only just being constructed, so it goes through
    // this pointer. No frame may run before the pointer is set.
    LobbyDevice* self = nullptr;
    LobbyDevice device("Tom", 3, [&self](float dt) { self->Step(dt); });
    self = &device;
    BluezConfig config;
    // A path that does not exist makes the connection fail in the same way on any machine, whether
    // or not it runs bluetoothd.
    config.busAddress = "unix:path=/nonexistent/system_bus_socket";
    device.Plugins().Register(std::string(BluetoothPlugin::CLASS_NAME),
                              [config] { return std::make_unique<BluezBluetooth>(config); });
    device.Step(ScriptedBluetoothLobby::FRAME);
    device.Expect("click MainMenuPanel/Menu/Multiplayer/BluetoothButton");
    device.Expect("frames 2");
    EXPECT_EQ(device.ActivePanel(), "MainMenuPanel");
    EXPECT_EQ(device.Get<Toast>().ShownText(), "Bluetooth not available");
    EXPECT_EQ(device.Get<Toast>().Queued(), 0u) << "nothing else waits behind it";
    ASSERT_EQ(device.errors.reports.size(), 1u);
    // Only the start is compared, which leaves room for details after the code word.
    EXPECT_TRUE(device.errors.reports[0].message.starts_with("bluetooth-not-available"));
    device.Expect("key back");
    EXPECT_EQ(device.ActivePanel(), "MainMenuPanel");
}

TEST_F(BluetoothLobbyTest, BluetoothOffIsSwitchedOnFirstAndTheLobbyOpensOnlyThen) {
    // Set before the lobby opens, because the adapter is asked when the plugin initialises.
    lobby.Adapter(P::STATE_OFF, P::SCAN_MODE_NONE);
    lobby.OpenLobby();
    EXPECT_EQ(lobby.CallCount("requestEnable()"), 1);
    EXPECT_EQ(device.ActivePanel(), "MainMenuPanel") << "closed until Bluetooth is on";
    // The callbacks give the new value first and the previous one second, so this reads as off,
    // turning on, on, and then connectable.
    lobby.FromPlugin([](P::Callback& c) {
        c.onStateChanged(P::STATE_TURNING_ON, P::STATE_OFF);
        c.onStateChanged(P::STATE_ON, P::STATE_TURNING_ON);
        c.onScanModeChanged(P::SCAN_MODE_CONNECTABLE, P::SCAN_MODE_NONE);
    });
    EXPECT_EQ(device.ActivePanel(), "BluetoothPanel");
    EXPECT_EQ(device.SubPanel(), "");
    EXPECT_EQ(lobby.CallCount("initialize("), 1) << "opened on the plugin it has";

    // Switched off while the lobby shows: back to the menu, which says why.
    lobby.FromPlugin([](P::Callback& c) { c.onStateChanged(P::STATE_TURNING_OFF, P::STATE_ON); });
    EXPECT_EQ(device.ActivePanel(), "MainMenuPanel");
    EXPECT_EQ(device.Get<Toast>().ShownText(), "Bluetooth disabled");
    // Leaving the lobby lets go of the plugin as well, so clear() has to be the last thing it was
    // asked.
    EXPECT_EQ(lobby.Calls().back(), "clear()");
}

TEST_F(BluetoothLobbyTest, HostingAnInvisibleDeviceAsksToBeVisibleFirst) {
    lobby.Adapter(P::STATE_ON, P::SCAN_MODE_NONE);
    lobby.OpenLobby();
    lobby.Click("Menu/HostButton");
    EXPECT_TRUE(lobby.Shown("DiscoverablePanel"));
    EXPECT_EQ(device.SubPanel(), "") << "only the dialog";
    lobby.Click("DiscoverablePanel/Dialog/Buttons/PositiveButton");
    EXPECT_FALSE(lobby.Shown("DiscoverablePanel"));
    EXPECT_EQ(lobby.Calls().back(), "requestDiscoverable(120)");
    // A declined request arrives as a change from none to none. Nothing differs, yet the lobby
    // must take it as the player's answer and not go on to host.
    lobby.FromPlugin([](P::Callback& c) { c.onScanModeChanged(P::SCAN_MODE_NONE, P::SCAN_MODE_NONE); });
    EXPECT_EQ(device.SubPanel(), "") << "declined: the menu alone";
    EXPECT_EQ(lobby.CallCount("startHost()"), 0);

    lobby.Click("Menu/HostButton");
    lobby.Click("DiscoverablePanel/Dialog/Buttons/PositiveButton");
    // This time the request is granted, and the same callback with a discoverable mode opens the
    // host panel and starts hosting.
    lobby.FromPlugin([](P::Callback& c) {
        c.onScanModeChanged(P::SCAN_MODE_CONNECTABLE_DISCOVERABLE, P::SCAN_MODE_NONE);
    });
    EXPECT_EQ(device.SubPanel(), "HostPanel");
    EXPECT_FALSE(lobby.Shown("HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo"));
    EXPECT_EQ(lobby.CallCount("startHost()"), 1);
    EXPECT_EQ(device.Match().communicationRole, MultiplayerMatch::CommunicationRole::Server);

    // The visibility ends while hosting: first the notice, then, invisible, the dialog again.
    lobby.FromPlugin([](P::Callback& c) {
        c.onScanModeChanged(P::SCAN_MODE_CONNECTABLE, P::SCAN_MODE_CONNECTABLE_DISCOVERABLE);
    });
    EXPECT_TRUE(lobby.Shown("HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo"));
    lobby.FromPlugin([](P::Callback& c) { c.onScanModeChanged(P::SCAN_MODE_NONE, P::SCAN_MODE_CONNECTABLE); });
    EXPECT_TRUE(lobby.Shown("DiscoverablePanel"));
    lobby.Click("DiscoverablePanel/Dialog/Buttons/NegativeButton");
    // Refusing now gives up the hosting already under way, unlike the first refusal, which had
    // nothing to cancel.
    EXPECT_EQ(lobby.Calls().back(), "cancelHost()");
    lobby.Frames(3);
    EXPECT_EQ(device.ActivePanel(), "BluetoothPanel");
    EXPECT_EQ(device.SubPanel(), "");
    EXPECT_EQ(lobby.GoodbyesSent(), 0) << "nobody was there to hear it";
}

TEST_F(BluetoothLobbyTest, HostingAConnectableDeviceShowsTheNoticeAndStartsOnce) {
    // The log's defaults are left in place; the test relies on them describing an adapter that is
    // on and connectable but not discoverable.
    lobby.OpenLobby();
    lobby.Click("Menu/HostButton");
    EXPECT_EQ(device.SubPanel(), "HostPanel");
    const std::string notice = "HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo";
    EXPECT_TRUE(lobby.Shown(notice));
    EXPECT_EQ(lobby.CallCount("startHost()"), 1);
    lobby.Click(notice + "/Discoverable/Button");
    // Becoming visible may only hide the notice. The same callback starts the host when it answers
    // the dialog, so the count below guards against a second start.
    lobby.FromPlugin([](P::Callback& c) {
        c.onScanModeChanged(P::SCAN_MODE_CONNECTABLE_DISCOVERABLE, P::SCAN_MODE_CONNECTABLE);
    });
    EXPECT_FALSE(lobby.Shown(notice));
    EXPECT_EQ(lobby.CallCount("startHost()"), 1) << "not started twice";
    EXPECT_FALSE(lobby.Shown("HostPanel/Dialog/Buttons/PositiveButton")) << "nobody to play with yet";
}

TEST_F(BluetoothLobbyTest, TheHostListsItsPlayersAndTheirVariantAndStarts) {
    // HostingAnna makes the device discoverable and connects Anna without a hello; the plugin's
    // callback alone puts her in the list.
    lobby.HostingAnna();
    EXPECT_EQ(device.Rows(), std::vector<std::string>{"Anna"});
    EXPECT_EQ(device.ListTitle(), "<b>Connected players</b> <size=38>(1)</size>");
    EXPECT_TRUE(lobby.Shown("HostPanel/Dialog/Buttons/PositiveButton"));
    EXPECT_EQ(device.TextAt(std::string(BLUETOOTH_PANEL) + "HostPanel/Dialog/ScrollView/Viewport/Content/GameVariant/Text"),
              "Game variant: <b>Classic</b>");
    // One callback has to change three things: the row, the count in the title and the start
    // button, which shows only while somebody is connected.
    lobby.FromPlugin([](P::Callback& c) { c.onDeviceDisconnected(ScriptedBluetoothLobby::ANNA); });
    EXPECT_TRUE(device.Rows().empty());
    EXPECT_EQ(device.ListTitle(), "<b>Connected players</b> <size=38>(0)</size>");
    EXPECT_FALSE(lobby.Shown("HostPanel/Dialog/Buttons/PositiveButton"));

    // Ben sends no hello either, and the start further down still works: a connected device is
    // enough.
    lobby.FromPlugin([](P::Callback& c) { c.onDeviceConnected(ScriptedBluetoothLobby::BEN, "Ben"); });
    // The gear opens the game variants over the host's panel; the back key returns to it.
    lobby.Click("HostPanel/Dialog/ScrollView/Viewport/Content/GameVariant/GameVariantChange/Button");
    EXPECT_TRUE(device.Get<GameVariantUI>().panel.ActiveInHierarchy());
    device.Expect("key back");
    lobby.Frames(3);
    EXPECT_FALSE(device.Get<GameVariantUI>().panel.ActiveInHierarchy());
    EXPECT_EQ(device.SubPanel(), "HostPanel");
    lobby.Click("HostPanel/Dialog/Buttons/PositiveButton");
    lobby.Frames(3);
    // New connections are refused from the moment the match starts, so nobody joins during set-up.
    EXPECT_EQ(lobby.CallCount("stopAcceptingNewConnectionsOnHost()"), 1);
    EXPECT_EQ(device.ActivePanel(), "MultiplayerGameSetupPanel");
}

TEST_F(BluetoothLobbyTest, TheHostListKeepsItsHeightForTheScreensOrientation) {
    lobby.OpenLobby();
    // Looked up afresh at each call, so it reads the height the layout has at that moment.
    const auto height = [&] {
        return device.GetScene().GetUi().Locate("BluetoothPanel/HostPanel/Dialog/ScrollView").Value()
            ->Require<UiLayoutElement>().minHeight;
    };
    // The 30 frames give the screens time to notice the new size before the height is read.
    const auto turn = [&](const char* size) {
        device.Expect(std::string("resize ") + size);
        device.Expect("frames 30");
    };
    turn("1280 720");
    lobby.Click("Menu/HostButton");
    EXPECT_EQ(height(), BluetoothUI::HOST_LIST_HEIGHT_LANDSCAPE);
    turn("720 1280");
    EXPECT_EQ(height(), BluetoothUI::HOST_LIST_HEIGHT_PORTRAIT);
    // Closes the host panel, after which turning the screen no longer touches its list. The
    // heights read are landscape, portrait and, turned back while hidden, still portrait.
    lobby.Click("HostPanel/Dialog/Buttons/NegativeButton");
    device.Expect("frames 3");
    turn("1280 720");
    EXPECT_EQ(height(), BluetoothUI::HOST_LIST_HEIGHT_PORTRAIT) << "hidden, it is left as it was";
}

TEST_F(BluetoothLobbyTest, TheScanListsPairedAndFoundDevicesOnceAndJoinsTheOneTapped) {
    {
        std::lock_guard lock(lobby.log->mutex);
        // Makes the plugin ask for the location permission, which the lobby must request once and
        // not once per device.
        lobby.log->needLocationPermission = true;
    }
    // Ben is reported twice by this helper, yet the list below must show him once. Anna comes from
    // the paired devices and belongs in the other list.
    lobby.Searching();
    EXPECT_EQ(lobby.CallCount("requestLocationPermission()"), 1);
    EXPECT_EQ(device.SubPanel(), "ScanPanel");
    EXPECT_EQ(device.Rows(), std::vector<std::string>{"Ben"});
    EXPECT_EQ(device.ListTitle(), "<b>Found devices</b> <size=38>(1)</size>");
    // The list's own object carries the title text, and its children are the rows.
    const UiObject& paired = device.BluetoothScreen().PairedDevices();
    ASSERT_EQ(paired.ChildCount(), 1u);
    EXPECT_EQ(paired.Require<UiText>().Text(), "<b>Paired devices</b> <size=38>(1)</size>");
    // The state comes back as JSON and is searched for literal pieces, so the order and spacing of
    // the fields matter here. A row's name is its number, the same one the click paths use.
    const std::string state = device.Run("state");
    EXPECT_TRUE(Has(state, R"("bluetoothLobby":{"shown":true,"subPanel":"ScanPanel")")) << state;
    EXPECT_TRUE(Has(state, R"("rows":[{"name":"0","text":"Ben"}])")) << state;
    EXPECT_TRUE(Has(state, R"("pairedRows":[{"name":"0","text":"Anna"}])")) << state;
    EXPECT_EQ(device.TextAt(std::string(BLUETOOTH_PANEL) + "ScanPanel/Dialog/Title"), "Searching...");
    EXPECT_TRUE(lobby.Shown("ScanPanel/Dialog/ScanSpinner"));
    lobby.FromPlugin([](P::Callback& c) { c.onDiscoveryFinished(); });
    EXPECT_EQ(device.TextAt(std::string(BLUETOOTH_PANEL) + "ScanPanel/Dialog/Title"), "Search finished");
    EXPECT_FALSE(lobby.Shown("ScanPanel/Dialog/ScanSpinner"));

    // Row 0 is Ben. The busy sign must last from the tap until the plugin reports success or
    // failure; left standing after a failure, it would show a connection attempt that is over.
    lobby.Click("ScanPanel/Dialog/FoundDevices/0");
    EXPECT_EQ(lobby.Calls().back(), std::string("startClient(") + ScriptedBluetoothLobby::BEN + ")");
    EXPECT_TRUE(lobby.Shown("ScanPanel/Dialog/FoundDevices/0/Busy"));
    lobby.FromPlugin([](P::Callback& c) { c.onConnectFailed(ScriptedBluetoothLobby::BEN); });
    EXPECT_FALSE(lobby.Shown("ScanPanel/Dialog/FoundDevices/0/Busy"));
    EXPECT_EQ(device.toasts.back(), "Can't connect to the device");

    // A new search: the old buttons go and the numbers start again at 0.
    lobby.Click("ScanPanel/Dialog/Buttons/PositiveButton");
    // Cleo takes number 0 again, so the path used for Ben now leads to her.
    lobby.FromPlugin([](P::Callback& c) { c.onDeviceFound("00:1B:DC:00:00:04", "Cleo"); });
    EXPECT_EQ(device.Rows(), std::vector<std::string>{"Cleo"});
    EXPECT_EQ(device.ListTitle(), "<b>Found devices</b> <size=38>(1)</size>");
    // Called on the bridge and not through the search button, so the screen keeps a row for a
    // device the bridge no longer knows. Tapping it must give a message and remove the row.
    device.Do([&] { device.Get<Bluetooth>().DiscoverDevices(); });  // the bridge forgets Cleo
    lobby.Click("ScanPanel/Dialog/FoundDevices/0");
    EXPECT_EQ(device.toasts.back(), "Device not available");
    EXPECT_TRUE(device.Rows().empty()) << "its button is gone";
}

TEST_F(BluetoothLobbyTest, AClientWaitsListingEveryPlayerAndLeavesWithAGoodbye) {
    lobby.JoinedAnna();
    // Anna confirms the hello, so that the goodbye is not held back behind it.
    lobby.FromPlugin([](P::Callback& c) {
        c.onMessageReceived(ScriptedBluetoothLobby::ANNA, "<m><_t>0</_t><_i>0</_i><_mt>00:1B:DC:00:00:01</_mt></m>");
    });
    EXPECT_EQ(device.SubPanel(), "ClientPanel");
    // The player comes first and the host second, so the title counts two although only one device
    // is connected.
    EXPECT_EQ(device.Rows(), (std::vector<std::string>{"You", "Anna"}));
    EXPECT_EQ(device.ListTitle(), "<b>Connected players</b> <size=38>(2)</size>");
    EXPECT_EQ(device.TextAt(std::string(BLUETOOTH_PANEL) + "ClientPanel/Dialog/GameVariantText"),
              "Game variant: <b>Classic</b>");
    lobby.Click("ClientPanel/Dialog/Buttons/NegativeButton");
    // The goodbye and the cancelling need frames to go out, so the calls are counted only after
    // three of them.
    lobby.Frames(3);
    EXPECT_EQ(lobby.GoodbyesSent(), 1);
    EXPECT_EQ(lobby.CallCount("cancelClient()"), 1);
    EXPECT_EQ(device.ActivePanel(), "BluetoothPanel");
    EXPECT_EQ(device.SubPanel(), "");
}

TEST_F(BluetoothLobbyTest, TheBackButtonClosesTheOpenPanelThenTheLobby) {
    // `open` brings up a panel, `call` is the last plugin call expected after the back key, and
    // `panelAfter` is the screen that must then show.
    struct Step {
        const char* name;
        std::function<void()> open;
        std::string call;
        std::string panelAfter;
    };
    // The order matters, as the steps share one lobby. The first three end on the Bluetooth menu,
    // where the next one starts; the last opens nothing, so the back key there leaves the lobby.
    const std::vector<Step> steps = {
        {"scan", [&] { lobby.Click("Menu/ClientButton"); }, "cancelDiscovery()", "BluetoothPanel"},
        {"host", [&] { lobby.Click("Menu/HostButton"); }, "cancelHost()", "BluetoothPanel"},
        {"client", [&] {
             lobby.Click("Menu/ClientButton");
             lobby.FromPlugin([](P::Callback& c) { c.onConnectedToHost(ScriptedBluetoothLobby::ANNA, "Anna"); });
         },
         "cancelClient()", "BluetoothPanel"},
        {"menu", [] {}, "clear()", "MainMenuPanel"},
    };
    lobby.OpenLobby();
    for (const Step& step : steps) {
        step.open();
        lobby.Frames(3);
        device.Expect("key back");
        lobby.Frames(3);
        EXPECT_EQ(lobby.Calls().back(), step.call) << step.name;
        EXPECT_EQ(device.ActivePanel(), step.panelAfter) << step.name;
        EXPECT_EQ(device.SubPanel(), "") << step.name;
    }
    // clear() leaves the bridge uninitialised, which is why the next visit initialises a second
    // time.
    EXPECT_FALSE(device.Get<Bluetooth>().isInitialized());
    lobby.OpenLobby();
    EXPECT_EQ(lobby.CallCount("initialize("), 2) << "a new visit, a new plugin";
}

TEST_F(BluetoothLobbyTest, ThePluginsFailuresReachThePlayer) {
    struct Case {
        const char* message;
        // Empty for a message the lobby does not know, which must turn up in the error reports
        // instead.
        std::string toast;
    };
    lobby.OpenLobby();
    // The second case shows the Java exception's class name being cut off: "java.io.IOException:
    // Unable to start Service Discovery" is shown without everything up to the colon and space.
    for (const Case& c : {Case{"Service discovery failed", "Service discovery failed"},
                          Case{"java.io.IOException: Unable to start Service Discovery",
                               "Unable to start Service Discovery"},
                          Case{"Software caused connection abort", "Software caused connection abort"},
                          Case{"unexpected", ""}}) {
        // Lets the previous toast pass, so what is checked next comes from this case.
        device.Expect("frames 300");
        const std::size_t toasts = device.toasts.size();
        lobby.FromPlugin([&](P::Callback& cb) { cb.onError("BluetoothService", "connect", c.message); });
        if (c.toast.empty()) {
            EXPECT_EQ(device.toasts.size(), toasts) << c.message << ": reported, with the report's own notice";
        } else {
            EXPECT_EQ(device.toasts.back(), c.toast) << c.message;
        }
    }
    // The three known failures are shown to the player but not reported; only the unknown one is.
    EXPECT_EQ(device.errors.Messages(), std::vector<std::string>{"unexpected"});

    device.Expect("frames 300");
    lobby.Click("Menu/ClientButton");
    lobby.FromPlugin([](P::Callback& c) { c.onConnectedToHost(ScriptedBluetoothLobby::ANNA, "Anna"); });
    // The same callback during a joined game means that the connection is lost: the player is
    // told, the client is cancelled and the match returns to standby. Six frames, twice the usual
    // three, leave time for all of it.
    lobby.FromPlugin([](P::Callback& c) { c.onError("BluetoothClient", "run", "thread-is-null"); }, 6);
    EXPECT_EQ(device.toasts.back(), "Connection was closed");
    EXPECT_EQ(lobby.CallCount("cancelClient()"), 1);
    EXPECT_EQ(device.Match().state, MultiplayerMatch::State::StandBy);
}

}  // namespace
}  // namespace gsd::test
