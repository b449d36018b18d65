/*
 * Checks the bridge between the Wi-Fi Direct plugin and the game: what it does with the plugin's
 * callbacks, which plugin calls it makes, and how match, lobby and error reports follow. The
 * fixture joins the real bridge, match and delivery layer in one scene, with a fake plugin that
 * writes its calls to a shared log and a lobby that records its own. FromPlugin raises callbacks
 * on another thread, Frame lets the scene handle them, and only then are the results read. Direct
 * calls to the bridge go through Do, which makes the scene active for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/GameController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "tests/multiplayer/FakeWifiP2p.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"
#include "transport/wifip2p/WifiP2p.h"
#include "transport/wifip2p/WifiP2pLobby.h"

namespace gsd::test {
namespace {

using P = WifiP2pPlugin;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

const std::filesystem::path kSceneDir = GSD_SCENE_DIR;

// The lobby's side, written down in call order with the thread each call came on.
class RecordingLobby : public WifiP2pLobby {
public:
    // Both lists grow by one entry per noted call, so the same index in each describes the same
    // call. They have no lock, as lobby calls are expected on the test's own thread.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    // Set by the test alone; Show and the hide methods only note the call and leave this as it is.
    bool panelShown = false;

    bool IsPanelShown() const override { return panelShown; }
    void Show() override { Note("Show"); }
    // The argument becomes part of the noted text, so a deferred hide and an immediate one count
    // as different calls.
    void HideClientPanel(bool deferred) override { Note(std::string("HideClientPanel:") + (deferred ? "deferred" : "now")); }
    void ClientAddConnectedDevice(const std::string& name) override { Note("ClientAddConnectedDevice:" + name); }
    void ShowInfoPanel(const std::string& text) override { Note("ShowInfoPanel:" + text); }
    void HideInfoPanel() override { Note("HideInfoPanel"); }
    void SetDiscoveryTitle(const std::string& text) override { Note("SetDiscoveryTitle:" + text); }
    void EnableScanButton() override { Note("EnableScanButton"); }
    void AddFoundDevice(const std::string& name, int index) override {
        Note("AddFoundDevice:" + name + ":" + std::to_string(index));
    }
    void HostSetWaitingForPlayers() override { Note("HostSetWaitingForPlayers"); }
    void HostAddConnectedDevice(const std::string& name) override { Note("HostAddConnectedDevice:" + name); }
    void HostRemoveConnectedDevice(const std::string& name) override { Note("HostRemoveConnectedDevice:" + name); }
    void HideHostPanel(bool deferred) override { Note(std::string("HideHostPanel:") + (deferred ? "deferred" : "now")); }
    void HideScanPanel(bool deferred) override { Note(std::string("HideScanPanel:") + (deferred ? "deferred" : "now")); }
    void ShowClientPanel() override { Note("ShowClientPanel"); }
    void OnDeviceConnectFailed() override { Note("OnDeviceConnectFailed"); }
    void ShowProblemPanel() override { Note("ShowProblemPanel"); }

    // Compares whole texts, so the argument after the colon has to be given as well.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

private:
    void Note(std::string call) {
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
};

// One device: the bridge with its plugin made by class name, the match it drives, the delivery
// layer and a recording lobby.
class WifiP2pBridge : public ::testing::Test {
protected:
    // The order matters: the plugin class and the fakes are registered before the components that
    // use them, and the scene file is loaded before Multiplayer asks the tree for its UI object.
    // The step starts the components, and only then does Initialize make the plugin.
    void SetUp() override {
        // The lambda holds its own share of the log and hands it to the plugin. The fixture's
        // share keeps the log readable after the bridge has let the plugin go, which the tests
        // that expect a final clear() rely on.
        registry.Register(std::string(P::CLASS_NAME), [log = log] { return std::make_unique<FakeWifiP2p>(log); });
        scene.Log().SetEcho(false);
        scene.RegisterInstance<ErrorReporter>(&errors);
        scene.RegisterInstance<MatchLobbyFor<MultiplayerMatch::Technology::Wifi>>(&lobby);
        Scene::Activation active(scene);
        UiTree& ui = scene.GetUi();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, which would
        // otherwise use the null component pointers.
        ASSERT_TRUE(LoadSceneFile(ui, kSceneDir / "multiplayer.xml"));
        game = &scene.AddComponent<GameController>();
        communication = &scene.AddComponent<MultiplayerCommunication>();
        match = &scene.AddComponent<Multiplayer>(ui.Require("MultiplayerUI"), ui);
        wifi = &scene.AddComponent<WifiP2p>(registry);
        scene.Step(0.0f);
        wifi->Initialize();
    }

    // Calls back as the plugin would: on a thread of its own, waited for here.
    template <class Calls>
    void FromPlugin(Calls calls) {
        // The pointer is copied under the lock and the lock released before the thread starts, so
        // a callback that leads to another logged call does not block on it. The copy also keeps
        // the callback object alive until the thread has ended.
        std::shared_ptr<P::Callback> callback;
        {
            std::lock_guard lock(log->mutex);
            callback = log->callback;
        }
        // A fatal failure in a helper leaves only the helper; the test itself goes on without the
        // callbacks having run.
        ASSERT_NE(callback, nullptr);
        std::thread plugin([&] { calls(*callback); });
        // After the join every callback has returned, so what a test sees before the next Frame is
        // exactly what was done on the plugin's thread.
        plugin.join();
    }
    void Frame() { scene.Step(0.1f); }
    template <class Code>
    void Do(Code code) {
        Scene::Activation active(scene);
        code();
    }
    // Returns a copy made under the lock, so the caller can go through it while the plugin may log
    // further calls.
    std::vector<std::string> Calls() {
        std::lock_guard lock(log->mutex);
        return log->calls;
    }
    int CallCount(const std::string& call) {
        const auto calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // Matches the beginning only, for messages whose later part the test does not want to fix.
    bool Sent(const std::string& prefix) {
        for (const auto& call : Calls())
            if (call.starts_with(prefix)) return true;
        return false;
    }

    std::shared_ptr<FakeWifiP2p::Log> log = std::make_shared<FakeWifiP2p::Log>();
    PluginRegistry registry;
    Scene scene;
    RecordingErrors errors;
    RecordingLobby lobby;
    GameController* game = nullptr;
    MultiplayerCommunication* communication = nullptr;
    Multiplayer* match = nullptr;
    WifiP2p* wifi = nullptr;
};

TEST_F(WifiP2pBridge, CallbacksWaitForTheFrameAndRunThereInArrivalOrder) {
    Do([&] { wifi->DiscoverDevices(); });
    FromPlugin([](P::Callback& c) {
        for (int i = 0; i < 20; ++i) c.onDeviceFound("02:00:00:00:00:" + std::to_string(10 + i), "Phone" + std::to_string(i));
        // Has the address of the first device, which ends in 10, but another name. The list still
        // holds 20 entries afterwards, so a device is known by its address and not by its name.
        c.onDeviceFound("02:00:00:00:00:10", "Phone0 again");  // one already found
        c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STOPPED);
    });
    EXPECT_EQ(wifi->foundDevicesCount(), 0) << "nothing is handled on the plugin's thread";
    EXPECT_TRUE(lobby.calls.empty());

    Frame();
    ASSERT_EQ(wifi->foundDevicesCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(wifi->GetFoundDeviceAddress(i), "02:00:00:00:00:" + std::to_string(10 + i));
        EXPECT_EQ(lobby.calls[static_cast<std::size_t>(i)], "AddFoundDevice:Phone" + std::to_string(i) + ":" + std::to_string(i));
    }
    EXPECT_EQ(lobby.calls.back(), "EnableScanButton");
    // The twenty devices take the indexes 0 to 19. A lobby call for the repeated device would
    // stand at index 20, where the title is expected instead.
    EXPECT_EQ(lobby.calls[20], "SetDiscoveryTitle:Search finished");
    for (const std::thread::id thread : lobby.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(WifiP2pBridge, CallbacksOfAReleasedPluginAreDropped) {
    FromPlugin([](P::Callback& c) { c.onDeviceFound("02:00:00:00:00:10", "Phone"); });
    // The callback has already arrived but no frame has handled it. Releasing the plugin must
    // discard it, or the next frame would add a device to a lobby that was closed.
    Do([&] { wifi->ClearAll(); });
    Frame();
    EXPECT_EQ(wifi->foundDevicesCount(), 0);
    EXPECT_TRUE(lobby.calls.empty());
    EXPECT_FALSE(wifi->isInitialized());
    EXPECT_EQ(Calls().back(), "clear()");
}

TEST_F(WifiP2pBridge, CallsThePluginByItsMethodsWithTheGamesPort) {
    struct Case {
        const char* name;
        std::function<void(WifiP2p&)> call;
        std::string expected;
    };
    // The cases run in this order on one bridge, so each starts from the state the earlier ones
    // left. Leaving the match therefore stands last.
    const std::vector<Case> cases = {
        {"enable", [](WifiP2p& w) { w.EnableWifi(); }, "enableWifi()"},
        {"discover", [](WifiP2p& w) { w.DiscoverDevices(); }, "discoverPeers()"},
        {"cancel discovery", [](WifiP2p& w) { w.CancelDiscovery(); }, "stopDiscovery()"},
        {"connect", [](WifiP2p& w) { w.Connect("02:00:00:00:00:07"); }, "connect(02:00:00:00:00:07)"},
        {"group", [](WifiP2p& w) { w.CreateGroup(); }, "createGroup()"},
        {"host", [](WifiP2p& w) { w.StartHost(); }, "startHost(28363)"},
        {"stop accepting", [](WifiP2p& w) { w.StopAcceptingNewConnetionsOnHost(); }, "stopAcceptingNewConnectionsOnHost()"},
        {"close", [](WifiP2p& w) { w.HostCloseConnection("192.168.49.2"); }, "hostCloseConnection(192.168.49.2)"},
        {"client", [](WifiP2p& w) { w.StartClient("192.168.49.1"); }, "startClient(192.168.49.1,28363)"},
        {"cancel connect", [](WifiP2p& w) { w.CancelConnect(); }, "cancelConnect()"},
        {"to all", [](WifiP2p& w) { w.SendMessageToAll("<m/>"); }, "sendMessageToAll(<m/>)"},
        {"to one", [](WifiP2p& w) { w.SendMessage("192.168.49.2", "<m/>"); }, "sendMessage([192.168.49.2],<m/>)"},
        {"to a list", [](WifiP2p& w) { w.SendMessage(std::vector<std::string>{"192.168.49.3", "192.168.49.2"}, "<m/>"); },
         "sendMessage([192.168.49.3,192.168.49.2],<m/>)"},
        {"pause", [](WifiP2p& w) { w.OnPauseStatusChanged(true); }, "onPause()"},
        {"resume", [](WifiP2p& w) { w.OnPauseStatusChanged(false); }, "onResume()"},
        {"restart", [](WifiP2p& w) { w.RestartWifi(); }, "restartWifi()"},
        {"leave", [](WifiP2p& w) { w.LeaveMatch(); }, "disconnect()"},
    };
    // SetUp has led to this single plugin call, so the cases below start from a known log.
    EXPECT_EQ(Calls(), std::vector<std::string>{"initialize(null)"});
    for (const Case& c : cases) {
        Do([&] { c.call(*wifi); });
        // Only the newest entry is compared; a bridge method may make other plugin calls before
        // the expected one.
        EXPECT_EQ(Calls().back(), c.expected) << c.name;
    }
}

TEST_F(WifiP2pBridge, TheGroupOwnerHostsUnderTheGroupOwnerAddressOnce) {
    // All six callbacks are handled in one frame in this order, so the device name is known before
    // the group forms and the host exists before its first peer connects.
    FromPlugin([](P::Callback& c) {
        c.onInitialized(P::WIFI_STATE_ENABLED, true);
        c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, "Tom's phone", "02:00:00:00:00:01", false);
        c.onGroupFormed(true, "192.168.49.1");
        c.onGroupFormed(true, "192.168.49.1");  // the owner hears of each member joining
        c.onThisDeviceChanged(P::DEVICE_STATUS_CONNECTED, "Tom's phone", "02:00:00:00:00:01", true);
        c.onPeerConnected("192.168.49.2");
    });
    Frame();
    // The address in the group becomes the player's id. The 02:00 address that came with the
    // device change is not used for it.
    EXPECT_EQ(wifi->myAddress(), "192.168.49.1");
    EXPECT_EQ(CallCount("startHost(28363)"), 1);
    EXPECT_EQ(game->gameType, GameController::GameType::Multiplayer);
    EXPECT_EQ(match->technology, MultiplayerMatch::Technology::Wifi);
    EXPECT_EQ(match->communicationRole, Role::Server);
    EXPECT_EQ(match->state, State::MatchSetup);
    ASSERT_NE(match->MyParticipant(), nullptr);
    EXPECT_EQ(match->MyParticipant()->id, "192.168.49.1");
    EXPECT_EQ(match->MyParticipant()->name, "Tom's phone");
    ASSERT_EQ(match->Participants().size(), 1u);
    EXPECT_EQ(match->Participants()[0].id, "192.168.49.2");
    EXPECT_EQ(match->Participants()[0].name, "192.168.49.2") << "the address stands as the name until the hello";
    // The whole list is compared, so the second group callback must not have put the lobby into
    // its waiting state again.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"HostSetWaitingForPlayers", "HostAddConnectedDevice:192.168.49.2"}));
}

TEST_F(WifiP2pBridge, AMemberJoinsItsHostUnderTheLocalAddressAndGreetsIt) {
    // Forming the group tells a member only where its host is. Its own address arrives with
    // onConnectedToHost, which is why the match setup is checked after the second round of
    // callbacks.
    FromPlugin([](P::Callback& c) {
        c.onInitialized(P::WIFI_STATE_ENABLED, true);
        c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, "Anna's phone", "02:00:00:00:00:02", false);
        c.onGroupFormed(false, "192.168.49.1");
    });
    Frame();
    EXPECT_EQ(Calls().back(), "startClient(192.168.49.1,28363)");
    EXPECT_EQ(match->communicationRole, Role::Client);
    FromPlugin([](P::Callback& c) {
        c.onConnectedToHost("192.168.49.1", "192.168.49.2");
        c.onThisDeviceChanged(P::DEVICE_STATUS_CONNECTED, "Anna's phone", "02:00:00:00:00:02", false);
    });
    Frame();
    EXPECT_EQ(wifi->myAddress(), "192.168.49.2") << "a device change after the group formed keeps the address";
    ASSERT_NE(match->MyParticipant(), nullptr);
    EXPECT_EQ(match->MyParticipant()->id, "192.168.49.2");
    EXPECT_EQ(match->state, State::MatchSetup);
    ASSERT_EQ(match->Participants().size(), 1u);
    EXPECT_EQ(match->Participants()[0].id, "192.168.49.1");
    // Only the front of the text is compared, up to the type field with the value 1; what follows
    // it is left open.
    EXPECT_TRUE(Sent("sendMessage([192.168.49.1],<m><_i>0</_i><_t>1</_t>")) << "the hello goes to the host: " << Join(Calls());
    EXPECT_EQ(CallCount("stopDiscovery()"), 1);
    // The member lists itself as "You" and its host by address, as no name has come from the host
    // yet.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"HideScanPanel:deferred", "ShowClientPanel",
                                                     "ClientAddConnectedDevice:You",
                                                     "ClientAddConnectedDevice:192.168.49.1"}));
}

// The host goes while the member waits in its lobby: the member leaves the group and its match, and
// the next group it forms makes it a client again.
TEST_F(WifiP2pBridge, AMemberWhoseHostLeavesTheLobbyCanJoinTheNextHost) {
    FromPlugin([](P::Callback& c) {
        c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, "Anna's phone", "02:00:00:00:00:02", false);
        c.onGroupFormed(false, "192.168.49.1");
        c.onConnectedToHost("192.168.49.1", "192.168.49.2");
    });
    Frame();
    ASSERT_EQ(match->state, State::MatchSetup);
    // Drops the calls made while joining, so that the count below covers the leaving alone.
    lobby.calls.clear();
    FromPlugin([](P::Callback& c) { c.onPeerDisconnected("192.168.49.1"); });
    // The first frame handles the callback, and the further ones give the leaving time to finish
    // before the state is read.
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(match->state, State::StandBy);
    EXPECT_EQ(match->MyParticipant(), nullptr);
    EXPECT_EQ(CallCount("disconnect()"), 1);
    EXPECT_EQ(lobby.Count("HideClientPanel:deferred"), 1);

    FromPlugin([](P::Callback& c) {
        // Both addresses differ from those of the first group, so the checks below cannot be met
        // by anything left over from it.
        c.onGroupFormed(false, "192.168.49.7");
        c.onConnectedToHost("192.168.49.7", "192.168.49.8");
    });
    Frame();
    EXPECT_EQ(CallCount("startClient(192.168.49.7,28363)"), 1) << "the former group is left";
    EXPECT_TRUE(Sent("sendMessage([192.168.49.7],<m><_i>0</_i><_t>1</_t>")) << Join(Calls());
    // The streamed text is evaluated only when the check fails, so the first element is read only
    // if there is one.
    EXPECT_TRUE(errors.Messages().empty()) << errors.Messages()[0];
    EXPECT_EQ(match->state, State::MatchSetup);
    ASSERT_NE(match->MyParticipant(), nullptr);
    EXPECT_EQ(match->MyParticipant()->id, "192.168.49.8");
}

TEST_F(WifiP2pBridge, TheThirdProblemOffersARestartOnceAndARestartStartsTheCountAgain) {
    FromPlugin([](P::Callback& c) {
        c.onFailure("discoverPeers", P::FAILURE_REASON_BUSY);
        c.onError("Wifi", "run", "socket closed");  // a connection ending is no problem
        c.onError("Wifi", "run", "connect ECONNREFUSED");
        c.onFailure("discoverPeers", P::FAILURE_REASON_BUSY);
        c.onError("WifiP2pHost", "accept", "thread-is-null");  // reported and counted while standing by
        c.onFailure("removeGroup", P::FAILURE_REASON_ERROR);    // an action the bridge does not know
    });
    Frame();
    EXPECT_EQ(lobby.Count("ShowProblemPanel"), 1);
    EXPECT_EQ(lobby.Count("HideScanPanel:deferred"), 2);
    // The other failures and errors of this round leave no report, whether or not they count as a
    // problem.
    ASSERT_EQ(errors.Messages(), std::vector<std::string>{"thread-is-null"});
    EXPECT_EQ(errors.reports[0].script, "WifiP2pHost") << "the plugin's own words";

    // The restart sets the count back to zero. The two failures that follow make it 2 and leave
    // the panel count at 1; the "write failed" error is the third and raises the panel count to 2.
    Do([&] { wifi->RestartWifi(); });
    FromPlugin([](P::Callback& c) {
        c.onFailure("connect", P::FAILURE_REASON_BUSY);
        c.onFailure("createGroup", P::FAILURE_REASON_P2P_UNSUPPORTED);
    });
    Frame();
    EXPECT_EQ(lobby.Count("ShowProblemPanel"), 1) << "two problems since the restart";
    FromPlugin([](P::Callback& c) { c.onError("WifiP2p", "send", "write failed"); });
    Frame();
    EXPECT_EQ(lobby.Count("ShowProblemPanel"), 2);
}

// A peer that sends broken frames has its link closed by the plugin; restarting Wi-Fi would not help.
TEST_F(WifiP2pBridge, APeersBadInputIsReportedButIsNoWifiProblem) {
    const std::string script(P::PEER_FAULT_SCRIPT);
    // Five callbacks arrive, but only the two busy failures count. Were the three peer faults
    // counted as well, the panel would already show after this frame. The single error sent
    // further down then brings the count from 2 to 3.
    FromPlugin([&](P::Callback& c) {
        c.onError(script, "receive", "frame-too-long;\r\npeer-192.168.49.2");
        c.onError(script, "receive", "frame-not-utf8;\r\npeer-192.168.49.2");
        c.onError(script, "receive", "hello-missing;\r\npeer-unknown");
        c.onFailure("discoverPeers", P::FAILURE_REASON_BUSY);
        c.onFailure("discoverPeers", P::FAILURE_REASON_BUSY);
    });
    Frame();
    EXPECT_EQ(lobby.Count("ShowProblemPanel"), 0);
    ASSERT_EQ(errors.reports.size(), 3u);
    // Script and message reach the report unchanged, line break included.
    EXPECT_EQ(errors.reports[2].message, "hello-missing;\r\npeer-unknown");
    EXPECT_EQ(errors.reports[2].script, script);
    FromPlugin([](P::Callback& c) { c.onError("LanWifiP2p", "discoverPeers", "search-socket-failed"); });
    Frame();
    EXPECT_EQ(lobby.Count("ShowProblemPanel"), 1) << "the plugin's own failure is the third problem";
}

TEST_F(WifiP2pBridge, WifiSwitchedOffClosesTheLobbyExceptDuringARestart) {
    // Tells the bridge that the lobby is open for the whole test, as the recorder never changes
    // this value itself.
    lobby.panelShown = true;
    Do([&] { wifi->RestartWifi(); });
    // Each call gives the new state first and the former one second; together they are a full
    // switch off and on again.
    FromPlugin([](P::Callback& c) {
        c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED);
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING);
        c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED);
        c.onWifiStateChanged(P::WIFI_STATE_ENABLED, P::WIFI_STATE_ENABLING);
    });
    Frame();
    EXPECT_TRUE(wifi->isInitialized()) << "a restart keeps the lobby open";
    // The switch leaves just these two lobby calls, and none of them closes a panel.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"ShowInfoPanel:Wi-Fi is enabling...", "HideInfoPanel"}));

    // Wi-Fi was off at start: the bridge asks for it, then the user switches it off again.
    FromPlugin([](P::Callback& c) { c.onInitialized(P::WIFI_STATE_DISABLED, true); });
    Frame();
    EXPECT_EQ(Calls().back(), "enableWifi()");
    FromPlugin([](P::Callback& c) {
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLED);  // still waiting for it: kept
    });
    Frame();
    EXPECT_TRUE(wifi->isInitialized());
    // The same DISABLED state that was ignored a moment ago now counts, because the change from
    // ENABLED has ended the wait. The bridge releases the plugin, and clear() is its last call.
    FromPlugin([](P::Callback& c) {
        c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED);  // ends the wait
        c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING);
    });
    Frame();
    EXPECT_FALSE(wifi->isInitialized());
    EXPECT_EQ(Calls().back(), "clear()");
}

TEST_F(WifiP2pBridge, ASendWithoutAPluginEndsTheMatch) {
    FromPlugin([](P::Callback& c) {
        c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, "Tom", "02:00:00:00:00:01", false);
        c.onGroupFormed(true, "192.168.49.1");
    });
    Frame();
    ASSERT_EQ(match->state, State::MatchSetup);
    // ClearAll takes the plugin away while the match is still in its setup. The send then finds
    // nothing to send with, reports that and makes the match end.
    Do([&] {
        wifi->ClearAll();
        wifi->SendMessage("192.168.49.2", "<m/>");
    });
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{"wifi-is-null"});
    // The match is back in standby after two frames, so the state is not checked right after the
    // failed send.
    Frame();
    Frame();
    EXPECT_EQ(match->state, State::StandBy);
    EXPECT_EQ(match->MyParticipant(), nullptr);
}

// With one device found, 0 is the only valid index. A lookup outside the list returns an empty
// optional and leaves one report.
TEST_F(WifiP2pBridge, FoundDeviceLookupsOutsideTheListAreReported) {
    FromPlugin([](P::Callback& c) { c.onDeviceFound("02:00:00:00:00:05", "Ben"); });
    Frame();
    Do([&] {
        EXPECT_EQ(wifi->GetFoundDeviceAddress(0), "02:00:00:00:00:05");
        EXPECT_EQ(wifi->GetFoundDeviceAddress(1), std::nullopt);
        EXPECT_EQ(wifi->GetFoundDeviceAddress(-1), std::nullopt);
    });
    // The reports stand in the order of the lookups. In the first, the hyphen joins a name to its
    // value, so it reads as a count of 1 and an index of 1; the negative index gets a message of
    // its own.
    EXPECT_EQ(errors.Messages(),
              (std::vector<std::string>{"count-lesser-than-index;\r\nfoundDevicesCount-1;index-1", "index-null"}));
}

}  // namespace
}  // namespace gsd::test
