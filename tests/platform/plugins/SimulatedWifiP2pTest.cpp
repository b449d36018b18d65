/*
 * Drives the simulated Wi-Fi P2P network through the plugin interface: plugins are created from a
 * registry by class name, called, and judged by the callbacks they make. The fixture owns one
 * network and a row of devices; a test configures the network first, then adds devices, then
 * usually joins them into a group whose host listens before its clients open sockets. Callbacks
 * run on another thread, so a test waits on a device's recorder for a named call with given
 * leading arguments, and only then reads what was recorded. Absence is shown by waiting for
 * something that must come later, not by a pause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"
#include "tests/platform/plugins/RecordingCallback.h"

namespace gsd {
namespace {

using P = WifiP2pPlugin;
using testing::Call;
using testing::Recorder;
using testing::Text;
// Passed to both startHost and startClient, so that the two sides meet on the same port.
constexpr int kPort = 28363;

// One device: its scene's registry, the plugin made from it, and what the plugin said.
struct Phone {
    // Declared before the plugin made from it, so it is destroyed after that plugin.
    PluginRegistry registry;
    SimulatedWifiNetwork::DeviceId id = 0;
    std::string address;
    std::unique_ptr<WifiP2pPlugin> plugin;
    // Shared with the plugin, so a test can still read what was heard after it destroys or
    // replaces the plugin.
    std::shared_ptr<Recorder> heard = std::make_shared<Recorder>();
};

// What Join learned from the callbacks. These are addresses inside the group, not Phone::address,
// and clientAddresses follows the order in which the clients were passed to Join.
struct Group {
    std::string ownerAddress;
    std::vector<std::string> clientAddresses;
};

class SimulatedWifiTest : public ::testing::Test {
protected:
    // Replaces any earlier network, so a test that runs several rounds must clear the phones
    // first; otherwise their plugins would outlive the network they belong to.
    void SetUpNetwork(SimulatedWifiConfig config) {
        network = std::make_unique<SimulatedWifiNetwork>(config);
        stepped = config.steppedClock;
    }

    // On a stepped clock nothing happens until time moves on: enough of it for any answer.
    void Settle() {
        // Five stepped seconds are well beyond the 300 ms delay used with this clock. On a running
        // clock this does nothing, and the WaitFor that follows does the waiting.
        if (stepped) network->AdvanceTime(std::chrono::seconds(5));
    }

    // A device whose plugin came from its registry by class name; initialised unless asked not to.
    Phone& AddPhone(const std::string& name, bool initialize = true) {
        // The default network is built only when the first device needs one. A test with its own
        // configuration must therefore call SetUpNetwork before its first AddPhone.
        if (!network) SetUpNetwork({});
        Phone& phone = phones.emplace_back();
        // AddDevice is handed the registry before Create looks up the class name in it, so these
        // steps cannot be swapped.
        phone.id = network->AddDevice(name, phone.registry);
        phone.address = network->DeviceAddress(phone.id);
        PluginCreation<P> created = phone.registry.Create<P>("com.varnel.library.wifip2p.WifiP2p");
        // A throw rather than an ASSERT, because gtest's ASSERT macros return without a value and
        // this method must return a reference. The exception fails the test.
        if (!created.plugin) throw std::runtime_error(created.error);
        phone.plugin = std::move(created.plugin);
        if (initialize) {
            phone.plugin->initialize(nullptr, phone.heard);
            // Time has to be stepped before the wait: on a stepped clock the answer would not come
            // while this thread sits in WaitFor.
            Settle();
            phone.heard->WaitFor("onInitialized");
        }
        return phone;
    }

    // The host creates a group and listens; each client connects, joins and opens its socket.
    Group Join(Phone& host, const std::vector<Phone*>& clients) {
        Group group;
        host.plugin->createGroup();
        Settle();
        // The first argument tells whether this device owns the group, the second is the owner's
        // address in the group. Waiting for "true" picks the owner's own report.
        group.ownerAddress = host.heard->WaitFor("onGroupFormed", {"true"}).args[1];
        host.plugin->startHost(kPort);
        for (Phone* client : clients) {
            client->plugin->connect(host.address);
            Settle();
            // The client must report the same owner address as the host did, since that is the
            // address it dials next.
            EXPECT_EQ(client->heard->WaitFor("onGroupFormed", {"false"}).args[1], group.ownerAddress);
            client->plugin->startClient(group.ownerAddress, kPort);
            Settle();
            const Call connected = client->heard->WaitFor("onConnectedToHost");
            EXPECT_EQ(connected.args[0], group.ownerAddress);
            // The second argument is the address this client was given in the group, which is the
            // name the host uses for it when sending or closing.
            group.clientAddresses.push_back(connected.args[1]);
            // Return only after the host has reported the link too, so that a test starts with
            // both ends knowing each other.
            host.heard->WaitFor("onPeerConnected", {connected.args[1]});
        }
        return group;
    }

    // Builds the list that Recorder::Texts should return, in its "sender:text" form: sender "A"
    // and count 3 give "A:0", "A:1", "A:2".
    static std::vector<std::string> Numbered(const std::string& sender, int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(sender + ":" + std::to_string(i));
        return texts;
    }

    // Declared first, destroyed last: plugins go before their network.
    std::unique_ptr<SimulatedWifiNetwork> network;
    // Copy of the current network's steppedClock setting; Settle may only advance a network that
    // was built with it, because AdvanceTime throws on others.
    bool stepped = false;
    // A deque, because AddPhone hands out references and emplace_back on a deque leaves references
    // to existing elements valid. A vector could move the phones when it grows.
    std::deque<Phone> phones;
};

TEST_F(SimulatedWifiTest, DiscoveryReportsTheOtherInitialisedDevicesWithAddressAndName) {
    Phone& searcher = AddPhone("Searcher");
    Phone& alice = AddPhone("Alice");
    Phone& bob = AddPhone("Bob");
    AddPhone("Switched off", false);

    searcher.plugin->discoverPeers();
    searcher.heard->WaitFor("onDiscoveryChanged", {Text(P::WIFI_P2P_DISCOVERY_STARTED)});
    // The list of found devices is read only after discovery has stopped, since before that it
    // could still be growing.
    searcher.heard->WaitFor("onDiscoveryChanged", {Text(P::WIFI_P2P_DISCOVERY_STOPPED)});

    std::vector<std::vector<std::string>> found;
    for (const Call& call : searcher.heard->Calls())
        if (call.name == "onDeviceFound") found.push_back(call.args);
    // Compares the whole list in order, so a repeated device, the searcher itself or the
    // uninitialised device would each fail it.
    EXPECT_EQ(found, (std::vector<std::vector<std::string>>{{alice.address, "Alice"}, {bob.address, "Bob"}}));
    EXPECT_NE(alice.address, bob.address);
}

TEST_F(SimulatedWifiTest, TheOwnerIsTheDeviceThatCreatedTheGroupElseTheDeviceAsked) {
    // The numbers are indexes into the devices array below. The row {-1, 1, 0, 0} means that
    // nobody creates a group, Second connects to First, and First must become the owner.
    struct Case {
        const char* name;
        int createsGroup;  // -1: nobody
        int connects;
        int asked;
        int owner;
    };
    const Case cases[] = {
        {"client connects to a group owner", 0, 1, 0, 0},
        {"owner connects to a free device", 0, 0, 1, 0},
        {"two free devices", -1, 1, 0, 0},
        {"two free devices, the other way", -1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Phones go before the network so that no plugin outlives it; AddPhone then builds a new
        // default network for this case.
        phones.clear();
        network.reset();
        // Braced initialisers are evaluated left to right, so First is added before Second and the
        // indexes match the names.
        Phone* devices[] = {&AddPhone("First"), &AddPhone("Second")};
        if (c.createsGroup >= 0) {
            devices[c.createsGroup]->plugin->createGroup();
            // Without this wait the connect could be handled while the creator is still free. In
            // the second row that would make the asked device the owner instead of the creator.
            devices[c.createsGroup]->heard->WaitFor("onGroupFormed", {"true"});
        }
        devices[c.connects]->plugin->connect(devices[c.asked]->address);

        Phone& owner = *devices[c.owner];
        // With two devices the other index is 1 minus the owner's: owner 1 gives member 0.
        Phone& member = *devices[1 - c.owner];
        const std::string ownerAddress = member.heard->WaitFor("onGroupFormed", {"false"}).args[1];
        EXPECT_EQ(owner.heard->WaitFor("onGroupFormed", {"true"}).args[1], ownerAddress);
        // Both roles have been reported by now, so these counts check that neither device was also
        // told the opposite role.
        EXPECT_EQ(owner.heard->Count("onGroupFormed", {"false"}), 0u);
        EXPECT_EQ(member.heard->Count("onGroupFormed", {"true"}), 0u);
        EXPECT_NE(ownerAddress, owner.address) << "the group owner address is the group's, not the device's";
    }
}

TEST_F(SimulatedWifiTest, HostAndClientsSeeEachOtherUnderTheGroupAddresses) {
    Phone& host = AddPhone("Host");
    Phone& first = AddPhone("First");
    Phone& second = AddPhone("Second");
    const Group group = Join(host, {&first, &second});
    ASSERT_EQ(group.clientAddresses.size(), 2u);
    EXPECT_NE(group.clientAddresses[0], group.clientAddresses[1]);
    EXPECT_NE(group.clientAddresses[0], group.ownerAddress);

    first.plugin->sendMessageToAll("from first");
    second.plugin->sendMessage({group.ownerAddress}, "from second");
    host.plugin->sendMessage({group.clientAddresses[0]}, "to first");
    ASSERT_TRUE(host.heard->WaitForTexts(2));
    ASSERT_TRUE(first.heard->WaitForTexts(1));

    // The two clients send independently, so their texts may reach the host in either order. After
    // sorting, the expected list relies on the first client's address comparing lower as a string.
    auto texts = host.heard->Texts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{group.clientAddresses[0] + ":from first",
                                               group.clientAddresses[1] + ":from second"}));
    EXPECT_EQ(first.heard->Texts(), (std::vector<std::string>{group.ownerAddress + ":to first"}));
}

TEST_F(SimulatedWifiTest, TextsArriveInOrderBothWaysOnAnotherThread) {
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    const Group group = Join(host, {&client});
    constexpr int kTexts = 200;
    // Sends alternate between the two sides, so each one receives while it is still sending.
    for (int i = 0; i < kTexts; ++i) {
        host.plugin->sendMessageToAll(std::to_string(i));
        client.plugin->sendMessageToAll(std::to_string(i));
    }
    ASSERT_TRUE(client.heard->WaitForTexts(kTexts));
    ASSERT_TRUE(host.heard->WaitForTexts(kTexts));
    EXPECT_EQ(client.heard->Texts(), Numbered(group.ownerAddress, kTexts));
    EXPECT_EQ(host.heard->Texts(), Numbered(group.clientAddresses[0], kTexts));

    for (const Phone* phone : {&host, &client})
        for (const Call& call : phone->heard->Calls())
            EXPECT_NE(call.thread, std::this_thread::get_id()) << call.name << " ran on the caller's thread";
}

TEST_F(SimulatedWifiTest, AHostReachesAllClientsOrAChosenSubset) {
    Phone& host = AddPhone("Host");
    Phone& first = AddPhone("First");
    Phone& second = AddPhone("Second");
    Phone& third = AddPhone("Third");
    const Group group = Join(host, {&first, &second, &third});
    const std::string& from = group.ownerAddress;

    host.plugin->sendMessageToAll("all");
    // The middle address is meant to match no client. It must be skipped without stopping the
    // send, as First is listed after it and still has to get the text.
    host.plugin->sendMessage({group.clientAddresses[2], "192.0.2.99", group.clientAddresses[0]}, "subset");
    // Acts as a marker: texts keep their order, so once a client has "end", anything sent earlier
    // has either arrived or never will. That makes it possible to check that Second missed
    // "subset".
    host.plugin->sendMessageToAll("end");
    for (Phone* client : {&first, &second, &third}) client->heard->WaitFor("onMessageReceived", {from, "end"});

    EXPECT_EQ(first.heard->Texts(), (std::vector<std::string>{from + ":all", from + ":subset", from + ":end"}));
    EXPECT_EQ(second.heard->Texts(), (std::vector<std::string>{from + ":all", from + ":end"}));
    EXPECT_EQ(third.heard->Texts(), (std::vector<std::string>{from + ":all", from + ":subset", from + ":end"}));
}

TEST_F(SimulatedWifiTest, LossProbabilityOneDeliversNothingAndZeroEverything) {
    for (double loss : {0.0, 1.0}) {
        SCOPED_TRACE(loss);
        phones.clear();
        SimulatedWifiConfig config;
        config.lossProbability = loss;
        SetUpNetwork(config);
        Phone& host = AddPhone("Host");
        Phone& client = AddPhone("Client");
        const Group group = Join(host, {&client});
        constexpr std::size_t kTexts = 50;
        for (std::size_t i = 0; i < kTexts; ++i) host.plugin->sendMessageToAll(std::to_string(i));
        // Any text not lost would be delivered before the disconnect that follows it.
        host.plugin->hostCloseConnection(group.clientAddresses[0]);
        client.heard->WaitFor("onPeerDisconnected");

        // With one client each send counts as one text. At loss 1.0 the 50 texts are counted as
        // sent and as lost and none arrives; at 0.0 all 50 arrive and none is lost.
        EXPECT_EQ(client.heard->Texts().size(), loss == 0.0 ? kTexts : 0);
        const SimulatedWifiTraffic traffic = network->Traffic();
        EXPECT_EQ(traffic.textsSent, kTexts);
        EXPECT_EQ(traffic.textsLost, loss == 0.0 ? 0 : kTexts);
    }
}

TEST_F(SimulatedWifiTest, AFixedSeedLosesTheSameTexts) {
    // Each run builds a new network and repeats the same calls in the same order, so the seed is
    // the only thing that differs between runs.
    auto run = [this](std::uint64_t seed) {
        phones.clear();
        SimulatedWifiConfig config;
        config.seed = seed;
        config.lossProbability = 0.4;
        SetUpNetwork(config);
        Phone& host = AddPhone("Host");
        Phone& client = AddPhone("Client");
        Join(host, {&client});
        constexpr int kTexts = 100;
        for (int i = 0; i < kTexts; ++i) client.plugin->sendMessageToAll(std::to_string(i));
        // Read straight after the last send, so the test relies on a loss being counted at the
        // time of sending. With 100 sent and 40 lost, the next line waits for 60 texts.
        const SimulatedWifiTraffic traffic = network->Traffic();
        EXPECT_TRUE(host.heard->WaitForTexts(traffic.textsSent - traffic.textsLost));
        std::vector<std::string> arrived;
        // Keeps only the text and not the sender's address, so the comparison is about which
        // numbers got through.
        for (const Call& call : host.heard->Calls())
            if (call.name == "onMessageReceived") arrived.push_back(call.args[1]);
        return arrived;
    };
    const std::vector<std::string> pattern = run(5);
    // A loss of 0.4 leaves about 60 of 100 texts on average. The wide bounds only make sure that
    // the pattern has both gaps and arrivals to compare.
    EXPECT_GT(pattern.size(), 20u);
    EXPECT_LT(pattern.size(), 80u);
    EXPECT_EQ(run(5), pattern);
    EXPECT_NE(run(6), pattern);
}

TEST_F(SimulatedWifiTest, DelayedAndDuplicatedTextsKeepTheirOrder) {
    SimulatedWifiConfig config;
    // With jitter as large as the mean, a later text can draw a shorter delay than the one before
    // it, and must still not overtake it.
    config.meanDelayMs = 15;
    config.jitterMs = 15;
    config.duplicateProbability = 0.3;
    SetUpNetwork(config);
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    Join(host, {&client});
    constexpr int kTexts = 100;
    for (int i = 0; i < kTexts; ++i) {
        host.plugin->sendMessageToAll(std::to_string(i));
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // spread the send times
    }
    const SimulatedWifiTraffic traffic = network->Traffic();
    // Without at least one duplicate the loop below would prove nothing about them.
    ASSERT_GT(traffic.textsDuplicated, 0u);
    // Each duplicate is a further callback: 100 texts with 30 duplicated make 130 calls to wait
    // for.
    ASSERT_TRUE(client.heard->WaitForTexts(kTexts + traffic.textsDuplicated));

    // Starting at -1 forces the first number to be 0. From there 0, 1, 1, 2 passes, while 0, 2 (a
    // gap) and 1, 0 (a step back) fail, so a duplicate has to come before the next text.
    int previous = -1;
    for (const Call& call : client.heard->Calls()) {
        if (call.name != "onMessageReceived") continue;
        const int number = std::stoi(call.args[1]);
        EXPECT_TRUE(number == previous || number == previous + 1) << number << " after " << previous;
        previous = number;
    }
    // As no step is larger than one, ending at 99 means every number arrived.
    EXPECT_EQ(previous, kTexts - 1);
}

// The soak's clock: a delay is a stretch of stepped time, whatever the wall clock does meanwhile.
TEST_F(SimulatedWifiTest, OnASteppedClockATextArrivesOnceItsDelayHasBeenStepped) {
    SimulatedWifiConfig config;
    config.steppedClock = true;
    config.meanDelayMs = 300;
    SetUpNetwork(config);
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    const Group group = Join(host, {&client});

    host.plugin->sendMessageToAll("shot");
    // One millisecond short of the 300 ms delay, so nothing may have arrived yet; the single
    // millisecond stepped afterwards completes it.
    network->AdvanceTime(std::chrono::milliseconds(299));
    EXPECT_TRUE(client.heard->Texts().empty());
    network->AdvanceTime(std::chrono::milliseconds(1));
    // Read without a wait: AdvanceTime must not return before the callbacks that fell due have
    // run, even though they run on another thread.
    EXPECT_EQ(client.heard->Texts(), (std::vector<std::string>{group.ownerAddress + ":shot"}));
    for (const Call& call : client.heard->Calls())
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call.name << " ran on the caller's thread";

    // A network with the default configuration runs on its own clock, so stepping it is refused as
    // a programming error.
    SimulatedWifiNetwork steady;
    EXPECT_THROW(steady.AdvanceTime(std::chrono::milliseconds(1)), std::logic_error);
}

TEST_F(SimulatedWifiTest, CutOffTellsBothSidesAndTheDeviceCanReconnectAfterRestore) {
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    Group group = Join(host, {&client});

    network->CutOff(client.id);
    host.heard->WaitFor("onPeerDisconnected", {group.clientAddresses[0]});
    client.heard->WaitFor("onPeerDisconnected", {group.ownerAddress});
    client.heard->WaitFor("onConnectionChanged", {"true", "false"});
    // Sent while the client is cut off. It must not be kept for later, which the last check of
    // this test confirms after the client has rejoined.
    host.plugin->sendMessageToAll("lost");
    client.plugin->connect(host.address);
    client.heard->WaitFor("onFailure", {"connect", Text(P::FAILURE_REASON_ERROR)});

    network->Restore(client.id);
    // Later waits look only at calls recorded from this mark on. Without it they would match the
    // onGroupFormed and onConnectedToHost that Join already caused, and return the old address.
    const std::size_t restored = client.heard->Mark();
    client.plugin->connect(host.address);
    EXPECT_EQ(client.heard->WaitFor("onGroupFormed", {"false"}, restored).args[1], group.ownerAddress);
    client.plugin->startClient(group.ownerAddress, kPort);
    const std::string localAddress = client.heard->WaitFor("onConnectedToHost", {}, restored).args[1];
    EXPECT_NE(localAddress, group.clientAddresses[0]) << "a rejoining member gets a new address";
    host.heard->WaitFor("onPeerConnected", {localAddress});
    host.plugin->sendMessage({localAddress}, "again");
    client.heard->WaitFor("onMessageReceived", {group.ownerAddress, "again"});
    EXPECT_EQ(client.heard->Texts(), (std::vector<std::string>{group.ownerAddress + ":again"}));
}

TEST_F(SimulatedWifiTest, CuttingOffTheOwnerEndsTheGroupForEveryClient) {
    Phone& host = AddPhone("Host");
    Phone& first = AddPhone("First");
    Phone& second = AddPhone("Second");
    const Group group = Join(host, {&first, &second});

    network->CutOff(host.id);
    // The owner loses every link at once and must hear one disconnect for each client address.
    for (const std::string& address : group.clientAddresses) host.heard->WaitFor("onPeerDisconnected", {address});
    for (Phone* client : {&first, &second}) {
        client->heard->WaitFor("onPeerDisconnected", {group.ownerAddress});
        client->heard->WaitFor("onConnectionChanged", {"true", "false"});
    }
}

TEST_F(SimulatedWifiTest, ClosingALinkInGoodOrderDeliversWhatTheCloserSentAndTellsOnlyTheOtherSide) {
    struct Case {
        const char* name;
        bool hostCloses;
    };
    for (const Case& c : {Case{"host closes the connection", true}, Case{"client leaves the group", false}}) {
        SCOPED_TRACE(c.name);
        phones.clear();
        SimulatedWifiConfig config;
        config.meanDelayMs = 40;  // texts are still in flight when the link closes
        SetUpNetwork(config);
        Phone& host = AddPhone("Host");
        Phone& client = AddPhone("Client");
        const Group group = Join(host, {&client});
        Phone& closer = c.hostCloses ? host : client;
        Phone& other = c.hostCloses ? client : host;
        const std::string closerAddress = c.hostCloses ? group.ownerAddress : group.clientAddresses[0];

        closer.plugin->sendMessageToAll("last words");
        // Sent before the link closes but by the side that does not close it, so it must be
        // dropped, while the closer's text sent just before is still delivered.
        other.plugin->sendMessageToAll("never read");
        if (c.hostCloses) host.plugin->hostCloseConnection(group.clientAddresses[0]);
        else client.plugin->disconnect();
        // Both sides send again after the close; neither text may show up in the lists checked
        // below.
        closer.plugin->sendMessageToAll("nobody hears this");
        other.plugin->sendMessageToAll("nor this");
        other.heard->WaitFor("onPeerDisconnected", {closerAddress});
        // A fresh client joining afterwards shows the host is still serving.
        Phone& late = AddPhone("Late");
        late.plugin->connect(host.address);
        late.heard->WaitFor("onGroupFormed", {"false"});
        // Uses the address from the first join, so the group must have survived the closed link
        // with its owner unchanged.
        late.plugin->startClient(group.ownerAddress, kPort);
        host.heard->WaitFor("onPeerConnected", {late.heard->WaitFor("onConnectedToHost").args[1]});

        // The order of these two kinds of call is the point: the closer's text has to come first,
        // then exactly one disconnect.
        std::vector<std::string> seen;
        for (const Call& call : other.heard->Calls())
            if (call.name == "onMessageReceived" || call.name == "onPeerDisconnected") seen.push_back(call.name);
        EXPECT_EQ(seen, (std::vector<std::string>{"onMessageReceived", "onPeerDisconnected"}));
        EXPECT_EQ(other.heard->Texts(), (std::vector<std::string>{closerAddress + ":last words"}));
        EXPECT_TRUE(closer.heard->Texts().empty());
        EXPECT_EQ(closer.heard->Count("onPeerDisconnected"), 0u);
    }
}

TEST_F(SimulatedWifiTest, AClientWaitsForItsHostToListenButNotForOneThatStoppedAccepting) {
    Phone& host = AddPhone("Host");
    Phone& early = AddPhone("Early");
    Phone& late = AddPhone("Late");
    host.plugin->createGroup();
    const std::string ownerAddress = host.heard->WaitFor("onGroupFormed", {"true"}).args[1];
    // Both clients become group members before the host stops accepting, so the later failure of
    // Late concerns its socket and not its membership.
    for (Phone* client : {&early, &late}) {
        client->plugin->connect(host.address);
        client->heard->WaitFor("onGroupFormed", {"false"});
    }

    early.plugin->startClient(ownerAddress, kPort);  // before the host listens
    host.plugin->startHost(kPort);
    // The early attempt must be held until the host listens and then succeed, without a second
    // startClient.
    const std::string earlyAddress = early.heard->WaitFor("onConnectedToHost").args[1];
    host.heard->WaitFor("onPeerConnected", {earlyAddress});

    host.plugin->stopAcceptingNewConnectionsOnHost();
    late.plugin->startClient(ownerAddress, kPort);
    late.heard->WaitFor("onConnectFailed", {ownerAddress});
    // Refusing new clients must leave existing links working.
    host.plugin->sendMessageToAll("still linked");
    early.heard->WaitFor("onMessageReceived", {ownerAddress, "still linked"});
    EXPECT_EQ(late.heard->Count("onConnectedToHost"), 0u);
}

TEST_F(SimulatedWifiTest, RejectedActionsReportTheActionAndReason) {
    Phone& phone = AddPhone("Phone");
    Phone& other = AddPhone("Other");
    phone.plugin->connect("02:00:00:00:ff:ff");
    phone.heard->WaitFor("onFailure", {"connect", Text(P::FAILURE_REASON_ERROR)});
    phone.plugin->createGroup();
    // The second request comes while the first group exists or is still being formed, and either
    // way must be answered as busy.
    phone.plugin->createGroup();
    phone.heard->WaitFor("onFailure", {"createGroup", Text(P::FAILURE_REASON_BUSY)});
    phone.heard->WaitFor("onGroupFormed", {"true"});
    other.plugin->createGroup();
    other.heard->WaitFor("onGroupFormed", {"true"});
    phone.plugin->connect(other.address);  // two owners cannot join
    // The failed connect at the start of this test is recorded too, but with the reason ERROR, so
    // waiting for BUSY cannot match it by mistake.
    phone.heard->WaitFor("onFailure", {"connect", Text(P::FAILURE_REASON_BUSY)});
    phone.plugin->startClient("192.0.2.1", kPort);  // no such host in the group
    phone.heard->WaitFor("onConnectFailed", {"192.0.2.1"});

    network->SetWifiEnabled(phone.id, false);
    // The switch must have been reported before the next action, so that the action is judged with
    // Wi-Fi off.
    phone.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_DISABLED)});
    phone.plugin->discoverPeers();
    phone.heard->WaitFor("onFailure", {"discoverPeers", Text(P::FAILURE_REASON_BUSY)});
}

TEST_F(SimulatedWifiTest, WifiSwitchesOffAndOnThroughItsStates) {
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    const Group group = Join(host, {&client});
    // Collects the arguments of each state change, which are the new state followed by the one it
    // replaced.
    auto wifiStates = [](const Phone& phone) {
        std::vector<std::vector<std::string>> states;
        for (const Call& call : phone.heard->Calls())
            if (call.name == "onWifiStateChanged") states.push_back(call.args);
        return states;
    };

    client.plugin->restartWifi();
    host.heard->WaitFor("onPeerDisconnected", {group.clientAddresses[0]});
    client.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_ENABLED)});
    // The pairs form a chain in which each second value is the first value of the pair before:
    // from 3 to 0, 1, 2 and back to 3.
    EXPECT_EQ(wifiStates(client), (std::vector<std::vector<std::string>>{{"0", "3"}, {"1", "0"}, {"2", "1"}, {"3", "2"}}));
    EXPECT_EQ(client.heard->Count("onPeerDisconnected"), 0u) << "the device restarting chose to";

    // Initialised with Wi-Fi off, the plugin says so and enableWifi switches it on.
    Phone& off = AddPhone("Off", false);
    // Switched off before initialize, so the recorder hears nothing of it and the list at the end
    // holds only the two steps of enableWifi, from 1 to 2 and from 2 to 3.
    network->SetWifiEnabled(off.id, false);
    off.plugin->initialize(nullptr, off.heard);
    off.heard->WaitFor("onInitialized", {Text(P::WIFI_STATE_DISABLED), "true"});
    off.plugin->enableWifi();
    off.heard->WaitFor("onStateChanged", {Text(P::WIFI_P2P_STATE_ENABLED)});
    EXPECT_EQ(wifiStates(off), (std::vector<std::vector<std::string>>{{"2", "1"}, {"3", "2"}}));
}

TEST_F(SimulatedWifiTest, ANewPluginOnTheSameDeviceStartsAfreshAndTheClearedOneHearsNothing) {
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    const Group group = Join(host, {&client});

    client.plugin->clear();
    host.heard->WaitFor("onPeerDisconnected", {group.clientAddresses[0]});
    // Counted once the host has seen the link go. The number must be the same at the end, whatever
    // the new plugin does on this device.
    const std::size_t heardBefore = client.heard->Calls().size();
    host.plugin->sendMessageToAll("to nobody");

    // The assignment also destroys the cleared plugin, while the device and its registry stay the
    // same.
    client.plugin = client.registry.Create<P>("com.varnel.library.wifip2p.WifiP2p").plugin;
    ASSERT_NE(client.plugin, nullptr);
    // A separate recorder keeps the new plugin's calls apart from the old one's, so that silence
    // on the old one can be checked.
    auto fresh = std::make_shared<Recorder>();
    client.plugin->initialize(nullptr, fresh);
    fresh->WaitFor("onInitialized", {Text(P::WIFI_STATE_ENABLED), "true"});
    client.plugin->connect(host.address);
    client.plugin->startClient(fresh->WaitFor("onGroupFormed", {"false"}).args[1], kPort);
    host.heard->WaitFor("onPeerConnected", {fresh->WaitFor("onConnectedToHost").args[1]});
    EXPECT_EQ(client.heard->Calls().size(), heardBefore);
    EXPECT_TRUE(fresh->Texts().empty());
}

TEST_F(SimulatedWifiTest, DestroyingAPluginWaitsForItsRunningCallbackAndSilencesTheRest) {
    SimulatedWifiConfig config;
    config.meanDelayMs = 5;
    config.jitterMs = 5;
    SetUpNetwork(config);
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    Join(host, {&client});

    // Atomic because the hook runs on the callback thread while the test thread reads and sets
    // these flags.
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> destroyed{false};
    std::atomic<int> afterDestruction{0};
    client.heard->SetHook([&](const Call& call) {
        if (destroyed) ++afterDestruction;
        // The exchange lets only the first text through to the sleep; later texts see true and
        // return at once, so the backlog is not slowed down.
        if (call.name != "onMessageReceived" || inside.exchange(true)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // still running while the plugin is destroyed
        finished = true;
    });
    for (int i = 0; i < 500; ++i) host.plugin->sendMessageToAll(std::to_string(i));
    ASSERT_TRUE(client.heard->WaitForTexts(1));

    client.plugin.reset();
    EXPECT_TRUE(finished) << "destroying the plugin returned while its callback ran";
    // Set only after reset has returned, so callbacks that ran while the plugin was being
    // destroyed are not counted.
    destroyed = true;
    host.plugin->sendMessageToAll("after");
    host.plugin.reset();
    // The network is gone before the counter is read, so a late delivery has had its chance to
    // show. The hook refers to locals of this test, and its recorder outlives them.
    network.reset();
    EXPECT_EQ(afterDestruction, 0);
}

TEST_F(SimulatedWifiTest, DestroyingTheNetworkWithTextsInFlightLeavesItsPluginsHarmless) {
    SimulatedWifiConfig config;
    // Half a second of delay keeps the texts below undelivered when the network is destroyed.
    config.meanDelayMs = 500;
    SetUpNetwork(config);
    Phone& host = AddPhone("Host");
    Phone& client = AddPhone("Client");
    Join(host, {&client});
    for (int i = 0; i < 100; ++i) host.plugin->sendMessageToAll(std::to_string(i));

    // The reverse of the fixture's usual order: here the plugins stay behind without a network.
    network.reset();
    const std::size_t heard = client.heard->Calls().size();
    host.plugin->sendMessageToAll("into the void");
    client.plugin->discoverPeers();
    // Calls on a plugin without its network must return without causing any callback, not even a
    // failure report.
    EXPECT_EQ(client.heard->Calls().size(), heard);
    EXPECT_TRUE(client.heard->Texts().empty());
    // The registry itself still exists, but with the network gone creation yields no plugin
    // instead of throwing.
    EXPECT_EQ(host.registry.Create<P>("com.varnel.library.wifip2p.WifiP2p").plugin, nullptr);
}

TEST(SimulatedWifiNetworkTest, ABadConfigurationIsRefused) {
    // Starts from the defaults and changes one field, so each refusal can only come from that
    // field.
    auto config = [](auto change) {
        SimulatedWifiConfig c;
        change(c);
        return c;
    };
    // NaN has a row of its own because it compares false with everything: a test for below 0 or
    // above 1 would let it pass.
    const SimulatedWifiConfig bad[] = {
        config([](SimulatedWifiConfig& c) { c.lossProbability = 1.5; }),
        config([](SimulatedWifiConfig& c) { c.duplicateProbability = -0.1; }),
        config([](SimulatedWifiConfig& c) { c.lossProbability = std::nan(""); }),
        config([](SimulatedWifiConfig& c) { c.meanDelayMs = -1; }),
        config([](SimulatedWifiConfig& c) { c.connectTimeoutMs = -5; }),
    };
    // The braces matter: with parentheses the statement would declare a new variable named c
    // instead of constructing a network from it.
    for (const SimulatedWifiConfig& c : bad) EXPECT_THROW(SimulatedWifiNetwork{c}, std::invalid_argument);

    SimulatedWifiNetwork network;
    // No device has been added, so the id is unknown and must be refused.
    EXPECT_THROW(network.CutOff(3), std::invalid_argument);
}

}  // namespace
}  // namespace gsd
