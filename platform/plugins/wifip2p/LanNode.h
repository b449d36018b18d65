#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CommandQueue.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/PollTable.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/wifip2p/FramedLinks.h"
#include "platform/plugins/wifip2p/LanConfig.h"
#include "platform/plugins/wifip2p/LanDiscovery.h"
#include "platform/plugins/wifip2p/LanLink.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd::detail {

// Lets through at most `burst` reports at once and one more per `interval`, so a peer that sends
// nothing but rubbish cannot flood the player with error notices.
class ReportLimiter {
public:
    using Clock = std::chrono::steady_clock;

    ReportLimiter(int burst, std::chrono::milliseconds interval);
    // True when a report may go now; otherwise it is counted as held back.
    bool Allow(Clock::time_point now);
    // How many were held back since the last one let through, and starts counting afresh.
    int TakeHeldBack();

private:
    const int mBurst;
    const std::chrono::milliseconds mInterval;
    double mTokens;
    Clock::time_point mLastRefill;
    int mHeldBack = 0;
};

// Everything the local-network plugin does, on its one I/O thread: the state of the network, the
// search, the host's lobby (its listening socket and its discovery answers), the links, and the
// callbacks. Other threads only post commands, which run here in the order posted.
class LanNode final : private FramedLinkOwner {
public:
    using Clock = std::chrono::steady_clock;
    using Callback = WifiP2pPlugin::Callback;
    using Command = CommandQueue<LanNode>::Command;

    LanNode(LanConfig config, std::shared_ptr<Callback> callback);
    LanNode(const LanNode&) = delete;
    LanNode& operator=(const LanNode&) = delete;

    // Any thread.
    void Post(Command command);
    // Any thread: no callback starts after this (a running one finishes), and Run returns soon.
    void Stop();

    // The I/O thread's body. Returns after Stop with every socket closed and the callback released.
    void Run();

    // The plugin's calls, on the I/O thread.
    void Initialize();
    void EnableWifi();
    void DiscoverPeers();
    void StopDiscovery();
    void Connect(const std::string& address);
    void CreateGroup();
    void StartHost();
    void StopAcceptingNewConnections();
    void HostCloseConnection(const std::string& address);
    void StartClient(const std::string& address);
    void Disconnect();
    void CancelConnect();
    void SendToAll(const std::string& message);
    void SendTo(const std::vector<std::string>& addresses, const std::string& message);
    void RestartWifi();

private:
    enum class Wifi { Disabled, Enabling, Enabled };

    struct Search {
        DiscoverySearch socket;
        Clock::time_point nextQuery;
        Clock::time_point ends;
        std::set<std::string> reported;
    };

    struct FoundPeer {
        Ipv4Endpoint link;
        std::string name;
    };

    // A connection this host accepted: waiting for its hello until `peer` is set.
    struct HostLink {
        LanLink link;
        std::string peer;
    };

    // This device's link to a host, from the connection attempt to the open link.
    struct ClientLink {
        enum class Stage { Connecting, Greeting, Formed, Started };
        std::uint64_t serial;
        std::string hostAddress;
        Stage stage = Stage::Connecting;
        UniqueFd connecting;
        std::optional<LanLink> link;
        Clock::time_point connectDeadline;
        bool startWanted = false;
        std::vector<std::string> held;  // messages that came before startClient
        std::size_t heldBytes = 0;

        bool Connecting() const { return stage <= Stage::Greeting; }
    };

    using Links = FramedLinks<HostLink, ClientLink>;

    enum class Target { Wake, Watch, Search, Responder, Listener, ClientConnecting, Link };
    using Watched = PollEntry<Target>;

    template <class Call>
    void Tell(Call call) {
        if (!mCommands.Stopping() && mCallback) call(*mCallback);
    }
    void Report(const std::string& method, std::string message);
    // What a peer sent, or failed to send, broke the link's rules.
    void ReportPeerFault(const std::string& method, std::string message);
    void ReportAs(std::string_view script, const std::string& method, std::string message);
    std::string PeerDetail(const std::string& peer) const;

    void Handle(const Watched& watched, short revents, Clock::time_point now);
    void CheckTimers(Clock::time_point now);
    int PollTimeoutMs(Clock::time_point now) const;
    void Shutdown();

    // Network state.
    std::vector<Ipv4Interface> SelectedInterfaces() const;
    void OnInterfacesChanged();
    void FinishEnabling();
    void GiveUpEnabling();
    void GoDown(bool lost);
    void TellThisDevice(int status, bool isGroupOwner);

    // Search.
    void StopSearch(bool tell);
    void OnAnswers();

    // Host lobby and links.
    bool OpenLobby();
    void CloseLobby();
    void ReopenResponder();
    std::uint32_t ListenAddress() const;
    void OnAcceptable(Clock::time_point now);
    void OnHostLinkReadable(std::uint64_t id, Clock::time_point now) override;
    bool AcceptPeer(HostLink& link, const lan::Hello& hello);
    void DropHostLink(std::uint64_t id, const char* fault) override;
    void EndHostLink(std::uint64_t id);
    std::size_t WaitingHostLinks() const;
    HostLink* FindPeer(const std::string& address);

    // Client link.
    void OnClientConnected(Clock::time_point now);
    void OnClientReadable(Clock::time_point now) override;
    void FormClientGroup();
    void StartClientLink();
    void FailClient(const char* fault) override;

    void LeaveGroup(bool lost);
    bool SendOn(LanLink& link, const std::string& message, const std::string& peer);
    lan::Hello OwnHello() const;
    LanLink::Limits LinkLimits() const;

    const LanConfig mConfig;
    const std::string mAddress;
    const std::string mName;
    std::shared_ptr<Callback> mCallback;
    CommandQueue<LanNode> mCommands;

    Ipv4Endpoint mGroup;
    Wifi mWifi = Wifi::Disabled;
    std::vector<Ipv4Interface> mInterfaces;
    InterfaceChangeWatch mWatch;
    std::optional<Clock::time_point> mProbeAt;
    std::optional<Clock::time_point> mEnableGiveUpAt;

    std::optional<Search> mSearch;
    std::map<std::string, FoundPeer> mFound;

    bool mOwner = false;
    UniqueFd mListener;
    std::uint16_t mListenPort = 0;
    std::optional<DiscoveryResponder> mResponder;
    std::optional<Clock::time_point> mAcceptPausedUntil;
    std::uint64_t mNextSerial = 1;

    Links mLinks;

    ReportLimiter mReports;

    PollTable<Watched> mPoll;
};

}  // namespace gsd::detail
