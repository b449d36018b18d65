/*
 * Drives the Bluetooth bridge from both ends with no real adapter. Downward calls reach a fake
 * plugin, which writes them as text into a shared log; upward calls are made on the plugin's
 * callback from a second thread and show in the match, the lobby recorder and the error recorder
 * once a frame has run. A test therefore acts inside Do, answers with FromPlugin, steps with Frame
 * and only then checks the results. The log is shared between threads and read under its mutex.
 * Several tests run a table of cases on one bridge, so what one case leaves behind matters to the
 * next.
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
#include "shell/Prefs.h"
#include "tests/multiplayer/FakeBluetooth.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"
#include "transport/bluetooth/Bluetooth.h"
#include "transport/bluetooth/BluetoothLobby.h"

namespace gsd::test {
namespace {

using P = BluetoothPlugin;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

// The path comes from a macro that the build has to define as a string; without it this does not
// compile.
const std::filesystem::path kSceneDir = GSD_SCENE_DIR;
// A plain character pointer, so joining it to a literal with + needs a std::string on one side, as
// the expected calls below do. Being a constant at namespace scope, it can be used in lambdas
// without a capture.
constexpr const char* ANNA = "00:1B:DC:00:00:02";

// The lobby's side, written down in call order with the thread each call came on.
class RecordingLobby : public BluetoothLobby {
public:
    // Entry i here belongs to entry i of threads, as Note appends to both. Tests that clear only
    // this list between steps end that pairing, so compare threads before such a clear.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    // Set by the tests to say what is on screen. The recorded Show calls do not change it, so a
    // test that needs the lobby open must set it itself.
    bool panelShown = false;
    bool hostPanelShown = false;

    void Show() override { Note("Show"); }
    // The argument becomes part of the text, so a deferred call, an immediate one and the overload
    // without arguments can be told apart: "Show:deferred", "Show:now" and "Show".
    void Show(bool deferred) override { Note(std::string("Show:") + (deferred ? "deferred" : "now")); }
    bool IsPanelShown() const override { return panelShown; }
    bool isHostPanelActive() const override { return hostPanelShown; }
    void ShowHostPanel() override { Note("ShowHostPanel"); }
    void ShowHostDiscoverableInfo() override { Note("ShowHostDiscoverableInfo"); }
    void HideHostDiscoverableInfo() override { Note("HideHostDiscoverableInfo"); }
    void ShowDiscoverablePanel(bool deferred) override {
        Note(std::string("ShowDiscoverablePanel:") + (deferred ? "deferred" : "now"));
    }
    void HideClientPanel(bool deferred) override { Note(std::string("HideClientPanel:") + (deferred ? "deferred" : "now")); }
    void ClientAddConnectedDevice(const std::string& name) override { Note("ClientAddConnectedDevice:" + name); }
    void SetDiscoveryTitle(const std::string& text) override { Note("SetDiscoveryTitle:" + text); }
    void EnableScanButton() override { Note("EnableScanButton"); }
    // The index is recorded with the name because it is what an address lookup takes later; a
    // wrong index would connect the player to another device.
    void AddFoundDevice(const std::string& name, int index) override {
        Note("AddFoundDevice:" + name + ":" + std::to_string(index));
    }
    void AddPairedDevice(const std::string& name, int index) override {
        Note("AddPairedDevice:" + name + ":" + std::to_string(index));
    }
    void HostAddConnectedDevice(const std::string& name) override { Note("HostAddConnectedDevice:" + name); }
    void HostRemoveConnectedDevice(const std::string& name) override { Note("HostRemoveConnectedDevice:" + name); }
    void HideScanPanel(bool deferred) override { Note(std::string("HideScanPanel:") + (deferred ? "deferred" : "now")); }
    void ShowClientPanel() override { Note("ShowClientPanel"); }
    void OnDeviceConnectFailed() override { Note("OnDeviceConnectFailed"); }

    // Compares whole entries, so Count("Show") does not include "Show:deferred".
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

private:
    // Takes no lock. FromPlugin joins its thread before the test goes on, so even a call made on
    // that thread would be written before the lists are read.
    void Note(std::string call) {
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
};

// One device: the bridge with its plugin made by class name, the match it drives, the delivery
// layer and a recording lobby. The plugin is initialised unless a test says otherwise.
class BluetoothBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory holds its own copy of the shared pointer, so a plugin made later, after
        // ClearAll and Initialize, writes to the same log the test reads.
        registry.Register(std::string(P::CLASS_NAME), [log = log] { return std::make_unique<FakeBluetooth>(log); });
        scene.Log().SetEcho(false);
        scene.RegisterInstance<ErrorReporter>(&errors);
        scene.RegisterInstance<MatchLobbyFor<MultiplayerMatch::Technology::Bluetooth>>(&lobby);
        // Stays in force to the end of SetUp, covering the scene file, the components and
        // Initialize.
        Scene::Activation active(scene);
        UiTree& ui = scene.GetUi();
        // Must come before Multiplayer is added, which needs the MultiplayerUI element. A failure
        // here ends SetUp, and the test body is then not run with null pointers.
        ASSERT_TRUE(LoadSceneFile(ui, kSceneDir / "multiplayer.xml"));
        game = &scene.AddComponent<GameController>();
        communication = &scene.AddComponent<MultiplayerCommunication>();
        match = &scene.AddComponent<Multiplayer>(ui.Require("MultiplayerUI"), ui);
        bluetooth = &scene.AddComponent<Bluetooth>(registry);
        // One step with no time passing, so that the components have had their first frame before
        // the plugin is initialised.
        scene.Step(0.0f);
        bluetooth->Initialize();
    }

    // Calls back as the plugin would: on a thread of its own, waited for here.
    template <class Calls>
    void FromPlugin(Calls calls) {
        // The pointer is copied under the lock and keeps the callback alive during the calls. The
        // lock is released before the thread starts: were it held through join, a callback that
        // needed the same mutex would wait forever.
        std::shared_ptr<P::Callback> callback;
        {
            std::lock_guard lock(log->mutex);
            callback = log->callback;
        }
        // Leaves only this helper, not the calling test, which carries on with the failure
        // recorded.
        ASSERT_NE(callback, nullptr);
        // Capturing by reference works because join comes before calls and callback go out of
        // scope.
        std::thread plugin([&] { calls(*callback); });
        plugin.join();
    }
    // Callbacks from the plugin take effect here, not when FromPlugin returns.
    void Frame() { scene.Step(0.1f); }
    template <class Code>
    void Do(Code code) {
        // Makes the scene active for as long as the code runs, as SetUp does for its own work.
        // Calls made straight on the bridge or the match belong in here.
        Scene::Activation active(scene);
        code();
    }
    std::vector<std::string> Calls() {
        // Returns a copy, so the caller can go through it after the lock is gone.
        std::lock_guard lock(log->mutex);
        return log->calls;
    }
    int CallCount(const std::string& call) {
        // Counts over the whole log, which is not emptied between steps. A test that repeats an
        // action compares the count before and after.
        const auto calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    bool Sent(const std::string& prefix) {
        // Matches the start only, for messages whose tail the test does not fix.
        for (const auto& call : Calls())
            if (call.starts_with(prefix)) return true;
        return false;
    }
    // Hosting, with Anna connected.
    void HostingAnna() {
        Do([&] { bluetooth->StartHost(); });
        FromPlugin([](P::Callback& c) { c.onDeviceConnected(ANNA, "Anna"); });
        // Until this frame the connection is merely waiting; the match has no participant Anna
        // before it.
        Frame();
    }
    // Joined Anna's game.
    void JoinedAnna() {
        Do([&] { bluetooth->StartClient(ANNA); });
        FromPlugin([](P::Callback& c) { c.onConnectedToHost(ANNA, "Anna"); });
        Frame();
    }

    // Held by the fixture as well as by the factory, so the calls can still be read after the
    // bridge has dropped its plugin.
    std::shared_ptr<FakeBluetooth::Log> log = std::make_shared<FakeBluetooth::Log>();
    PluginRegistry registry;
    Scene scene;
    RecordingErrors errors;
    RecordingLobby lobby;
    // This and the three pointers below refer to components added to the scene, and are null until
    // SetUp has run.
    GameController* game = nullptr;
    MultiplayerCommunication* communication = nullptr;
    Multiplayer* match = nullptr;
    Bluetooth* bluetooth = nullptr;
};

TEST_F(BluetoothBridge, InitializeMirrorsTheAdapterAndReportsWhatIsMissing) {
    struct Case {
        const char* name;
        bool available;
        int state;
        int scanMode;
        std::vector<std::string> reports;
        bool enabled, connectable, discoverable;
    };
    // A state or scan mode of -1 plays the missing adapter. Each of the two is reported by itself,
    // so the fourth case expects two messages. In the last case the good state and scan mode must
    // have no effect, since availability is asked first.
    const std::vector<Case> cases = {
        {"on and visible", true, P::STATE_ON, P::SCAN_MODE_CONNECTABLE_DISCOVERABLE, {}, true, true, true},
        {"on, connectable", true, P::STATE_ON, P::SCAN_MODE_CONNECTABLE, {}, true, true, false},
        {"off", true, P::STATE_OFF, P::SCAN_MODE_NONE, {}, false, false, false},
        {"adapter gone", true, -1, -1, {"getState-adapter-null", "getScanMode-adapter-null"}, false, false, false},
        {"no Bluetooth", false, P::STATE_ON, P::SCAN_MODE_CONNECTABLE, {"bluetooth-not-available"}, false, false, false},
    };
    for (const Case& c : cases) {
        {
            // The answers have to be in place before Initialize asks for them. Emptying the calls
            // makes the log hold this case alone.
            std::lock_guard lock(log->mutex);
            log->available = c.available;
            log->state = c.state;
            log->scanMode = c.scanMode;
            log->calls.clear();
        }
        errors.reports.clear();
        // ClearAll first, so that Initialize starts over and reads the new answers.
        Do([&] {
            bluetooth->ClearAll();
            bluetooth->Initialize();
        });
        // Initialised means that the attempt was made, not that Bluetooth can be used: it holds
        // for the case without Bluetooth too.
        EXPECT_TRUE(bluetooth->isInitialized()) << c.name;
        EXPECT_EQ(bluetooth->isAvailable(), c.available) << c.name;
        EXPECT_EQ(errors.Messages(), c.reports) << c.name;
        if (!c.available) {
            EXPECT_EQ(Calls().back(), "isAvailable()") << "nothing more is asked";
            continue;
        }
        EXPECT_EQ(bluetooth->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(bluetooth->isConnectable(), c.connectable) << c.name;
        EXPECT_EQ(bluetooth->isDiscoverable(), c.discoverable) << c.name;
        EXPECT_EQ(bluetooth->myAddress(), "00:1B:DC:00:00:01");
        EXPECT_EQ(bluetooth->myName(), "Tom");
    }
    // The log now holds the last case: entry 0 is the clear() from ClearAll, entry 1 the
    // initialize call and the last one isAvailable().
    EXPECT_EQ(Calls()[1], "initialize(null,VarnelGame,a9bc6b9f-687d-497e-b431-4cdda53c977a)");
}

TEST_F(BluetoothBridge, WithoutAPluginBluetoothIsNotAvailable) {
    // Unregistering alone does not touch the plugin made in SetUp. ClearAll drops that one, and
    // Initialize then finds nothing registered under the name.
    registry.Unregister(P::CLASS_NAME);
    Do([&] {
        bluetooth->ClearAll();
        bluetooth->Initialize();
    });
    EXPECT_TRUE(bluetooth->isInitialized());
    EXPECT_FALSE(bluetooth->isAvailable());
    // Asserted, not just expected, because the next line reads the first report.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_TRUE(errors.reports[0].message.starts_with("bluetooth-not-available;\r\nno plugin is registered"))
        << errors.reports[0].message;
    // With no plugin these calls do nothing and report nothing, and the permission question is
    // answered with false. The count of reports staying at 1 proves it.
    Do([&] {
        bluetooth->DiscoverDevices();
        bluetooth->StartClient(ANNA);
        bluetooth->RequestEnable();
        EXPECT_FALSE(bluetooth->DoNeedLocationPermission());
    });
    EXPECT_EQ(errors.reports.size(), 1u) << "asking nothing of a missing plugin is no new fault";
}

TEST_F(BluetoothBridge, CallsThePluginByItsMethods) {
    struct Case {
        const char* name;
        std::function<void(Bluetooth&)> call;
        std::string expected;
    };
    // The order matters, as all cases share one bridge. LeaveMatch takes no role: after StartHost
    // it must give cancelHost(), after StartClient cancelClient(). The 120 in the visibility
    // request is added by the bridge, for the caller passes no number. ClearAll stands last
    // because it leaves the bridge uninitialised.
    const std::vector<Case> cases = {
        {"enable", [](Bluetooth& b) { b.RequestEnable(); }, "requestEnable()"},
        {"visible", [](Bluetooth& b) { b.RequestDiscoverable(); }, "requestDiscoverable(120)"},
        {"paired", [](Bluetooth& b) { b.QueryPairedDevices(); }, "queryPairedDevices()"},
        {"discover", [](Bluetooth& b) { b.DiscoverDevices(); }, "discoverDevices()"},
        {"cancel discovery", [](Bluetooth& b) { b.CancelDiscovery(); }, "cancelDiscovery()"},
        {"host", [](Bluetooth& b) { b.StartHost(); }, "startHost()"},
        {"stop accepting", [](Bluetooth& b) { b.StopAcceptingNewConnetionsOnHost(); },
         "stopAcceptingNewConnectionsOnHost()"},
        {"close", [](Bluetooth& b) { b.HostCloseConnection(ANNA); }, std::string("hostCloseConnection(") + ANNA + ")"},
        {"leave as host", [](Bluetooth& b) { b.LeaveMatch(); }, "cancelHost()"},
        {"cancel host", [](Bluetooth& b) { b.CancelHost(); }, "cancelHost()"},
        {"client", [](Bluetooth& b) { b.StartClient(ANNA); }, std::string("startClient(") + ANNA + ")"},
        {"leave as client", [](Bluetooth& b) { b.LeaveMatch(); }, "cancelClient()"},
        {"cancel client", [](Bluetooth& b) { b.CancelClient(); }, "cancelClient()"},
        {"to all", [](Bluetooth& b) { b.SendMessageToAll("<m/>"); }, "sendMessageToAll(<m/>)"},
        {"to one", [](Bluetooth& b) { b.SendMessage(ANNA, "<m/>"); }, std::string("sendMessage([") + ANNA + "],<m/>)"},
        {"to a list", [](Bluetooth& b) { b.SendMessage(std::vector<std::string>{"B", "A"}, "<m/>"); },
         "sendMessage([B,A],<m/>)"},
        {"permission?", [](Bluetooth& b) { b.DoNeedLocationPermission(); }, "doNeedLocationPermission()"},
        {"permission", [](Bluetooth& b) { b.RequestLocationPermission(); }, "requestLocationPermission()"},
        {"clear", [](Bluetooth& b) { b.ClearAll(); }, "clear()"},
    };
    for (const Case& c : cases) {
        Do([&] { c.call(*bluetooth); });
        // Looks at the last call only, so a method may ask the plugin other things before it.
        EXPECT_EQ(Calls().back(), c.expected) << c.name;
    }
    EXPECT_FALSE(bluetooth->isInitialized());
}

TEST_F(BluetoothBridge, DeviceListsSkipKnownAddressesAndCallbacksRunOnTheFrameInArrivalOrder) {
    Do([&] {
        bluetooth->QueryPairedDevices();
        bluetooth->DiscoverDevices();
    });
    // All eight callbacks arrive before any frame, so both the order and the skipping of
    // duplicates are tested on one waiting batch.
    FromPlugin([](P::Callback& c) {
        c.onQueryPairedDevice("A", "Anna");
        c.onQueryPairedDevice("A", "Anna again");
        c.onDiscoveryStarted();
        c.onDeviceFound("B", "Ben");
        c.onDeviceFound("A", "Anna");  // paired and found: the lists are independent
        c.onDeviceFound("B", "Ben again");
        c.onDeviceFound("b", "Ben in lower case");  // addresses compare exactly
        c.onDiscoveryFinished();
    });
    EXPECT_EQ(bluetooth->foundDevicesCount(), 0) << "nothing is handled on the plugin's thread";
    EXPECT_TRUE(lobby.calls.empty());
    Frame();
    // The second "A" and the second "B" are dropped and the first name stays. "b" counts as new
    // and gets index 2. Three devices were found, so the title is "Search finished" and not "No
    // device found".
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"AddPairedDevice:Anna:0", "SetDiscoveryTitle:Searching...",
                                                     "AddFoundDevice:Ben:0", "AddFoundDevice:Anna:1",
                                                     "AddFoundDevice:Ben in lower case:2",
                                                     "SetDiscoveryTitle:Search finished", "EnableScanButton"}));
    for (const std::thread::id thread : lobby.threads) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(bluetooth->pairedDevicesCount(), 1);
    EXPECT_EQ(bluetooth->foundDevicesCount(), 3);
    EXPECT_FALSE(bluetooth->isDiscovering());
    Do([&] {
        EXPECT_EQ(bluetooth->GetPairedDeviceAddress(0), "A");
        EXPECT_EQ(bluetooth->GetFoundDeviceAddress(1), "A");
    });

    // A new search starts its list afresh and, finding nobody, says so; one the game did not start
    // changes no screen.
    lobby.calls.clear();
    Do([&] { bluetooth->DiscoverDevices(); });
    // The first finish answers the game's own DiscoverDevices and finds an empty list. The start
    // after it still sets the searching title, but its finish neither changes the title nor
    // enables the button, because the request has been used up.
    FromPlugin([](P::Callback& c) {
        c.onDiscoveryFinished();
        c.onDiscoveryStarted();
        c.onDiscoveryFinished();
    });
    Frame();
    EXPECT_EQ(bluetooth->foundDevicesCount(), 0);
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"SetDiscoveryTitle:No device found", "EnableScanButton",
                                                     "SetDiscoveryTitle:Searching..."}));
    EXPECT_EQ(bluetooth->pairedDevicesCount(), 1) << "only QueryPairedDevices empties the paired list";
}

// The request is remembered until Bluetooth comes on, and is then spent.
TEST_F(BluetoothBridge, TheLobbyOpensWhenBluetoothComesOnAfterTheGamesRequestOnly) {
    FromPlugin([](P::Callback& c) { c.onStateChanged(P::STATE_ON, P::STATE_TURNING_ON); });
    Frame();
    EXPECT_EQ(lobby.Count("Show:deferred"), 0) << "nobody asked";
    Do([&] { bluetooth->RequestEnable(); });
    // Turning on keeps the request waiting, the first STATE_ON opens the lobby, and the repeated
    // STATE_ON finds no request left. The count is therefore 1, not 2.
    FromPlugin([](P::Callback& c) {
        c.onStateChanged(P::STATE_TURNING_ON, P::STATE_OFF);
        c.onStateChanged(P::STATE_ON, P::STATE_TURNING_ON);
        c.onStateChanged(P::STATE_ON, P::STATE_ON);
    });
    Frame();
    EXPECT_EQ(lobby.Count("Show:deferred"), 1);
    EXPECT_TRUE(bluetooth->isEnabled());

    // Switched off before it came on: the request is void.
    Do([&] { bluetooth->RequestEnable(); });
    // Turning off cancels the waiting request, so the STATE_ON that follows opens nothing and the
    // count stays at 1.
    FromPlugin([](P::Callback& c) {
        c.onStateChanged(P::STATE_TURNING_OFF, P::STATE_ON);
        c.onStateChanged(P::STATE_ON, P::STATE_TURNING_ON);
    });
    Frame();
    EXPECT_EQ(lobby.Count("Show:deferred"), 1);
    EXPECT_TRUE(bluetooth->isInitialized()) << "neither the lobby nor a match was on screen";
}

TEST_F(BluetoothBridge, BluetoothSwitchedOffEndsTheLobbyOrTheMatch) {
    struct Case {
        const char* name;
        bool lobbyShown;
        bool playing;
        bool cleared;
    };
    // The cases run on one bridge. With neither lobby nor match on screen, switching off leaves
    // the bridge initialised; with either of them it is cleared.
    for (const Case& c : {Case{"menu", false, false, false}, Case{"lobby", true, false, true},
                          Case{"match", false, true, true}}) {
        Do([&] {
            // The lobby case clears the bridge, so the match case has to initialise it again
            // before it can host.
            if (!bluetooth->isInitialized()) bluetooth->Initialize();
        });
        lobby.panelShown = c.lobbyShown;
        if (c.playing) {
            HostingAnna();
            // Set by hand, since hosting with one client only gets as far as MatchSetup.
            match->state = State::Connected;
        }
        FromPlugin([](P::Callback& cb) { cb.onStateChanged(P::STATE_TURNING_OFF, P::STATE_ON); });
        Frame();
        // The last state reported is still readable after the bridge has been cleared.
        EXPECT_EQ(bluetooth->state(), P::STATE_TURNING_OFF) << c.name;
        EXPECT_EQ(!bluetooth->isInitialized(), c.cleared) << c.name;
        // Leaving a match is not finished in the frame that handles the callback, so a few more
        // are allowed.
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(match->state, State::StandBy) << c.name << ": the match is left";
    }
}

TEST_F(BluetoothBridge, TheAnswerToTheVisibilityRequestDrivesTheHostScreen) {
    struct Case {
        const char* name;
        bool requested;
        bool hostShown;
        int scanMode;
        std::vector<std::string> lobbyCalls;
        int hostsStarted;
    };
    // Becoming visible acts only as the answer to a request. From the menu it opens the host
    // screen and starts one host; with that screen already up it just hides the hint. Losing
    // visibility while hosting needs no request, and 21 and 20 lead to different panels. The last
    // case, 23 without a request, shows that earlier requests have been used up.
    const std::vector<Case> cases = {
        {"accepted from the menu", true, false, 23, {"ShowHostPanel", "HideHostDiscoverableInfo"}, 1},
        {"accepted while hosting", true, true, 23, {"HideHostDiscoverableInfo"}, 0},
        {"visible without asking", false, false, 23, {}, 0},
        {"declined from the menu", true, false, 21, {}, 0},
        {"visibility over, hosting", false, true, 21, {"ShowHostDiscoverableInfo"}, 0},
        {"invisible, hosting", false, true, 20, {"ShowDiscoverablePanel:deferred"}, 0},
        {"visible again, hosting", false, true, 23, {}, 0},
    };
    for (const Case& c : cases) {
        lobby.calls.clear();
        lobby.hostPanelShown = c.hostShown;
        // The log runs on through all cases, so the hosts started are counted as a difference.
        const int hosts = CallCount("startHost()");
        if (c.requested) Do([&] { bluetooth->RequestDiscoverable(); });
        FromPlugin([&](P::Callback& cb) { cb.onScanModeChanged(c.scanMode, P::SCAN_MODE_CONNECTABLE); });
        Frame();
        EXPECT_EQ(lobby.calls, c.lobbyCalls) << c.name;
        EXPECT_EQ(CallCount("startHost()") - hosts, c.hostsStarted) << c.name;
        EXPECT_EQ(bluetooth->scanMode(), c.scanMode) << c.name;
        // Ends the match an accepted request may have set up, so that the next case starts without
        // one.
        Do([&] { match->Clear(); });
        Frame();
    }
}

TEST_F(BluetoothBridge, TheHostTakesTheStoredVariantAndListsEachClientByName) {
    // Stored before hosting starts, because the host picks its variant up from there.
    Do([&] { Prefs::Save(Bluetooth::PREF_LAST_GAME_VARIANT, 3); });
    HostingAnna();
    EXPECT_EQ(game->gameType, GameController::GameType::Multiplayer);
    EXPECT_EQ(match->technology, MultiplayerMatch::Technology::Bluetooth);
    EXPECT_EQ(match->communicationRole, Role::Server);
    EXPECT_EQ(match->state, State::MatchSetup);
    EXPECT_EQ(game->GameVariant(), 3);
    ASSERT_NE(match->MyParticipant(), nullptr);
    // The host takes part under its own adapter address, the one the fake gives as myAddress.
    EXPECT_EQ(match->MyParticipant()->id, "00:1B:DC:00:00:01");
    ASSERT_EQ(match->Participants().size(), 1u);
    EXPECT_EQ(match->Participants()[0].id, ANNA);
    EXPECT_EQ(match->Participants()[0].name, "Anna");
    EXPECT_EQ(lobby.calls, std::vector<std::string>{"HostAddConnectedDevice:Anna"});

    lobby.calls.clear();
    // The callback carries only the address. The name in the lobby's removal call therefore has to
    // come from what was kept when Anna connected.
    FromPlugin([](P::Callback& c) { c.onDeviceDisconnected(ANNA); });
    Frame();
    EXPECT_EQ(CallCount(std::string("hostCloseConnection(") + ANNA + ")"), 1);
    EXPECT_EQ(match->ConnectedParticipantsCount(), 0);
    EXPECT_EQ(lobby.calls, std::vector<std::string>{"HostRemoveConnectedDevice:Anna"});
}

TEST_F(BluetoothBridge, AClientJoinsItsHostGreetsItAndLeavesWhenItGoes) {
    JoinedAnna();
    EXPECT_EQ(match->communicationRole, Role::Client);
    EXPECT_EQ(match->technology, MultiplayerMatch::Technology::Bluetooth);
    EXPECT_EQ(match->state, State::MatchSetup);
    ASSERT_EQ(match->Participants().size(), 1u);
    EXPECT_EQ(match->Participants()[0].name, "Anna");
    // The greeting goes to the host's address alone. Only the beginning of the message is
    // compared, and all calls are printed if it is not found.
    EXPECT_TRUE(Sent(std::string("sendMessage([") + ANNA + "],<m><_i>0</_i><_t>1</_t>")) << Join(Calls());
    // The scan panel is hidden before the client panel opens, and the names follow once it is
    // there. The player is listed as "You", not by the adapter's name.
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"HideScanPanel:deferred", "ShowClientPanel",
                                                     "ClientAddConnectedDevice:You", "ClientAddConnectedDevice:Anna"}));
    lobby.calls.clear();
    FromPlugin([](P::Callback& c) { c.onDeviceDisconnected(ANNA); });
    Frame();
    EXPECT_EQ(CallCount(std::string("hostCloseConnection(") + ANNA + ")"), 0) << "only a host closes";
    EXPECT_EQ(lobby.Count("HideClientPanel:deferred"), 1);
}

// The match from hosting Anna is still there when a connection to Ben comes in. The bridge must
// neither greet him, touch the lobby nor add him to that match.
TEST_F(BluetoothBridge, AConnectionToAHostWithAMatchLeftOverDoesNothingMore) {
    HostingAnna();
    lobby.calls.clear();
    FromPlugin([](P::Callback& c) { c.onConnectedToHost("00:1B:DC:00:00:09", "Ben"); });
    Frame();
    EXPECT_FALSE(Sent("sendMessage([00:1B:DC:00:00:09]")) << "no hello";
    EXPECT_TRUE(lobby.calls.empty());
    EXPECT_EQ(match->GetParticipant("00:1B:DC:00:00:09"), nullptr);
}

TEST_F(BluetoothBridge, ThePluginsErrorsAreFilteredInOrder) {
    struct Case {
        std::string message;
        bool reported;
    };
    // The texts are searched for parts, so the long socket message is dropped for containing
    // "socket closed" or a similar piece, while "Closed" with a capital gets through.
    const std::vector<Case> cases = {
        {"socket closed", false},
        {"bt socket closed, read failed, socket might closed or timeout, read ret: -1", false},
        {"Broken pipe", false},
        {"connect timed out", false},
        {"connection-null-or-not-alive", false},
        {"failed to connect to the host", false},
        {"Unable to start Service Discovery", false},
        {"Service discovery failed", false},
        {"Software caused connection abort", false},
        {"Closed", true},  // the substrings are case-sensitive
        {"thread-is-null", true},  // while standing by
        {"no such method", true},
    };
    for (const Case& c : cases) {
        errors.reports.clear();
        FromPlugin([&](P::Callback& cb) { cb.onError("BluetoothService", "run", c.message); });
        Frame();
        EXPECT_EQ(errors.reports.size(), c.reported ? 1u : 0u) << c.message;
        if (c.reported) {
            EXPECT_EQ(errors.reports[0].script, "BluetoothService") << "the plugin's own words";
        }
    }
    // The same "thread-is-null" that was reported while standing by is now, with a match in
    // progress, not reported but taken as a reason to leave it.
    JoinedAnna();
    errors.reports.clear();
    FromPlugin([](P::Callback& c) { c.onError("BluetoothClient", "run", "thread-is-null"); });
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(CallCount("cancelClient()"), 1) << "the match is left";
}

TEST_F(BluetoothBridge, AddressLookupsOutsideTheListsAreReported) {
    // Found devices are taken into the list even though no search was requested here. That gives
    // three found, with indexes 0 to 2, and one paired, with index 0.
    FromPlugin([](P::Callback& c) {
        for (const char* address : {"A", "B", "C"}) c.onDeviceFound(address, address);
        c.onQueryPairedDevice("P", "Pat");
    });
    Frame();
    Do([&] {
        // Index 5 and index 3 both fail against a count of 3, as 3 is already one past the end. A
        // negative index has its own message, and index 2 is the last valid one.
        EXPECT_EQ(bluetooth->GetFoundDeviceAddress(5), std::nullopt);
        EXPECT_EQ(bluetooth->GetFoundDeviceAddress(3), std::nullopt);
        EXPECT_EQ(bluetooth->GetFoundDeviceAddress(-1), std::nullopt);
        EXPECT_EQ(bluetooth->GetPairedDeviceAddress(1), std::nullopt);
        EXPECT_EQ(bluetooth->GetFoundDeviceAddress(2), "C");
    });
    // Four reports for four failed lookups, in call order; the successful lookup adds none.
    EXPECT_EQ(errors.Messages(), (std::vector<std::string>{"count-lesser-than-index;\r\nfoundDevicesCount-3;index-5",
                                                           "count-lesser-than-index;\r\nfoundDevicesCount-3;index-3",
                                                           "index-null",
                                                           "count-lesser-than-index;\r\npairedDevicesCount-1;index-1"}));
    EXPECT_EQ(errors.reports[3].method, "GetPairedDeviceAddress");
}

TEST_F(BluetoothBridge, ASendWithoutAPluginEndsTheMatch) {
    HostingAnna();
    ASSERT_EQ(match->state, State::MatchSetup);
    Do([&] {
        // Takes the plugin away but leaves the match standing, so the send that follows has a
        // match to end.
        bluetooth->ClearAll();
        bluetooth->SendMessageToAll("<m/>");
    });
    // Unlike searching or connecting without a plugin, which stay silent, a failed send is
    // reported.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].method, "SendMessageToAll");
    EXPECT_EQ(errors.reports[0].message, "bluetooth-is-null");
    // The match is not left inside the send itself; two frames are enough for it to be back in
    // StandBy with its own participant gone.
    Frame();
    Frame();
    EXPECT_EQ(match->state, State::StandBy);
    EXPECT_EQ(match->MyParticipant(), nullptr);
}

}  // namespace
}  // namespace gsd::test
