/*
 * Runs the BlueZ Bluetooth plugin against a private bus with a mock bluetoothd, so no radio or
 * real daemon is needed. A test starts one or more plugins through Start, drives the mock or the
 * plugin, and waits on Calls, which records the callbacks. For links the test plays bluetoothd's
 * part: it creates a socket pair and hands the ends to the plugins over the bus. Because callbacks
 * come from other threads, a test first waits for the last event it expects and then compares
 * counts or whole lists. The final test covers systems where Bluetooth cannot be used.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/plugins/BluezMockBus.h"
#include "platform/net/FrameWriter.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/bluetooth/BluezBluetooth.h"

namespace gsd {
namespace {

using P = BluetoothPlugin;
using testing::BluezMockBus;
using std::chrono::milliseconds;

constexpr const char* SERVICE_NAME = "VarnelGame";
constexpr const char* SERVICE_UUID = "a9bc6b9f-687d-497e-b431-4cdda53c977a";
constexpr const char* ADAPTER = "/org/bluez/hci0";
constexpr const char* ADAPTER_INTERFACE = "org.bluez.Adapter1";
// The mock names its adapter hci0 so.
constexpr const char* ADAPTER_ADDRESS = "00:01:02:03:04:05";
// An upper bound, not a delay: a wait returns as soon as its condition holds, so a generous value
// costs time only when a test fails.
constexpr auto WAIT = std::chrono::seconds(10);

// Every callback written down as "name(arguments)", from whichever thread; the test waits for them.
class Calls : public P::Callback {
public:
    void onStateChanged(int state, int previous) override { Note("state", {state, previous}); }
    void onScanModeChanged(int mode, int previous) override { Note("scanMode", {mode, previous}); }
    void onConnectionStateChanged(int state, int previous) override { Note("connection", {state, previous}); }
    void onDiscoveryStarted() override { Add("discoveryStarted"); }
    void onDiscoveryFinished() override { Add("discoveryFinished"); }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        Add("found(" + address + "," + name + ")");
    }
    void onQueryPairedDevice(const std::string& address, const std::string& name) override {
        Add("paired(" + address + "," + name + ")");
    }
    void onDeviceConnected(const std::string& address, const std::string& name) override {
        Add("connected(" + address + "," + name + ")");
    }
    void onDeviceDisconnected(const std::string& address) override { Add("disconnected(" + address + ")"); }
    void onConnectedToHost(const std::string& address, const std::string& name) override {
        Add("connectedToHost(" + address + "," + name + ")");
    }
    // Messages go into a list of their own, so they do not show up in All or Count, and their
    // exact order can be compared separately from the other callbacks.
    void onMessageReceived(const std::string& address, const std::string& message) override {
        std::lock_guard lock(mMutex);
        mMessages.push_back(address + ":" + message);
        mChanged.notify_all();
    }
    void onConnectFailed(const std::string& address) override { Add("connectFailed(" + address + ")"); }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        Add("error(" + script + "," + method + "," + message + ")");
    }

    // Waits until a call starting with `prefix` came; false when none did in time.
    bool WaitFor(const std::string& prefix) {
        // The predicate looks at everything recorded so far, so a call that came before the wait
        // began is found at once and cannot be missed. The other side of this is that an earlier
        // matching call also satisfies it; use WaitForCount to wait for a repetition.
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, WAIT, [&] { return CountLocked(prefix) > 0; });
    }
    // The count is the total since the object was made, not since this call. To wait for the next
    // occurrence, pass the number already seen plus one.
    bool WaitForCount(const std::string& prefix, std::size_t count) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, WAIT, [&] { return CountLocked(prefix) >= count; });
    }
    bool WaitForMessages(std::size_t count) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, WAIT, [&] { return mMessages.size() >= count; });
    }
    // The prefix decides how wide the count is: "found(" counts reports of all devices, while
    // "found(11:22:33:44:55:66,Phone)" counts those of one.
    std::size_t Count(const std::string& prefix) const {
        std::lock_guard lock(mMutex);
        return CountLocked(prefix);
    }
    // Returns a copy made under the lock, since a callback may append to the list while the test
    // is still comparing.
    std::vector<std::string> All() const {
        std::lock_guard lock(mMutex);
        return mCalls;
    }
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mMutex);
        return mMessages;
    }

private:
    // The new value comes first and the previous one second, so "state(12,11)" reads as 12 reached
    // from 11. Both callers pass exactly two numbers.
    void Note(const std::string& name, std::vector<int> args) {
        Add(name + "(" + std::to_string(args[0]) + "," + std::to_string(args[1]) + ")");
    }
    void Add(std::string call) {
        std::lock_guard lock(mMutex);
        mCalls.push_back(std::move(call));
        mChanged.notify_all();
    }
    // The caller must hold mMutex. Locking here would deadlock, because the waits evaluate this in
    // their predicate with the lock already taken and std::mutex is not recursive.
    std::size_t CountLocked(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(mCalls.begin(), mCalls.end(), [&](const std::string& call) {
            return call.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    // Mutable so that the const readers can lock it; it guards both lists.
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mCalls;
    std::vector<std::string> mMessages;
};

// A plugin object on the test's bus, initialised, with its calls and its connection's name on the bus.
struct Game {
    std::unique_ptr<BluezBluetooth> plugin;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::string busName;
};

// A private bus with bluetoothd's mock and one adapter on it, "Test machine", switched on.
class BluezBluetoothTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from this function, so no adapter is added to a bus that did not start,
    // and the test is reported as skipped, not failed.
    void SetUp() override {
        if (!bus.Problem().empty()) GTEST_SKIP() << "no private BlueZ mock: " << bus.Problem();
        bus.AddAdapter("hci0", "Test machine");
    }

    // The durations are short so that tests of timeouts finish quickly: a search ends by itself
    // after one second, and an unfinished frame is given up after 300 ms. Tests that need another
    // limit change the returned copy before passing it to Start.
    BluezConfig Config() const {
        BluezConfig config;
        config.busAddress = bus.Address();
        config.discoveryDuration = milliseconds(1000);
        config.frameTimeout = milliseconds(300);
        config.helloTimeout = milliseconds(2000);
        return config;
    }

    // The plugin does not tell its bus name, so it is found by comparing the clients before and
    // after initialising. This holds only while nothing else joins the bus in between; start games
    // one after the other. If no new client appears, busName stays empty.
    std::unique_ptr<Game> Start(BluezConfig config) {
        auto game = std::make_unique<Game>();
        const std::vector<std::string> before = bus.Clients();
        game->plugin = std::make_unique<BluezBluetooth>(config);
        game->plugin->initialize(nullptr, game->calls, SERVICE_NAME, SERVICE_UUID);
        for (const std::string& name : bus.Clients())
            if (std::find(before.begin(), before.end(), name) == before.end()) game->busName = name;
        return game;
    }
    std::unique_ptr<Game> Start() { return Start(Config()); }

    BluezMockBus bus;
};

TEST_F(BluezBluetoothTest, TheAdapterIsMirroredAndTheGameSwitchesItOnAndMakesItVisible) {
    // Switched off before the plugin starts, so the first values it reports must come from reading
    // the adapter.
    bus.SetBool(ADAPTER, ADAPTER_INTERFACE, "Powered", false);
    auto game = Start();
    P& plugin = *game->plugin;
    ASSERT_TRUE(plugin.isAvailable());
    EXPECT_EQ(plugin.getState(), P::STATE_OFF);
    EXPECT_EQ(plugin.getScanMode(), P::SCAN_MODE_NONE);
    EXPECT_FALSE(plugin.isDiscovering());
    EXPECT_EQ(plugin.getAddress(), ADAPTER_ADDRESS);
    EXPECT_EQ(plugin.getName(), "Test machine");
    // The game's service: bluetoothd picks a free RFCOMM channel and lets only paired devices in.
    const std::vector<std::string> profile = {"/org/gridstrikeduels/bluetooth",
                                              SERVICE_UUID,
                                              "AutoConnect=false",
                                              "Channel=0",
                                              "Name=VarnelGame",
                                              "RequireAuthentication=true",
                                              "RequireAuthorization=false"};
    EXPECT_EQ(bus.LastCallArguments("/org/bluez", "RegisterProfile"), profile);

    plugin.requestEnable();
    ASSERT_TRUE(game->calls->WaitFor("state(12,11)"));
    EXPECT_TRUE(bus.GetBool(ADAPTER, ADAPTER_INTERFACE, "Powered"));
    EXPECT_EQ(plugin.getState(), P::STATE_ON);

    plugin.requestDiscoverable(120);
    ASSERT_TRUE(game->calls->WaitFor("scanMode(23,21)"));
    // The 120 seconds asked for must reach the adapter as its timeout, since it is the adapter
    // that ends visibility, not the game.
    EXPECT_EQ(bus.GetUint(ADAPTER, ADAPTER_INTERFACE, "DiscoverableTimeout"), 120u);
    EXPECT_TRUE(bus.GetBool(ADAPTER, ADAPTER_INTERFACE, "Discoverable"));

    // The visible time runs out, then the user switches Bluetooth off.
    bus.SetBool(ADAPTER, ADAPTER_INTERFACE, "Discoverable", false);
    ASSERT_TRUE(game->calls->WaitFor("scanMode(21,23)"));
    bus.SetBool(ADAPTER, ADAPTER_INTERFACE, "Powered", false);
    // This is the last entry of the list below. Waiting for it first means that all the others
    // have been recorded, so the exact comparison does not race with the callbacks.
    ASSERT_TRUE(game->calls->WaitFor("scanMode(20,21)"));
    // Switching on goes from 10 through 11 to 12 and switching off from 12 through 13 to 10, with
    // each intermediate step reported. The scan mode changes only after the state has settled: 21
    // follows state 12, and 20 follows state 10.
    const std::vector<std::string> expected = {"state(11,10)",    "state(12,11)",    "scanMode(21,20)",
                                               "scanMode(23,21)", "scanMode(21,23)", "state(13,12)",
                                               "state(10,13)",    "scanMode(20,21)"};
    EXPECT_EQ(game->calls->All(), expected);
}

TEST_F(BluezBluetoothTest, ASearchReportsEachDeviceOnceAndEndsByItselfOrWhenCancelled) {
    auto game = Start();
    P& plugin = *game->plugin;
    ASSERT_TRUE(plugin.isAvailable());

    plugin.discoverDevices();
    ASSERT_TRUE(game->calls->WaitFor("discoveryStarted"));
    EXPECT_TRUE(bus.GetBool(ADAPTER, ADAPTER_INTERFACE, "Discovering"));
    const std::string phone = bus.AddDevice("hci0", "11:22:33:44:55:66", "Phone");
    ASSERT_TRUE(game->calls->WaitFor("found(11:22:33:44:55:66,Phone)"));
    bus.Hear(phone, -50);  // heard again in the same search
    // Nobody cancels this search; it ends through the 1000 ms discoveryDuration set in Config.
    // Counting after the end makes sure that a second report for the device would have been seen.
    ASSERT_TRUE(game->calls->WaitFor("discoveryFinished"));  // after its time
    EXPECT_EQ(game->calls->Count("found("), 1u);
    EXPECT_FALSE(bus.GetBool(ADAPTER, ADAPTER_INTERFACE, "Discovering"));

    // A new search hears the same device anew; a cancelled one ends at once.
    plugin.discoverDevices();
    // The first search is still in the record, so its own start would satisfy a plain WaitFor; the
    // total of two belongs to the new search. The same goes for the found and finished waits
    // below.
    ASSERT_TRUE(game->calls->WaitForCount("discoveryStarted", 2));
    bus.Hear(phone, -40);
    ASSERT_TRUE(game->calls->WaitForCount("found(11:22:33:44:55:66,Phone)", 2));
    plugin.cancelDiscovery();
    ASSERT_TRUE(game->calls->WaitForCount("discoveryFinished", 2));
    // One stop for the search that ran out and one for the cancelled search, so the plugin itself
    // stops discovery in both cases.
    EXPECT_EQ(bus.Calls(ADAPTER, "StopDiscovery"), 2u);
}

TEST_F(BluezBluetoothTest, EachPairedDeviceIsListedOnceEvenWhenBluetoothdReportsItAgain) {
    // Three devices are known to the adapter, but just the laptop is paired when the game starts.
    // The tablet is paired later, and the stranger not at all, which shows that being known is not
    // enough to be listed.
    bus.AddDevice("hci0", "11:22:33:44:55:01", "Laptop");
    bus.AddDevice("hci0", "11:22:33:44:55:02", "Stranger");
    bus.AddDevice("hci0", "11:22:33:44:55:03", "Tablet");
    bus.PairDevice("hci0", "11:22:33:44:55:01");
    auto game = Start();
    P& plugin = *game->plugin;
    ASSERT_TRUE(plugin.isAvailable());

    plugin.queryPairedDevices();
    ASSERT_TRUE(game->calls->WaitFor("paired(11:22:33:44:55:01,Laptop)"));
    bus.PairDevice("hci0", "11:22:33:44:55:01");  // bluetoothd says it is paired a second time
    bus.PairDevice("hci0", "11:22:33:44:55:03");  // paired while the list shows
    bus.PairDevice("hci0", "11:22:33:44:55:03");
    ASSERT_TRUE(game->calls->WaitFor("paired(11:22:33:44:55:03,Tablet)"));
    plugin.requestEnable();  // a call behind them: once it is answered, every report before it is in
    // The adapter is already on, so the request is answered with equal new and previous states.
    // That makes it usable as a marker without changing anything.
    ASSERT_TRUE(game->calls->WaitFor("state(12,12)"));
    // Laptop and tablet give one report each, although four pairings or listings were signalled:
    // the laptop's twice and the tablet's twice.
    EXPECT_EQ(game->calls->Count("paired("), 2u);

    // Asking again lists both once more, still once each.
    plugin.queryPairedDevices();
    plugin.requestEnable();
    ASSERT_TRUE(game->calls->WaitForCount("state(12,12)", 2));
    // One report from the first query and one from the second make two; the list of devices
    // already reported starts anew with each query.
    EXPECT_EQ(game->calls->Count("paired(11:22:33:44:55:01,Laptop)"), 2u);
    EXPECT_EQ(game->calls->Count("paired(11:22:33:44:55:03,Tablet)"), 2u);
    // The prefix stops after the address, so a report of the stranger under any name would be
    // counted.
    EXPECT_EQ(game->calls->Count("paired(11:22:33:44:55:02"), 0u);
}

// Two games on one bus, a host and a client, each given one end of a socket pair by "bluetoothd".
class BluezLinkTest : public BluezBluetoothTest {
protected:
    static constexpr const char* HOST = "11:22:33:44:55:01";
    static constexpr const char* CLIENT = "11:22:33:44:55:02";

    void SetUp() override {
        BluezBluetoothTest::SetUp();
        // The skip in the base class ends only the base function. Without this check the rest
        // would go on working with a bus that is not there.
        if (IsSkipped()) return;
        // Both devices hang on the same mock adapter. A game is told who its partner is by the
        // device path used in the hand-over, not by having an adapter of its own.
        hostDevice = bus.AddDevice("hci0", HOST, "Host");
        clientDevice = bus.AddDevice("hci0", CLIENT, "Client");
        host = Start();
        client = Start();
        ASSERT_TRUE(host->plugin->isAvailable() && client->plugin->isAvailable());
        // HandOver addresses a game by its bus name, so an empty one would make the link tests
        // fail later and less clearly.
        ASSERT_FALSE(host->busName.empty() || client->busName.empty());
        host->plugin->startHost();
    }

    // The client connects to the host: ConnectProfile, then both ends handed over.
    void Connect() {
        client->plugin->startClient(HOST);
        // Polls for at most about five seconds (1000 times 5 ms). The stream must not be handed
        // over earlier, because a client that has not asked for a connection rejects it.
        for (int i = 0; i < 1000 && bus.Calls(hostDevice, "ConnectProfile") == 0; ++i)
            std::this_thread::sleep_for(milliseconds(5));
        ASSERT_EQ(bus.Calls(hostDevice, "ConnectProfile"), 1u);
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        // D-Bus passes duplicates of file descriptors, so these two can close when the function
        // returns while the plugins keep the stream open.
        UniqueFd clientEnd(ends[0]), hostEnd(ends[1]);
        // Each game receives its end under the other one's device: the client gets the host's path
        // and the host gets the client's. Swapping them would give both callbacks the wrong
        // address and name. An empty answer means that the hand-over was accepted.
        EXPECT_EQ(bus.HandOver(client->busName, hostDevice, clientEnd.Get()), "");
        EXPECT_EQ(bus.HandOver(host->busName, clientDevice, hostEnd.Get()), "");
        // Each is named as bluetoothd knows the other's device.
        ASSERT_TRUE(client->calls->WaitFor(std::string("connectedToHost(") + HOST + ",Host)"));
        ASSERT_TRUE(host->calls->WaitFor(std::string("connected(") + CLIENT + ",Client)"));
    }

    // A peer that is not a game: the test holds its end of the stream.
    UniqueFd HandOverPeer(const std::string& devicePath, std::string* refusal = nullptr) {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        // The given end is closed on return, which leaves the plugin as its sole holder. The peer
        // end, which the caller now owns, can then see the end of the stream when the plugin
        // closes it.
        UniqueFd peer(ends[0]), given(ends[1]);
        const std::string answer = bus.HandOver(host->busName, devicePath, given.Get());
        // Without a place to put the refusal the hand-over has to succeed; with one, the caller
        // judges the answer.
        if (refusal) *refusal = answer;
        else EXPECT_EQ(answer, "");
        return peer;
    }

    // Reads what the plugin sends until it closes the stream; false when it did not in time.
    static bool ReadsToEnd(int fd) {
        // The limit applies to each single read, so a plugin that keeps the stream open without
        // sending ends the loop after ten seconds with -1, which gives false. An orderly close
        // gives 0 and therefore true.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) {}
        return got == 0;
    }

    std::string hostDevice;
    std::string clientDevice;
    // Members of this class are destroyed before those of the base class, so both plugins are gone
    // before the bus they are connected to.
    std::unique_ptr<Game> host;
    std::unique_ptr<Game> client;
};

TEST_F(BluezLinkTest, AWholeMatchsTextsTravelBothWaysInOrder) {
    Connect();
    // A match as the delivery layer writes it: hellos, fleets, shots and confirmations, chat lines
    // in other scripts, and one text of the longest size a frame takes.
    std::vector<std::string> fromHost = {"<m _i=\"1\" _t=\"31\" n=\"Host\" v=\"11\"/>",
                                         "<m _i=\"2\" _t=\"4\" f=\"0,0,h;2,3,v;5,5,h;7,1,v;9,0,h;0,9,v\"/>"};
    std::vector<std::string> fromClient = {"<m _i=\"1\" _t=\"31\" n=\"Client\"/>", "<m _i=\"0\" _t=\"0\" c=\"1\"/>"};
    // The hundred shots cover a ten by ten field and alternate between the sides. Shot 37, for
    // example, gets _i 40, sr 3 and sc 7, and as an odd number it goes to the client.
    for (int shot = 0; shot < 100; ++shot) {
        const std::string move = "<m _i=\"" + std::to_string(shot + 3) + "\" _t=\"32\" sr=\"" +
                                 std::to_string(shot / 10) + "\" sc=\"" + std::to_string(shot % 10) + "\"/>";
        (shot % 2 == 0 ? fromHost : fromClient).push_back(move);
    }
    fromHost.push_back("<m _i=\"200\" _t=\"16\" t=\"Gut gespielt! Ça va ? 良い試合 🚢\"/>");
    fromClient.push_back(std::string(FrameReader::MAX_FRAME_BYTES - 1, 'x'));  // the frame's kind takes one byte
    // The two ways of sending are both covered: the host names its receivers, the client sends to
    // everyone it is linked to.
    for (const std::string& text : fromHost) host->plugin->sendMessage({CLIENT}, text);
    for (const std::string& text : fromClient) client->plugin->sendMessageToAll(text);

    // Sending returns before the texts have arrived, so the lists are compared after the expected
    // number has come in. The comparison then also finds lost, doubled or reordered texts.
    ASSERT_TRUE(client->calls->WaitForMessages(fromHost.size()));
    ASSERT_TRUE(host->calls->WaitForMessages(fromClient.size()));
    std::vector<std::string> atClient, atHost;
    // The receiver records the sender's address before each text, so what the host sent is
    // expected with the host's address at the client, and the other way round.
    for (const std::string& text : fromHost) atClient.push_back(std::string(HOST) + ":" + text);
    for (const std::string& text : fromClient) atHost.push_back(std::string(CLIENT) + ":" + text);
    EXPECT_EQ(client->calls->Messages(), atClient);
    EXPECT_EQ(host->calls->Messages(), atHost);

    // The host ends the link: the client reads what was sent before, then sees its host gone.
    host->plugin->sendMessageToAll("<m _i=\"201\" _t=\"2\"/>");
    host->plugin->hostCloseConnection(CLIENT);
    ASSERT_TRUE(client->calls->WaitFor(std::string("disconnected(") + HOST + ")"));
    EXPECT_EQ(client->calls->Messages().back(), std::string(HOST) + ":<m _i=\"201\" _t=\"2\"/>");
    EXPECT_EQ(host->calls->Count("disconnected("), 0u);  // it closed the link itself
    EXPECT_EQ(host->calls->Count("error("), 0u);
    EXPECT_EQ(client->calls->Count("error("), 0u);
}

TEST_F(BluezLinkTest, OnlyBluetoothdHandsOverAndOnlyToAHostOrAClientThatAsked) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // The same descriptor serves all three attempts: the bus passes on a duplicate and every
    // attempt is refused, so this end stays open and usable.
    UniqueFd mine(ends[0]), theirs(ends[1]);
    // Here the sender on the bus is not bluetoothd, although the host is accepting and the device
    // is known. Some error must come back; its name is not fixed by the test.
    EXPECT_NE(bus.HandOverAsStranger(host->busName, clientDevice, theirs.Get()), "");
    // The client did not ask for a connection.
    EXPECT_NE(bus.HandOver(client->busName, hostDevice, theirs.Get()).find("org.bluez.Error.Rejected"),
              std::string::npos);
    host->plugin->stopAcceptingNewConnectionsOnHost();
    // A call behind it: once answered, the host has stopped accepting.
    const std::size_t answered = host->calls->Count("state(12,12)");
    host->plugin->requestEnable();
    ASSERT_TRUE(host->calls->WaitForCount("state(12,12)", answered + 1));
    EXPECT_NE(bus.HandOver(host->busName, clientDevice, theirs.Get()).find("org.bluez.Error.Rejected"),
              std::string::npos);
    EXPECT_EQ(host->calls->Count("connected("), 0u);
}

// Each way a connection to a host fails ends in onConnectFailed, and only then: the lobby says so.
TEST_F(BluezLinkTest, AConnectionThatCannotBeMadeFailsOnce) {
    client->plugin->startClient("11:22:33:44:55:77");  // no such device
    ASSERT_TRUE(client->calls->WaitFor("connectFailed(11:22:33:44:55:77)"));

    // bluetoothd cannot reach the host.
    bus.Fail(hostDevice, "org.bluez.Device1", "ConnectProfile", "s", "org.bluez.Error.Failed");
    client->plugin->startClient(HOST);
    // The prefix includes the address, so the failure of the unknown device above does not count
    // towards this one.
    ASSERT_TRUE(client->calls->WaitForCount(std::string("connectFailed(") + HOST + ")", 1));

    // The stream comes, but the host never says hello.
    BluezConfig quick = Config();
    // Well under the 2000 ms helloTimeout that Config sets, so this test does not have to sit out
    // the longer limit.
    quick.connectTimeout = milliseconds(300);
    auto impatient = Start(quick);
    bus.AddDevice("hci0", "11:22:33:44:55:03", "Silent");
    // BlueZ forms a device's object path from the adapter and the address, with underscores in
    // place of the colons.
    const std::string silent = "/org/bluez/hci0/dev_11_22_33_44_55_03";
    impatient->plugin->startClient("11:22:33:44:55:03");
    for (int i = 0; i < 1000 && bus.Calls(silent, "ConnectProfile") == 0; ++i) std::this_thread::sleep_for(milliseconds(5));
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    UniqueFd mine(ends[0]), theirs(ends[1]);
    EXPECT_EQ(bus.HandOver(impatient->busName, silent, theirs.Get()), "");
    // The test gives up its copy of the plugin's end. While it stayed open, the read below could
    // not see the end of the stream even after the plugin had closed its own.
    theirs.Reset();
    ASSERT_TRUE(impatient->calls->WaitFor("connectFailed(11:22:33:44:55:03)"));
    EXPECT_TRUE(ReadsToEnd(mine.Get())) << "the stream is closed";
    for (const Game* game : {client.get(), impatient.get()}) {
        // The client failed twice, with the unknown device and with the unreachable host, and the
        // impatient game once. None of these may also appear as a connection or an error.
        EXPECT_EQ(game->calls->Count("connectFailed("), game == client.get() ? 2u : 1u);
        EXPECT_EQ(game->calls->Count("connectedToHost("), 0u);
        EXPECT_EQ(game->calls->Count("error("), 0u);
    }
}

TEST_F(BluezLinkTest, APeerBreakingTheFramesLosesItsLinkWithAReportAndTheMatchGoesOn) {
    Connect();
    const std::string badDevice = bus.AddDevice("hci0", "11:22:33:44:55:0B", "Rogue");
    // The hello is one frame with the kind H, a version, the address and the name on separate
    // lines. It writes the address with a small b, while the callbacks are expected to carry the
    // capital form under which the bus knows the device.
    const std::string hello = FrameWriter::Encode("H1\n11:22:33:44:55:0b\nRogue");
    // A frame starts with its length in four bytes, highest first. The first row announces 65537
    // bytes, and the unfinished one announces 100 but brings 5. In the garbage row the letters
    // "GET " read as a length of 1195725856, so it is refused as too long. The explicit sizes 4
    // and 9 are needed because the literals contain zero bytes, at which a string built without a
    // size would end.
    const struct {
        const char* name;
        bool greets;  // a well-formed hello first, and the host counts the peer in
        std::string bytes;
        const char* report;
    } cases[] = {
        {"length over the limit", true, std::string("\x00\x01\x00\x01", 4), "frame-too-long"},
        {"text that is not UTF-8", true, FrameWriter::Encode("M\xc3\x28"), "frame-not-utf8"},
        {"a frame that never ends", true, std::string("\x00\x00\x00\x64Mhalf", 9), "frame-incomplete"},
        {"garbage instead of frames", true, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "frame-too-long"},
        {"a second hello", true, hello, "hello-repeated"},
        {"a message before the hello", false, FrameWriter::Encode("Mhi"), "hello-missing"},
    };
    const std::string rogue = "(11:22:33:44:55:0B";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same peer address is used in all rows and the record is not cleared, so each round
        // compares with the totals it started from.
        const std::size_t errors = host->calls->Count("error(");
        const std::size_t greeted = host->calls->Count("connected" + rogue);
        UniqueFd peer = HandOverPeer(badDevice);
        if (c.greets) {
            // MSG_NOSIGNAL turns a write to a closed stream into an error the assertion can show,
            // instead of a SIGPIPE that would end the whole test program.
            ASSERT_EQ(::send(peer.Get(), hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
            ASSERT_TRUE(host->calls->WaitForCount("connected" + rogue + ",Rogue)", greeted + 1));
        }
        ASSERT_EQ(::send(peer.Get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        ASSERT_TRUE(host->calls->WaitFor(std::string("error(BluezBluetooth,receive,") + c.report));
        EXPECT_TRUE(ReadsToEnd(peer.Get()));  // the host closed the link
        EXPECT_EQ(host->calls->Count("error("), errors + 1);
        if (c.greets) {
            // Every earlier greeted link has been closed by now, so connects and disconnects stand
            // at the same total and one starting value serves for both. A peer that did not get
            // past the hello has no disconnect to wait for.
            EXPECT_TRUE(host->calls->WaitForCount("disconnected" + rogue + ")", greeted + 1));
        }
    }
    // Five of the six rows greet first. The one that sends a message before its hello must not be
    // reported as connected.
    EXPECT_EQ(host->calls->Count("connected" + rogue), 5u);

    // The match's own link still carries texts both ways.
    host->plugin->sendMessageToAll("<m _i=\"9\" _t=\"32\" sr=\"1\" sc=\"2\"/>");
    client->plugin->sendMessageToAll("<m _i=\"0\" _t=\"0\" c=\"9\"/>");
    ASSERT_TRUE(client->calls->WaitForMessages(1));
    ASSERT_TRUE(host->calls->WaitForMessages(1));
    // The prefix holds the client's address, because the rogue's disconnects are in the host's
    // record too.
    EXPECT_EQ(host->calls->Count(std::string("disconnected(") + CLIENT), 0u);
    EXPECT_EQ(client->calls->Count("disconnected("), 0u);
}

// What makes Bluetooth unusable, each answered with "not available" at once and nothing else.
TEST(BluezUnavailableTest, NoBusNoBluetoothdNoAdapterOrNoPermissionMeansNotAvailable) {
    BluezMockBus withoutBluez(BluezMockBus::Bluez::Absent);
    // The default mock runs bluetoothd but has no adapter until AddAdapter is called, and here it
    // is left that way.
    BluezMockBus withoutAdapter;
    BluezMockBus forbidden(BluezMockBus::Bluez::Forbidden);
    for (const BluezMockBus* bus : {&withoutBluez, &withoutAdapter, &forbidden})
        if (!bus->Problem().empty()) GTEST_SKIP() << "no private bus or BlueZ mock: " << bus->Problem();
    // With an adapter present, the missing permission is the one thing that stands between this
    // game and Bluetooth.
    forbidden.AddAdapter("hci0", "Test machine");
    const struct {
        const char* name;
        std::string address;
    } cases[] = {
        {"no bus at that address", "unix:path=/nonexistent/bus"},
        {"a bus without bluetoothd", withoutBluez.Address()},
        {"bluetoothd without an adapter", withoutAdapter.Address()},
        {"no permission to use bluetoothd", forbidden.Address()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BluezConfig config;
        config.busAddress = c.address;
        BluezBluetooth plugin(config);
        auto calls = std::make_shared<Calls>();
        plugin.initialize(nullptr, calls, SERVICE_NAME, SERVICE_UUID);
        EXPECT_FALSE(plugin.isAvailable());
        // State and scan mode both answer with NO_ADAPTER, which differs from an adapter that is
        // merely switched off and reports STATE_OFF and SCAN_MODE_NONE.
        EXPECT_EQ(plugin.getState(), P::NO_ADAPTER);
        EXPECT_EQ(plugin.getScanMode(), P::NO_ADAPTER);
        // None of these requests may lead to a callback, not even connectFailed for startClient,
        // so a caller has to look at isAvailable first instead of waiting for an answer.
        plugin.requestEnable();
        plugin.discoverDevices();
        plugin.startClient("11:22:33:44:55:66");
        plugin.sendMessageToAll("lost");
        plugin.clear();
        EXPECT_TRUE(calls->All().empty());
    }
}

}  // namespace
}  // namespace gsd
