/*
 * Drives simulated Bluetooth devices through their plugin interface and compares the callbacks
 * they receive, written as text, with exact lists. A test acts, moves the network's clock forward
 * by hand, then takes the log of each device. Because whole lists are compared, order and absence
 * are checked too, and a callback left over from an earlier step would fail the next comparison.
 * The fixture serves the scenario tests; the last two tests build networks directly, to vary the
 * configuration.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothNetwork.h"

namespace gsd {
namespace {

using P = BluetoothPlugin;
using std::chrono::milliseconds;

// Every callback written down as "name(arguments)".
class Calls : public P::Callback {
public:
    // There is no lock here, so callbacks must arrive on the thread that reads the list.
    std::vector<std::string> calls;

    // The new value comes first: "state(11,10)" means now 11, before that 10.
    void onStateChanged(int state, int previous) override { Note("state", {state, previous}); }
    void onScanModeChanged(int mode, int previous) override { Note("scanMode", {mode, previous}); }
    void onConnectionStateChanged(int state, int previous) override { Note("connection", {state, previous}); }
    void onDiscoveryStarted() override { calls.push_back("discoveryStarted"); }
    void onDiscoveryFinished() override { calls.push_back("discoveryFinished"); }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        calls.push_back("found(" + address + "," + name + ")");
    }
    void onQueryPairedDevice(const std::string& address, const std::string& name) override {
        calls.push_back("paired(" + address + "," + name + ")");
    }
    void onDeviceConnected(const std::string& address, const std::string& name) override {
        calls.push_back("connected(" + address + "," + name + ")");
    }
    void onDeviceDisconnected(const std::string& address) override { calls.push_back("disconnected(" + address + ")"); }
    void onConnectedToHost(const std::string& address, const std::string& name) override {
        calls.push_back("connectedToHost(" + address + "," + name + ")");
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        calls.push_back("message(" + address + "," + message + ")");
    }
    void onConnectFailed(const std::string& address) override { calls.push_back("connectFailed(" + address + ")"); }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        calls.push_back("error(" + script + "," + method + "," + message + ")");
    }

    // Empties the list as it returns it, so the next Take shows only what came since. Tests also
    // call it just to discard expected noise.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    // Reads exactly two values, so callers must pass two.
    void Note(const std::string& name, std::vector<int> args) {
        calls.push_back(name + "(" + std::to_string(args[0]) + "," + std::to_string(args[1]) + ")");
    }
};

// Devices on one simulated network, each with its plugin initialised, and the network's clock.
class SimulatedBluetoothTest : public ::testing::Test {
protected:
    // Each device has its own registry because all of them are created under the same class name,
    // and in a shared registry a later registration would replace the earlier one. The log is
    // shared with the plugin, which receives it as its callback.
    struct Device {
        PluginRegistry registry;
        std::unique_ptr<P> plugin;
        std::shared_ptr<Calls> calls = std::make_shared<Calls>();
        int id = -1;
        std::string address;
    };

    explicit SimulatedBluetoothTest(SimulatedBluetoothConfig config = {}) : network(config) {}

    // Devices are held by pointer so that the returned reference survives growth of the vector;
    // tests keep the reference to one device while adding others. AddDevice must run before
    // Create, since it puts the factory into the registry.
    Device& Add(const std::string& name, SimulatedBluetoothNetwork::DeviceOptions options = {}) {
        devices.push_back(std::make_unique<Device>());
        Device& device = *devices.back();
        device.id = network.AddDevice(name, device.registry, options);
        device.address = network.DeviceAddress(device.id);
        device.plugin = device.registry.Create<P>(P::CLASS_NAME).plugin;
        device.plugin->initialize(nullptr, device.calls, "VarnelGame", "a9bc6b9f-687d-497e-b431-4cdda53c977a");
        return device;
    }
    void Wait(int ms) { network.AdvanceTime(milliseconds(ms)); }
    // Tom hosts, visible; Anna connects to him.
    void Connect(Device& host, Device& client) {
        host.plugin->startHost();
        client.plugin->startClient(host.address);
        Wait(50);
        // The names are part of the expected text, so the host must be called Tom and the client
        // Anna, and both logs must be empty beforehand. A failed ASSERT leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(client.calls->Take(), std::vector<std::string>{"connectedToHost(" + host.address + ",Tom)"});
        ASSERT_EQ(host.calls->Take(), std::vector<std::string>{"connected(" + client.address + ",Anna)"});
    }

    // Declared before the devices, so it is destroyed after them and outlives their plugins.
    SimulatedBluetoothNetwork network;
    std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(SimulatedBluetoothTest, ASearchFindsOnlyDevicesVisibleInRangeAndVisibilityEnds) {
    Device& anna = Add("Anna");
    Device& tom = Add("Tom");
    Device& ben = Add("Ben");
    Device& eve = Add("Eve");
    for (Device* visible : {&tom, &ben, &eve}) visible->plugin->requestDiscoverable(2);
    Wait(100);
    EXPECT_EQ(tom.calls->Take(), std::vector<std::string>{"scanMode(23,21)"});
    EXPECT_EQ(tom.plugin->getScanMode(), P::SCAN_MODE_CONNECTABLE_DISCOVERABLE);
    // Ben and Eve were made visible like Tom, so what hides them from the search is only the lost
    // range and the disabled adapter.
    network.CutOff(ben.id);
    network.SetAdapterEnabled(eve.id, false);
    Wait(100);

    // The search begins 200 ms after the visibility requests and is checked at 1200 ms, inside
    // Tom's window of two seconds. The check after the next wait is at 3200 ms, when the window
    // has closed.
    anna.plugin->discoverDevices();
    EXPECT_TRUE(anna.plugin->isDiscovering());
    Wait(1000);
    EXPECT_EQ(anna.calls->Take(),
              (std::vector<std::string>{"discoveryStarted", "found(" + tom.address + ",Tom)", "discoveryFinished"}));
    Wait(2000);
    EXPECT_EQ(tom.calls->Take(), std::vector<std::string>{"scanMode(21,23)"}) << "the window is two seconds";

    // The first flag answers a request to switch the adapter on, the second a request to become
    // visible. Here only the second is refused.
    network.SetUserAnswers(tom.id, true, false);
    tom.plugin->requestDiscoverable(120);
    Wait(100);
    EXPECT_EQ(tom.calls->Take(), std::vector<std::string>{"scanMode(21,21)"}) << "declined: the mode as it stands";

    // A device that hides its address from itself is found under its own.
    Device& zed = Add("Zed", {.hidesOwnAddress = true});
    // The plugin reports this fixed address, while zed.address comes from the network and is the
    // one others see.
    EXPECT_EQ(zed.plugin->getAddress(), "02:00:00:00:00:00");
    zed.plugin->requestDiscoverable(120);
    Wait(100);
    anna.plugin->discoverDevices();
    Wait(100);
    // Entry 0 is discoveryStarted. Zed comes next because nobody else can be found: Tom's window
    // has ended and his second request was declined, Ben is cut off and Eve's adapter is off.
    EXPECT_EQ(anna.calls->Take()[1], "found(" + zed.address + ",Zed)");
}

TEST_F(SimulatedBluetoothTest, AnAdapterOffComesOnWhenTheUserAcceptsAndStaysOffOtherwise) {
    Device& tom = Add("Tom", {.hasAdapter = true, .adapterOn = false});
    Device& ben = Add("Ben", {.hasAdapter = false, .adapterOn = false});
    EXPECT_EQ(tom.plugin->getState(), P::STATE_OFF);
    EXPECT_EQ(tom.plugin->getScanMode(), P::SCAN_MODE_NONE);
    EXPECT_FALSE(ben.plugin->isAvailable());
    // A missing adapter is told apart from one that is off: both getters return NO_ADAPTER here,
    // where Tom gives STATE_OFF and SCAN_MODE_NONE.
    EXPECT_EQ(ben.plugin->getState(), P::NO_ADAPTER);
    EXPECT_EQ(ben.plugin->getScanMode(), P::NO_ADAPTER);

    network.SetUserAnswers(tom.id, false, true);
    tom.plugin->requestEnable();
    Wait(500);
    // A refused switch-on is silent, unlike a refused visibility request, which reports the
    // unchanged scan mode.
    EXPECT_TRUE(tom.calls->Take().empty());
    network.SetUserAnswers(tom.id, true, true);
    tom.plugin->requestEnable();
    Wait(500);
    // The state passes through an intermediate value, 10 to 11 to 12, and the scan mode follows
    // once the adapter is on.
    EXPECT_EQ(tom.calls->Take(), (std::vector<std::string>{"state(11,10)", "state(12,11)", "scanMode(21,20)"}));

    network.SetAdapterEnabled(tom.id, false);
    Wait(500);
    // On the way down the scan mode drops between the two state changes, so it is already 20 when
    // the state reaches 10.
    EXPECT_EQ(tom.calls->Take(), (std::vector<std::string>{"state(13,12)", "scanMode(20,21)", "state(10,13)"}));
}

TEST_F(SimulatedBluetoothTest, AClientReachesOnlyAHostThatAcceptsAndIsPairedWithItAfterwards) {
    Device& tom = Add("Tom");
    Device& anna = Add("Anna");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    // The first case needs no setup because Tom has not started hosting yet. The others start the
    // host and then spoil one condition, so a failure points at that condition. The lambdas
    // capture by reference and act on the fixture's devices when called.
    const std::vector<Case> cases = {
        {"not hosting", [] {}, [] {}},
        {"no longer accepting", [&] { tom.plugin->startHost(); tom.plugin->stopAcceptingNewConnectionsOnHost(); },
         [&] { tom.plugin->cancelHost(); }},
        {"out of range", [&] { tom.plugin->startHost(); network.CutOff(tom.id); },
         [&] { network.Restore(tom.id); tom.plugin->cancelHost(); }},
        {"adapter off", [&] { tom.plugin->startHost(); network.SetAdapterEnabled(tom.id, false); },
         [&] { network.SetAdapterEnabled(tom.id, true); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        anna.plugin->startClient(tom.address);
        Wait(200);
        // Every cause gives the same single callback, so the case name is what tells them apart in
        // a failure message.
        EXPECT_EQ(anna.calls->Take(), std::vector<std::string>{"connectFailed(" + tom.address + ")"}) << c.name;
        c.undo();
        // Lets callbacks caused by the undo arrive before Tom's log is emptied; Connect further
        // down expects to find nothing there but its own entry.
        Wait(200);
        tom.calls->Take();
    }
    anna.plugin->startClient("00:00:00:00:00:00");
    Wait(50);
    EXPECT_EQ(anna.calls->Take(), std::vector<std::string>{"connectFailed(00:00:00:00:00:00)"}) << "nobody there";

    anna.plugin->queryPairedDevices();
    Wait(50);
    // Failed attempts leave no pairing behind, and a query without pairs makes no callback at all.
    EXPECT_TRUE(anna.calls->Take().empty());
    Connect(tom, anna);
    anna.plugin->queryPairedDevices();
    tom.plugin->queryPairedDevices();
    Wait(50);
    // One successful connection pairs both sides, so each query names the other device.
    EXPECT_EQ(anna.calls->Take(), std::vector<std::string>{"paired(" + tom.address + ",Tom)"});
    EXPECT_EQ(tom.calls->Take(), std::vector<std::string>{"paired(" + anna.address + ",Anna)"});
}

TEST_F(SimulatedBluetoothTest, AClosedLinkDeliversWhatWasSentAndALostOneLosesIt) {
    Device& tom = Add("Tom");
    Device& anna = Add("Anna");
    Device& ben = Add("Ben");
    Connect(tom, anna);
    ben.calls->Take();
    // Connected by hand because Connect expects the client to be named Anna. The logs are then
    // emptied, so the checks below start from nothing.
    ben.plugin->startClient(tom.address);
    Wait(50);
    tom.calls->Take();
    ben.calls->Take();

    // The clock stands still through these four calls, so both texts are still under way when the
    // link closes. They arrive ahead of the disconnect, while the text sent after the close
    // vanishes without an error. Ben's link is untouched, and he gets only the broadcast.
    tom.plugin->sendMessage({anna.address}, "one");
    tom.plugin->sendMessageToAll("two");
    tom.plugin->hostCloseConnection(anna.address);
    tom.plugin->sendMessage({anna.address}, "after the close");
    Wait(50);
    EXPECT_EQ(anna.calls->Take(), (std::vector<std::string>{"message(" + tom.address + ",one)",
                                                            "message(" + tom.address + ",two)",
                                                            "disconnected(" + tom.address + ")"}));
    EXPECT_EQ(ben.calls->Take(), std::vector<std::string>{"message(" + tom.address + ",two)"});
    EXPECT_TRUE(tom.calls->Take().empty()) << "the side that closes hears nothing of it";

    // Again nothing has been delivered when the range is lost, but this time the text is dropped.
    // Both ends get an error first and then the disconnect, whereas a deliberate close gives the
    // other side only the disconnect.
    ben.plugin->sendMessageToAll("lost in flight");
    network.CutOff(ben.id);
    Wait(50);
    const std::string lost = "error(BluetoothConnection,run,read failed, socket might closed or timeout)";
    EXPECT_EQ(tom.calls->Take(), (std::vector<std::string>{lost, "disconnected(" + ben.address + ")"}));
    EXPECT_EQ(ben.calls->Take(), (std::vector<std::string>{lost, "disconnected(" + tom.address + ")"}));
}

TEST_F(SimulatedBluetoothTest, AClearedPluginHearsNothingMore) {
    Device& tom = Add("Tom");
    Device& anna = Add("Anna");
    Connect(tom, anna);
    tom.plugin->sendMessageToAll("for nobody");
    // Clearing happens with a text under way and is followed by a search, and neither reaches the
    // log. Tom sees a plain disconnect without an error, as after a deliberate close.
    anna.plugin->clear();
    anna.plugin->discoverDevices();
    Wait(1000);
    EXPECT_TRUE(anna.calls->Take().empty());
    EXPECT_EQ(tom.calls->Take(), std::vector<std::string>{"disconnected(" + anna.address + ")"});
}

TEST(SimulatedBluetoothNetworkTest, TheSameSeedLosesTheSameTexts) {
    // Builds a fresh network on each call, with everything but the seed fixed, so differences
    // between two results come from the seed alone.
    const auto lostWith = [](std::uint64_t seed) {
        SimulatedBluetoothConfig config;
        config.seed = seed;
        config.lossProbability = 0.3;
        config.duplicateProbability = 0.1;
        config.meanDelayMs = 100;
        config.jitterMs = 50;
        SimulatedBluetoothNetwork network(config);
        PluginRegistry tomRegistry, annaRegistry;
        const int tom = network.AddDevice("Tom", tomRegistry);
        network.AddDevice("Anna", annaRegistry);
        auto host = tomRegistry.Create<P>(P::CLASS_NAME).plugin;
        auto client = annaRegistry.Create<P>(P::CLASS_NAME).plugin;
        // Only the client's log is kept; the host gets a throwaway one.
        auto heard = std::make_shared<Calls>();
        host->initialize(nullptr, std::make_shared<Calls>(), "", "");
        client->initialize(nullptr, heard, "", "");
        host->startHost();
        client->startClient(network.DeviceAddress(tom));
        network.AdvanceTime(milliseconds(50));
        // All texts are sent at the same simulated moment. The following second is long compared
        // with the mean delay of 100 ms and the jitter of 50.
        for (int i = 0; i < 200; ++i) host->sendMessageToAll(std::to_string(i));
        network.AdvanceTime(milliseconds(1000));
        // Removed so that the sizes below count texts only.
        heard->calls.erase(heard->calls.begin());  // connectedToHost
        return heard->calls;
    };
    const std::vector<std::string> first = lostWith(5);
    EXPECT_EQ(first, lostWith(5));
    EXPECT_NE(first, lostWith(6));
    // Of 200 texts about 140 survive a loss of 0.3, and duplicates at 0.1 add roughly 14 to 20.
    // The expected size is therefore near 155, well inside both bounds.
    EXPECT_GT(first.size(), 100u);
    EXPECT_LT(first.size(), 200u);
}

TEST(SimulatedBluetoothNetworkTest, RefusesAnImpossibleConfiguration) {
    // Starts from the default configuration and changes one field, so each throw is owed to that
    // field.
    const auto with = [](const std::function<void(SimulatedBluetoothConfig&)>& change) {
        SimulatedBluetoothConfig config;
        change(config);
        return config;
    };
    // The braces around `bad` in the check matter: with parentheses the statement would declare a
    // new variable called bad instead of building a network from this configuration.
    for (const SimulatedBluetoothConfig& bad :
         {with([](auto& c) { c.lossProbability = 1.5; }), with([](auto& c) { c.duplicateProbability = -0.1; }),
          with([](auto& c) { c.meanDelayMs = -1; }), with([](auto& c) { c.userAnswerDelayMs = -1; })})
        EXPECT_THROW(SimulatedBluetoothNetwork{bad}, std::invalid_argument);
}

}  // namespace
}  // namespace gsd
