/*
 * Runs real LAN plugins against each other, and against hand-written UDP and TCP peers, over the
 * loopback interface. The fixture starts devices whose callbacks go into a recorder; a test takes
 * a mark in that record, makes a call and waits for the callback that must follow the mark.
 * Discovery goes through a multicast group on a port of the test's own, and its answer carries the
 * TCP port that links then use. Tests that take the network down do so in a separate network
 * namespace, and are skipped where none can be made.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/FrameWriter.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/wifip2p/LanProtocol.h"
#include "platform/plugins/wifip2p/LanWifiP2p.h"
#include "tests/platform/plugins/RecordingCallback.h"

namespace gsd {
namespace {

using namespace std::chrono_literals;
using P = WifiP2pPlugin;
using testing::Call;
using testing::Recorder;
using testing::Text;

// The bridge always passes the game's port; the plugin listens where its settings say.
constexpr int kBridgePort = 28363;
constexpr auto kShort = 500ms;  // the time-outs under test, long enough for a loaded machine
// The configurations below leave the group at its default, so the hand-written peers must use the
// same one to meet the plugins.
const std::string kGroup = LanConfig::DEFAULT_MULTICAST_GROUP;

// Address and port are stored in network byte order. Port 0 leaves the choice of a free port to
// the system when the socket is bound.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

sockaddr_in GroupAddress(std::uint16_t port) {
    sockaddr_in address = Loopback(port);
    ::inet_pton(AF_INET, kGroup.c_str(), &address.sin_addr);
    return address;
}

// A port nobody uses now, so parallel runs do not hear each other's searches.
std::uint16_t FreeUdpPort() {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM, 0));
    // Binding to port 0 makes the system pick a number, and getsockname reads it back. The socket
    // closes on return, which frees the port for the plugins to bind.
    sockaddr_in address = Loopback(0);
    ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void SetReceiveTimeout(int socket, std::chrono::milliseconds timeout) {
    // The limit is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. A limit
    // of zero would make the socket wait without end.
    timeval limit{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

std::string Frame(const std::string& text) { return FrameWriter::Encode(text); }
std::string HelloFrame(const lan::DeviceAddress& address, const std::string& name) {
    return Frame(lan::HelloText({address, name}));
}

// A UDP socket of the test on the loopback interface, speaking discovery datagrams by hand.
class DatagramPeer {
public:
    // Multicast leaves through the loopback interface, where the plugins under test listen.
    // Binding to a port chosen by the system gives the answers an address to come back to.
    DatagramPeer() : mSocket(::socket(AF_INET, SOCK_DGRAM, 0)) {
        const in_addr loopback{htonl(INADDR_LOOPBACK)};
        ::setsockopt(mSocket.Get(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
        sockaddr_in any = Loopback(0);
        ::bind(mSocket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any);
    }

    // Also hears the group, as a game's answering side does.
    void JoinGroup(std::uint16_t port) {
        // The constructor has already bound the first socket, and a socket cannot be bound twice,
        // so a new one takes its place. The multicast interface set on the old socket is not
        // carried over.
        mSocket = UniqueFd(::socket(AF_INET, SOCK_DGRAM, 0));
        // The plugins on this machine use the same port, so address reuse must be set before the
        // bind for the sockets to share it.
        const int on = 1;
        ::setsockopt(mSocket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in group = GroupAddress(port);
        ::bind(mSocket.Get(), reinterpret_cast<const sockaddr*>(&group), sizeof group);
        // Binding to the group's address alone brings no multicast in. The socket must also join
        // the group, on the loopback interface.
        ip_mreqn membership{};
        membership.imr_multiaddr = group.sin_addr;
        membership.imr_address.s_addr = htonl(INADDR_LOOPBACK);
        ::setsockopt(mSocket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    }

    void SendTo(const sockaddr_in& target, const std::string& datagram) const {
        ::sendto(mSocket.Get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    }

    // The next datagram and its sender, or nothing within `wait`.
    std::optional<std::pair<std::string, sockaddr_in>> Receive(std::chrono::milliseconds wait) const {
        SetReceiveTimeout(mSocket.Get(), wait);
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(mSocket.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // A time-out and a socket error both end up here. An empty datagram has length 0 and is
        // still returned as a datagram.
        if (got < 0) return std::nullopt;
        return std::make_pair(std::string(buffer, static_cast<std::size_t>(got)), from);
    }

    // Asks the group who has an open lobby; the first answer to this query, if any comes.
    std::optional<lan::DiscoveryAnswer> Ask(std::uint16_t port, std::chrono::milliseconds wait = kShort) const {
        // A fresh id for each question lets the loop below drop answers to earlier ones, along
        // with anything that does not parse.
        const std::uint64_t searchId = std::random_device{}();
        SendTo(GroupAddress(port), lan::EncodeQuery(searchId));
        // The wait starts anew with each datagram, so unrelated traffic can stretch the total
        // beyond `wait`.
        while (auto got = Receive(wait)) {
            std::optional<lan::DiscoveryAnswer> answer = lan::ParseAnswer(got->first);
            if (answer && answer->searchId == searchId) return answer;
        }
        return std::nullopt;
    }

private:
    UniqueFd mSocket;
};

// A TCP connection of the test to a host, saying whatever a case needs.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        const sockaddr_in target = Loopback(port);
        // The system completes a connection to a listening port by itself, so success shows that
        // the port is open, not that the host has accepted the peer.
        mConnected = ::connect(mSocket.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    }

    bool Connected() const { return mConnected; }

    // The host may close the link while this still writes; what it did not take does not matter.
    void Send(const std::string& bytes) const {
        ::send(mSocket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // True once the host has ended the link (end of stream or reset), whatever it sent before.
    bool WaitClosed() const {
        SetReceiveTimeout(mSocket.Get(), std::chrono::duration_cast<std::chrono::milliseconds>(testing::kWait));
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(mSocket.Get(), buffer, sizeof buffer, 0);
            if (got > 0) continue;
            // Running out of time shows up as EAGAIN or EWOULDBLOCK and means the link is still
            // open. Other errors, such as a reset, count as closed, because a host that closes
            // with unread bytes pending may cause a reset instead of a normal end.
            return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

private:
    UniqueFd mSocket;
    bool mConnected = false;
};

// Reads the current flags first and changes only the up bit, so the interface keeps its other
// settings. It acts on the network namespace of the calling thread, since the socket is created
// there; inside InOwnNetwork that is the private one.
bool SetLoopbackUp(bool up) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM, 0));
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    if (::ioctl(socket.Get(), SIOCGIFFLAGS, &request) != 0) return false;
    request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    return ::ioctl(socket.Get(), SIOCSIFFLAGS, &request) == 0;
}

// Runs `body` on a thread of its own inside a new network namespace with its loopback up, so a test
// can take that network down without touching the machine's; the plugins' threads started there
// live in it too. Returns why it could not, or "".
std::string InOwnNetwork(const std::function<void()>& body) {
    std::string problem;
    // unshare moves only the calling thread, which is why a thread is spent on it and the test's
    // own thread keeps its network. Joining at once keeps the captured references valid and makes
    // `problem` complete before it is returned.
    std::thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            problem = "a network namespace of the test's own needs root (" + ErrnoText(errno) + ")";
            return;
        }
        if (!SetLoopbackUp(true)) {
            problem = "the loopback of the new network namespace does not come up (" + ErrnoText(errno) + ")";
            return;
        }
        body();
    }).join();
    return problem;
}

// One plugin with what the tests need to recognise it: address and name as the callbacks spell
// them, and the recorder that the plugin reports to.
struct Device {
    std::string address;
    std::string name;
    std::unique_ptr<LanWifiP2p> plugin;
    std::shared_ptr<Recorder> heard = std::make_shared<Recorder>();
};

class LanWifiP2pTest : public ::testing::Test {
protected:
    // Loopback only, with a discovery port of this test's own and short times.
    LanConfig Config(const std::string& name) const {
        LanConfig config;
        config.address = lan::DeviceAddress::Random();
        config.name = name;
        // Port 0 lets the system choose, so several hosts can run at once. Clients learn the real
        // port from the discovery answer, and HostPort reads it there too.
        config.tcpPort = 0;
        config.discoveryPort = mDiscoveryPort;
        config.interfaceName = "lo";
        // At one query every 100 ms, a search has room for about 15, so a single datagram missed
        // on a loaded machine does not fail a test.
        config.discoveryDuration = 1500ms;
        config.queryInterval = 100ms;
        config.connectTimeout = 2s;
        config.helloTimeout = kShort;
        config.frameTimeout = kShort;
        config.enableWait = 200ms;
        // The allowance is well above the number of faults a single test causes, so no report is
        // held back unless a test lowers it.
        config.reportBurst = 100;
        return config;
    }

    Device& Add(const LanConfig& config) {
        Device& device = mDevices.emplace_back();
        device.address = config.address.ToString();
        device.name = config.name;
        device.plugin = std::make_unique<LanWifiP2p>(config);
        device.plugin->initialize(nullptr, device.heard);
        // Returns only after initialisation has been reported, so a test can rely on that callback
        // being in the record.
        device.heard->WaitFor("onInitialized");
        return device;
    }

    Device& Add(const std::string& name) { return Add(Config(name)); }

    Device& AddHost(const LanConfig& config) {
        Device& host = Add(config);
        host.plugin->createGroup();
        // The group must exist before the host starts in it. Group formation is reported later
        // through a callback, so the helper waits for it.
        host.heard->WaitFor("onGroupFormed", {"true", host.address});
        host.plugin->startHost(kBridgePort);
        return host;
    }

    Device& AddHost(const std::string& name) { return AddHost(Config(name)); }

    // The client searches, finds the host, forms the group with it and opens its link, as the bridge does.
    void Join(Device& host, Device& client) {
        // Both marks are taken before the first call, because a callback may arrive before the
        // wait for it begins. They also keep callbacks of an earlier join from satisfying these
        // waits, which matters where a test joins twice.
        const std::size_t clientMark = client.heard->Mark();
        const std::size_t hostMark = host.heard->Mark();
        client.plugin->discoverPeers();
        client.heard->WaitFor("onDeviceFound", {host.address, host.name}, clientMark);
        client.plugin->connect(host.address);
        client.heard->WaitFor("onGroupFormed", {"false", host.address}, clientMark);
        client.plugin->startClient(host.address, kBridgePort);
        client.heard->WaitFor("onConnectedToHost", {host.address, client.address}, clientMark);
        host.heard->WaitFor("onPeerConnected", {client.address}, hostMark);
    }

    // Every call made to the device so far has run: a call that always answers has been answered.
    static void Settle(Device& device) {
        // The word "settle" is no device address, so the connect fails and reports it. Tests that
        // expect something not to happen call this first, otherwise they might look before the
        // plugin has got to it.
        const std::size_t mark = device.heard->Mark();
        device.plugin->connect("settle");
        device.heard->WaitFor("onFailure", {"connect"}, mark);
    }

    // One text each way still gets through.
    static void ExpectLinkWorks(Device& host, Device& client, const std::string& tag) {
        // The tag must differ between calls in a test: with the marks, it keeps a late text of an
        // earlier check from passing for this one.
        const std::size_t hostMark = host.heard->Mark();
        const std::size_t clientMark = client.heard->Mark();
        client.plugin->sendMessageToAll("up " + tag);
        host.plugin->sendMessage({client.address}, "down " + tag);
        host.heard->WaitFor("onMessageReceived", {client.address, "up " + tag}, hostMark);
        client.heard->WaitFor("onMessageReceived", {host.address, "down " + tag}, clientMark);
    }

    std::uint16_t HostPort() const {
        const std::optional<lan::DiscoveryAnswer> answer = DatagramPeer().Ask(mDiscoveryPort, 2s);
        // Google Test's fatal assertions work only in functions that return void, so this helper
        // throws; the framework turns the exception into a failure of the test.
        if (!answer) throw std::runtime_error("no host answered");
        return answer->tcpPort;
    }

    static std::size_t CountSince(const Recorder& heard, std::size_t mark, const std::string& name,
                                  const std::vector<std::string>& args = {}) {
        // Works on one copy of the record, so callbacks arriving during the count do not disturb
        // it.
        const std::vector<Call> calls = heard.Calls();
        std::size_t count = 0;
        for (std::size_t i = mark; i < calls.size(); ++i) {
            const Call& call = calls[i];
            // The given arguments are compared with the first ones of the call, so an empty list
            // matches any call of that name. The size check comes first because std::equal reads
            // as many elements from the call as `args` has.
            const bool matches = call.name == name && call.args.size() >= args.size() &&
                                 std::equal(args.begin(), args.end(), call.args.begin());
            count += matches ? 1 : 0;
        }
        return count;
    }

    // Set when the fixture is constructed, which Google Test does anew for each test; all devices
    // of one test therefore share a port.
    const std::uint16_t mDiscoveryPort = FreeUdpPort();
    // Tests hold references to earlier devices while adding more. A deque keeps them valid when it
    // grows at the end; a vector would move its elements.
    std::deque<Device> mDevices;
};

TEST_F(LanWifiP2pTest, TwoDevicesFindEachOtherFormAGroupAndTalkBothWaysInOrder) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    EXPECT_EQ(client.heard->Calls().front().args, (std::vector<std::string>{Text(P::WIFI_STATE_ENABLED), "true"}));
    client.heard->WaitFor("onThisDeviceChanged", {Text(P::DEVICE_STATUS_AVAILABLE), "Client", client.address});
    Join(host, client);

    constexpr int kTexts = 200;
    // The text takes 30013 bytes: 30001 plain ones and 12 for the rest, where the accented letters
    // need two each and the ship four. It begins with the letter that also marks a message frame,
    // so only the marker may be stripped on arrival.
    const std::string big = "M" + std::string(30000, 'x') + "Grüße 🚢";
    for (int i = 0; i < kTexts; ++i) {
        host.plugin->sendMessageToAll("down " + std::to_string(i));
        client.plugin->sendMessage({host.address}, "up " + std::to_string(i));
    }
    client.plugin->sendMessageToAll(big);
    ASSERT_TRUE(client.heard->WaitForTexts(kTexts));
    ASSERT_TRUE(host.heard->WaitForTexts(kTexts + 1));
    // Whole lists are compared, so a lost, doubled or swapped text fails the test. The recorder
    // stores each text behind its sender's address and a colon.
    std::vector<std::string> down, up;
    for (int i = 0; i < kTexts; ++i) {
        down.push_back(host.address + ":down " + std::to_string(i));
        up.push_back(client.address + ":up " + std::to_string(i));
    }
    up.push_back(client.address + ":" + big);
    EXPECT_EQ(client.heard->Texts(), down);
    EXPECT_EQ(host.heard->Texts(), up);

    client.plugin->disconnect();
    host.heard->WaitFor("onPeerDisconnected", {client.address});
    client.heard->WaitFor("onConnectionChanged", {"true", "false"});
    EXPECT_EQ(client.heard->Count("onPeerDisconnected"), 0u) << "the side that closes hears nothing of it";
    // The test makes its plugin calls from this thread, so a callback carrying its id would have
    // run inside one of those calls.
    for (const Device* device : {&host, &client})
        for (const Call& call : device->heard->Calls())
            EXPECT_NE(call.thread, std::this_thread::get_id()) << call.name << " ran on the caller's thread";
}

TEST_F(LanWifiP2pTest, AHostThatClosesALinkDeliversWhatItSentFirst) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);
    for (int i = 0; i < 50; ++i) host.plugin->sendMessageToAll(std::to_string(i));
    // The close is requested straight after the sends, when some texts may still be waiting to go
    // out. The client must get all 50, the last being "49", before it hears that the link ended.
    host.plugin->hostCloseConnection(client.address);
    client.heard->WaitFor("onPeerDisconnected", {host.address});
    EXPECT_EQ(client.heard->Texts().size(), 50u);
    EXPECT_EQ(client.heard->Texts().back(), host.address + ":49");
    // Checking that something did not happen needs the host to have worked through the close
    // first.
    Settle(host);
    EXPECT_EQ(host.heard->Count("onPeerDisconnected"), 0u);
}

TEST_F(LanWifiP2pTest, OnlyAnOpenLobbyAnswersSearchesAndItAnswersOnlyQueries) {
    Device& host = Add("Host");
    const DatagramPeer asker;
    EXPECT_FALSE(asker.Ask(mDiscoveryPort)) << "initialised but not hosting";

    host.plugin->createGroup();
    host.heard->WaitFor("onGroupFormed", {"true"});
    // An answer that should come may take a while on a loaded machine; one that should not, gets the short wait.
    const std::optional<lan::DiscoveryAnswer> answer = asker.Ask(mDiscoveryPort, 2s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->address.ToString(), host.address);
    EXPECT_EQ(answer->name, "Host");
    EXPECT_TRUE(RawPeer(answer->tcpPort).Connected());

    const std::string query = lan::EncodeQuery(5);
    // A query is 14 bytes long, four of magic, one each of version and kind and eight of id, so
    // cutting it to 13 leaves it one short. Each datagram is followed by its own wait, so an
    // unwanted answer is tied to the bytes that caused it.
    for (const std::string& foreign : {std::string(), std::string("hello"), query.substr(0, 13), query + "x",
                                       "GSDX" + query.substr(4), lan::EncodeAnswer({5, answer->address, 1, "x"}),
                                       std::string(600, 'q')}) {
        asker.SendTo(GroupAddress(mDiscoveryPort), foreign);
        EXPECT_FALSE(asker.Receive(100ms)) << "answered " << foreign.size() << " foreign bytes";
    }

    // The call is carried out later, on the plugin's side, hence the Settle. Afterwards both ways
    // in must be shut: searches get no answer, and the TCP port learned earlier refuses
    // connections.
    host.plugin->stopAcceptingNewConnectionsOnHost();
    Settle(host);
    EXPECT_FALSE(asker.Ask(mDiscoveryPort)) << "after the host stopped accepting";
    EXPECT_FALSE(RawPeer(answer->tcpPort).Connected());

    host.plugin->disconnect();
    const std::size_t regrouped = host.heard->Mark();  // before the call: its answer may come at once
    host.plugin->createGroup();
    host.heard->WaitFor("onGroupFormed", {"true"}, regrouped);
    EXPECT_TRUE(asker.Ask(mDiscoveryPort, 2s)) << "a new group opens the lobby again";
    host.plugin->disconnect();
    Settle(host);
    EXPECT_FALSE(asker.Ask(mDiscoveryPort)) << "after leaving the group";
}

TEST_F(LanWifiP2pTest, ASearchReportsOnlyWellFormedAnswersToItself) {
    Device& searcher = Add("Searcher");
    DatagramPeer fake;
    fake.JoinGroup(mDiscoveryPort);
    searcher.plugin->discoverPeers();
    searcher.heard->WaitFor("onDiscoveryChanged", {Text(P::WIFI_P2P_DISCOVERY_STARTED)});

    std::optional<std::pair<std::string, sockaddr_in>> query;
    // Skips whatever else reaches the group until a query parses. If nothing arrives for two
    // seconds, `query` is left empty and the assertion after the loop reports it.
    while ((query = fake.Receive(2s)) && !lan::ParseQuery(query->first)) {
    }
    ASSERT_TRUE(query);
    const std::uint64_t searchId = *lan::ParseQuery(query->first);
    const lan::DeviceAddress fakeAddress = lan::DeviceAddress::Random();
    const std::uint16_t closedPort = FreeUdpPort();  // nothing listens there for TCP either
    std::string otherVersion = lan::EncodeAnswer({searchId, lan::DeviceAddress::Random(), 1, "Future"});
    // The encoder writes only its own version, so byte 4 is overwritten afterwards. The answer is
    // well formed apart from that.
    otherVersion[4] = 2;
    for (const std::string& answer :
         {lan::EncodeAnswer({searchId + 1, lan::DeviceAddress::Random(), 1, "Stale"}), otherVersion,
          lan::EncodeAnswer({searchId, *lan::DeviceAddress::Parse(searcher.address), 1, "Myself"}),
          std::string("rubbish"), std::string(600, 'a'), lan::EncodeAnswer({searchId, fakeAddress, closedPort, "Fake"})})
        fake.SendTo(query->second, answer);

    // Waiting for the search to end, not for the first device, gives a wrongly accepted answer
    // time to show up. Of the six answers only the one named "Fake" may be reported, and only
    // once.
    searcher.heard->WaitFor("onDiscoveryChanged", {Text(P::WIFI_P2P_DISCOVERY_STOPPED)});
    std::vector<std::vector<std::string>> found;
    for (const Call& call : searcher.heard->Calls())
        if (call.name == "onDeviceFound") found.push_back(call.args);
    EXPECT_EQ(found, (std::vector<std::vector<std::string>>{{fakeAddress.ToString(), "Fake"}}));

    // A peer that answers but does not listen fails the connection, and a later one still works.
    searcher.plugin->connect(fakeAddress.ToString());
    searcher.heard->WaitFor("onConnectFailed", {fakeAddress.ToString()});
    // This address is well formed, but no search has found it. That is refused as a failed call,
    // while a device that was found but does not listen is reported through onConnectFailed.
    searcher.plugin->connect("02:00:00:00:00:99");
    searcher.heard->WaitFor("onFailure", {"connect", Text(P::FAILURE_REASON_ERROR)});
    Device& host = AddHost("Host");
    Join(host, searcher);
}

TEST_F(LanWifiP2pTest, BadInputClosesThatLinkWithAReportAndTheMatchGoesOn) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);
    const std::uint16_t port = HostPort();

    // The fixed seed makes the noise the same in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(256, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    // Builds a whole frame and keeps its first four bytes, the length. A case can then announce a
    // length and send something else: 65537 is one byte over 64 KiB, and 100 is never reached by
    // the eight bytes that follow.
    auto header = [](std::uint32_t length) { return Frame(std::string(length, 'x')).substr(0, 4); };
    const lan::DeviceAddress raw = lan::DeviceAddress::Random();
    const std::string hello = HelloFrame(raw, "Raw");

    struct Case {
        const char* name;
        std::string bytes;
        const char* tag;  // nullptr: any report
    };
    // Cases that begin with `hello` get past the greeting and then go wrong; the others fail
    // before or during it. Both time-outs come into play: one for a greeting that does not arrive,
    // one for a frame that stops halfway.
    const Case cases[] = {
        {"a frame longer than 64 KiB", hello + header(65537) + std::string(70000, 'M'), "frame-too-long"},
        {"a length that never completes", hello + header(100) + "Mpartial", "frame-incomplete"},
        {"random bytes", noise, nullptr},
        {"invalid UTF-8", hello + Frame("M\xff\xfe"), "frame-not-utf8"},
        {"a second hello", hello + hello, "hello-repeated"},
        {"no hello at all", "", "hello-not-received-in-time"},
        {"half a hello", hello.substr(0, 9), "hello-not-received-in-time"},
        {"a message before the hello", Frame("Mhi"), "hello-missing"},
        {"an unknown frame kind", hello + Frame("Zzz"), "frame-unknown-kind"},
        {"a hello of another version", Frame("H2\n" + raw.ToString() + "\nRaw"), "hello-version-unsupported"},
        {"the host's own address", HelloFrame(*lan::DeviceAddress::Parse(host.address), "Raw"), "hello-address-taken"},
        {"a connected player's address", HelloFrame(*lan::DeviceAddress::Parse(client.address), "Raw"),
         "hello-address-taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = host.heard->Mark();
        RawPeer peer(port);
        ASSERT_TRUE(peer.Connected());
        peer.Send(c.bytes);
        EXPECT_TRUE(peer.WaitClosed());
        const Call report = host.heard->WaitFor("onError", {std::string(P::PEER_FAULT_SCRIPT)}, mark);
        if (c.tag) {
            // The tag is what stands before the first semicolon. Without a semicolon, find returns
            // npos and substr keeps the whole text.
            EXPECT_EQ(report.args[2].substr(0, report.args[2].find(';')), c.tag) << report.args[2];
        }
        EXPECT_EQ(report.args[2].find("127.0.0.1"), std::string::npos) << "addresses of the network stay inside";
        // A peer that was announced is also announced gone.
        Settle(host);
        // Peers refused at the greeting give 0 on both sides, and those that went wrong later give
        // 1 on both. The test therefore needs no note of which case is which.
        EXPECT_EQ(CountSince(*host.heard, mark, "onPeerConnected", {raw.ToString()}),
                  CountSince(*host.heard, mark, "onPeerDisconnected", {raw.ToString()}));
        EXPECT_EQ(CountSince(*host.heard, mark, "onPeerDisconnected", {client.address}), 0u);
        ExpectLinkWorks(host, client, c.name);
    }
}

TEST_F(LanWifiP2pTest, AHundredConnectionsAtOnceAreAllClosedAndReportsStayFew) {
    LanConfig config = Config("Host");
    // The upper bound of five reports at the end of the test rests on these two values: five at
    // once, with a minute as the interval so that the allowance does not refill meanwhile.
    config.reportBurst = 5;
    config.reportInterval = 60s;
    Device& host = AddHost(config);
    Device& client = Add("Client");
    Join(host, client);
    const std::uint16_t port = HostPort();
    const std::size_t mark = host.heard->Mark();

    constexpr int kConnections = 100;
    std::vector<UniqueFd> sockets;
    for (int i = 0; i < kConnections; ++i) {
        // Non-blocking sockets let connect return before the connection stands, so the hundred
        // attempts overlap instead of following one another.
        sockets.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        const sockaddr_in target = Loopback(port);
        ::connect(sockets.back().Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target);
    }
    ExpectLinkWorks(host, client, "during the flood");

    // Each one ends: refused at once beyond the waiting room's size, or after the hello time-out.
    int open = kConnections;
    std::vector<bool> closed(kConnections, false);
    const auto deadline = std::chrono::steady_clock::now() + testing::kWait;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> fds;
        // The list is rebuilt in the order of `sockets`, so index i means the same connection here
        // and in `closed`.
        for (const UniqueFd& socket : sockets) fds.push_back({socket.Get(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), 100);
        for (int i = 0; i < kConnections; ++i) {
            if (closed[i] || fds[i].revents == 0) continue;
            char buffer[512];
            const ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            // End of stream and errors such as a refusal or reset both count as closed. EAGAIN
            // means there was nothing to read after all, and the connection stays in the count.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed[i] = true;
                --open;
            }
        }
    }
    EXPECT_EQ(open, 0);
    const std::size_t reports = CountSince(*host.heard, mark, "onError");
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, 5u);
    ExpectLinkWorks(host, client, "after the flood");

    // The listener still serves a proper newcomer.
    const lan::DeviceAddress newcomer = lan::DeviceAddress::Random();
    {
        // Leaving the scope closes the peer's socket, and that is what brings the
        // onPeerDisconnected awaited afterwards.
        RawPeer peer(port);
        peer.Send(HelloFrame(newcomer, "Late"));
        host.heard->WaitFor("onPeerConnected", {newcomer.ToString()}, mark);
    }
    host.heard->WaitFor("onPeerDisconnected", {newcomer.ToString()}, mark);
}

TEST_F(LanWifiP2pTest, WithoutANetworkWifiIsOffAndSwitchingItOnGivesUpClearly) {
    LanConfig config = Config("Offline");
    // No interface of this name is expected to exist, so the plugin finds no network although the
    // machine has one.
    config.interfaceName = "gsd-absent0";
    Device& device = Add(config);
    EXPECT_EQ(device.heard->Calls().front().args, (std::vector<std::string>{Text(P::WIFI_STATE_DISABLED), "true"}));
    device.heard->WaitFor("onStateChanged", {Text(P::WIFI_P2P_STATE_DISABLED)});

    device.plugin->createGroup();
    device.heard->WaitFor("onFailure", {"createGroup", Text(P::FAILURE_REASON_BUSY)});
    device.plugin->discoverPeers();
    device.heard->WaitFor("onFailure", {"discoverPeers", Text(P::FAILURE_REASON_BUSY)});

    const std::size_t mark = device.heard->Mark();
    device.plugin->enableWifi();
    // The first argument is the new state and the second the one before it. The wait asks for
    // both, to catch the step that ends the attempt once the 200 ms of enableWait have run out.
    device.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_DISABLED), Text(P::WIFI_STATE_DISABLING)}, mark);
    std::vector<std::vector<std::string>> states;
    for (const Call& call : device.heard->Calls())
        if (call.name == "onWifiStateChanged") states.push_back(call.args);
    // The list covers the whole life of the device and has three entries, so starting without a
    // network reports no change of Wi-Fi state; the initial state comes with the first callback.
    EXPECT_EQ(states, (std::vector<std::vector<std::string>>{
                          {Text(P::WIFI_STATE_ENABLING), Text(P::WIFI_STATE_DISABLED)},
                          {Text(P::WIFI_STATE_DISABLING), Text(P::WIFI_STATE_ENABLING)},
                          {Text(P::WIFI_STATE_DISABLED), Text(P::WIFI_STATE_DISABLING)},
                      }));
}

// Without a network a restart is answered as switching on is: Wi-Fi comes up, then gives up.
TEST_F(LanWifiP2pTest, ARestartWithoutANetworkEndsWithWifiOff) {
    struct Case {
        const char* situation;
        bool enablePending;
        std::vector<std::string> states;  // since the mark
    };
    const std::string on = Text(P::WIFI_STATE_ENABLING);
    const std::string off = Text(P::WIFI_STATE_DISABLED);
    const std::string goingOff = Text(P::WIFI_STATE_DISABLING);
    // When switching on is already under way, the restart reports the enabling state a second
    // time. The two attempts still end together, with a single step down to off.
    const Case cases[] = {
        {"Wi-Fi off", false, {on, goingOff, off}},
        {"Wi-Fi being switched on", true, {on, on, goingOff, off}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        LanConfig config = Config("Offline");
        config.interfaceName = "gsd-absent0";
        Device& device = Add(config);
        // The mark precedes both calls, so the enabling state of a pending switch-on is part of
        // the list.
        const std::size_t mark = device.heard->Mark();
        if (c.enablePending) device.plugin->enableWifi();
        device.plugin->restartWifi();
        device.heard->WaitFor("onWifiStateChanged", {off, goingOff}, mark);
        Settle(device);
        std::vector<std::string> states;
        const std::vector<Call> calls = device.heard->Calls();
        for (std::size_t i = mark; i < calls.size(); ++i)
            if (calls[i].name == "onWifiStateChanged") states.push_back(calls[i].args[0]);
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(LanWifiP2pTest, ANetworkComingUpDuringARestartSwitchesWifiOn) {
    const std::string problem = InOwnNetwork([this] {
        LanConfig config = Config("Device");
        // The wait is raised from 200 ms to 5 s so that the test has time to bring the interface
        // up before the plugin gives up.
        config.enableWait = 5s;
        Device& device = Add(config);
        // A failed assertion leaves only this lambda. It is still recorded as a failure, and since
        // `problem` stays empty the test is not skipped.
        ASSERT_TRUE(SetLoopbackUp(false));
        device.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_DISABLED)});
        const std::size_t mark = device.heard->Mark();
        device.plugin->restartWifi();
        device.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_ENABLING)}, mark);
        ASSERT_TRUE(SetLoopbackUp(true));
        device.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_ENABLED), Text(P::WIFI_STATE_ENABLING)}, mark);
        // The devices live in this network, so they are ended here, before the thread that made it
        // finishes. Left to the fixture, they would outlive the body.
        mDevices.clear();
    });
    if (!problem.empty()) GTEST_SKIP() << problem;
}

TEST_F(LanWifiP2pTest, RestartingWifiClosesTheLinksAndTheDeviceCanJoinAgain) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);

    const std::size_t mark = client.heard->Mark();
    client.plugin->restartWifi();
    client.heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_ENABLED), Text(P::WIFI_STATE_ENABLING)}, mark);
    // No mark is needed, because the host has not lost this client before.
    host.heard->WaitFor("onPeerDisconnected", {client.address});
    std::vector<std::string> states;
    for (std::size_t i = mark; i < client.heard->Calls().size(); ++i)
        if (client.heard->Calls()[i].name == "onWifiStateChanged") states.push_back(client.heard->Calls()[i].args[0]);
    EXPECT_EQ(states, (std::vector<std::string>{Text(P::WIFI_STATE_DISABLING), Text(P::WIFI_STATE_DISABLED),
                                                Text(P::WIFI_STATE_ENABLING), Text(P::WIFI_STATE_ENABLED)}));
    // The client ended the link itself by restarting, so only the host is told. When the network
    // fails instead, both sides are.
    EXPECT_EQ(CountSince(*client.heard, mark, "onPeerDisconnected"), 0u);

    // The host keeps its group through the client's restart, so the client can search and join
    // again without any call to the host.
    Join(host, client);
    ExpectLinkWorks(host, client, "after the restart");
}

TEST_F(LanWifiP2pTest, TheNetworkGoingAwayEndsEveryLinkAndItsReturnIsNoticed) {
    const std::string problem = InOwnNetwork([this] {
        Device& host = AddHost("Host");
        Device& client = Add("Client");
        Join(host, client);
        const std::size_t hostMark = host.heard->Mark();
        const std::size_t clientMark = client.heard->Mark();

        ASSERT_TRUE(SetLoopbackUp(false));
        // Both devices must have noticed the loss before the interface comes back; otherwise a
        // short outage might go unseen by one of them.
        for (Device* device : {&host, &client}) {
            const std::size_t mark = device == &host ? hostMark : clientMark;
            device->heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_DISABLED)}, mark);
            device->heard->WaitFor("onStateChanged", {Text(P::WIFI_P2P_STATE_DISABLED)}, mark);
        }
        host.heard->WaitFor("onPeerDisconnected", {client.address}, hostMark);
        client.heard->WaitFor("onPeerDisconnected", {host.address}, clientMark);

        ASSERT_TRUE(SetLoopbackUp(true));
        for (Device* device : {&host, &client}) {
            const std::size_t mark = device == &host ? hostMark : clientMark;
            device->heard->WaitFor("onWifiStateChanged", {Text(P::WIFI_STATE_ENABLED)}, mark);
            device->heard->WaitFor("onStateChanged", {Text(P::WIFI_P2P_STATE_ENABLED)}, mark);
        }
        EXPECT_FALSE(DatagramPeer().Ask(mDiscoveryPort)) << "the group went with the network, and its lobby";
        host.plugin->createGroup();
        // The mark was taken after the first group had formed, so only the new group can satisfy
        // this wait.
        host.heard->WaitFor("onGroupFormed", {"true"}, hostMark);
        Join(host, client);
        ExpectLinkWorks(host, client, "after the network came back");
        mDevices.clear();
    });
    if (!problem.empty()) GTEST_SKIP() << problem;
}

TEST_F(LanWifiP2pTest, ATextTooLongForAFrameIsReportedAndTheLinkStays) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);
    // An empty frame is just its four length bytes, so the text has 70004 bytes, well over the
    // limit of 64 KiB.
    client.plugin->sendMessageToAll(std::string(FrameWriter::Encode("").size() + 70000, 'x'));
    const Call report = client.heard->WaitFor("onError");
    EXPECT_EQ(report.args[1], "sendMessage");
    // rfind starting at position 0 can match only there, so this asks whether the report begins
    // with the tag.
    EXPECT_EQ(report.args[2].rfind("message-too-long", 0), 0u) << report.args[2];
    ExpectLinkWorks(host, client, "after the refused text");
}

TEST_F(LanWifiP2pTest, AfterClearNoCallbackRunsAndThePeerIsTold) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);
    client.plugin->clear();
    // Counted as soon as clear() returns. A callback that was still on its way would raise the
    // number by the end of the test, after the host has seen the link end and tried to send once
    // more.
    const std::size_t heard = client.heard->Calls().size();
    host.heard->WaitFor("onPeerDisconnected", {client.address});
    host.plugin->sendMessageToAll("anyone?");
    Settle(host);
    EXPECT_EQ(client.heard->Calls().size(), heard);
}

TEST_F(LanWifiP2pTest, ClearFromInsideACallbackLetsItFinishAndSilencesTheRest) {
    Device& host = AddHost("Host");
    Device& client = Add("Client");
    Join(host, client);
    // The recorder runs the hook within the callback, so clear() is called while the plugin is
    // still waiting for that callback to return. The lambda holds a plain pointer, valid because
    // the plugin lives until the last line of the test.
    host.heard->SetHook([plugin = host.plugin.get()](const Call& call) {
        if (call.name == "onMessageReceived") plugin->clear();
    });
    for (int i = 0; i < 3; ++i) client.plugin->sendMessageToAll("text " + std::to_string(i));
    ASSERT_TRUE(host.heard->WaitForTexts(1));
    client.heard->WaitFor("onPeerDisconnected", {host.address});
    // Three texts were sent, but the first one's callback cleared the plugin, so the other two
    // must not be delivered even if they had already arrived.
    EXPECT_EQ(host.heard->Texts().size(), 1u);
    // Destroying the plugin here makes its shutdown after such a clear() part of the test.
    host.plugin.reset();
}

}  // namespace
}  // namespace gsd
