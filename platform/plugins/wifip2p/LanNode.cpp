/*
 * Runs the local-network plugin as one poll loop that owns the discovery sockets, the listener and
 * the TCP links, and tells the game of changes through the callback. Post and Stop just reach the
 * command queue; commands, socket handlers and timers all run in turn inside Run. A host opens its
 * lobby with CreateGroup, and an accepted link becomes a peer once its hello is accepted. A client
 * searches, connects to a found address, forms the group on the host's hello, and gets messages
 * after StartClient. Links are looked up by id or serial, because a handler or callback may end
 * them at any step.
 */
#include "platform/plugins/wifip2p/LanNode.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/ui/UiUtf8.h"

namespace gsd::detail {

namespace {

using P = WifiP2pPlugin;

constexpr const char* SCRIPT = "LanWifiP2p";
constexpr int LISTEN_BACKLOG = 128;
constexpr std::size_t MAX_ACCEPTS_PER_WAKE = 64;
constexpr std::size_t MAX_FOUND_PEERS = 32;
constexpr auto ACCEPT_PAUSE = std::chrono::seconds(1);
// Interface changes come in bursts; the network is looked at once they settle.
constexpr auto PROBE_DELAY = std::chrono::milliseconds(200);
// Without change notices (the kernel refused the netlink socket) the network is looked at this often.
constexpr auto PROBE_INTERVAL_UNWATCHED = std::chrono::seconds(5);

// The order counts and the names do not: the same interfaces listed in another order are taken as
// a change, which costs no more than opening the responder again.
bool SameInterfaces(const std::vector<Ipv4Interface>& a, const std::vector<Ipv4Interface>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Ipv4Interface& x, const Ipv4Interface& y) {
        return x.index == y.index && x.address == y.address;
    });
}

}  // namespace

// ---- ReportLimiter ----------------------------------------------------------------------------

ReportLimiter::ReportLimiter(int burst, std::chrono::milliseconds interval)
    : mBurst(std::max(burst, 1)), mInterval(interval), mTokens(mBurst), mLastRefill(Clock::now()) {}

// A token bucket. With a burst of 5 and an interval of 2000 ms, five reports pass at once and the
// sixth is held back; three seconds later 1.5 tokens have been earned, so one report passes and
// 0.5 stays for the next. Fractions are kept, so refused calls in between do not slow the refill.
bool ReportLimiter::Allow(Clock::time_point now) {
    if (mInterval.count() > 0) {
        const double earned = std::chrono::duration<double>(now - mLastRefill) / mInterval;
        mTokens = std::min<double>(mBurst, mTokens + earned);
    } else {
        // An interval of zero turns the limit off: the bucket is full before each call, and the
        // burst is at least 1.
        mTokens = mBurst;
    }
    mLastRefill = now;
    if (mTokens < 1.0) {
        ++mHeldBack;
        return false;
    }
    mTokens -= 1.0;
    return true;
}

int ReportLimiter::TakeHeldBack() { return std::exchange(mHeldBack, 0); }

// ---- thread and loop --------------------------------------------------------------------------

LanNode::LanNode(LanConfig config, std::shared_ptr<Callback> callback)
    : mConfig(std::move(config)),
      mAddress(mConfig.address.ToString()),
      mName(lan::DeviceNameFrom(mConfig.name, lan::FALLBACK_DEVICE_NAME)),
      mCallback(std::move(callback)),
      mReports(mConfig.reportBurst, mConfig.reportInterval) {
    // A group that cannot be parsed becomes address 0, which Initialize reports and OpenLobby
    // refuses.
    mGroup.address = ParseIpv4(mConfig.multicastGroup).value_or(0);
    mGroup.port = static_cast<std::uint16_t>(mConfig.discoveryPort);
}

void LanNode::Post(Command command) { mCommands.Post(std::move(command)); }

void LanNode::Stop() { mCommands.Stop(); }

void LanNode::Run() {
    // Without the descriptor no command could wake the loop, so it never starts. Nothing has been
    // opened yet, so letting go of the callback is all the cleanup there is.
    if (!mCommands.Valid()) {
        Tell([](Callback& c) { c.onError(SCRIPT, "initialize", "no-event-descriptor"); });
        mCallback.reset();
        return;
    }
    while (!mCommands.Stopping()) {
        // The list is built afresh each round, because handlers open, close and replace sockets
        // between polls.
        mPoll.Clear();
        mPoll.Watch(mCommands.Fd(), POLLIN, {Target::Wake});
        mPoll.Watch(mWatch.Fd(), POLLIN, {Target::Watch});
        if (mSearch) mPoll.Watch(mSearch->socket.Fd(), POLLIN, {Target::Search});
        if (mResponder) mPoll.Watch(mResponder->Fd(), POLLIN, {Target::Responder});
        // A paused listener is left out, since the connections still waiting on it would make poll
        // return at once.
        if (mListener && !mAcceptPausedUntil) mPoll.Watch(mListener.Get(), POLLIN, {Target::Listener});
        // A non-blocking connect shows its end, good or bad, by the socket becoming writable.
        if (mLinks.client && mLinks.client->connecting)
            mPoll.Watch(mLinks.client->connecting.Get(), POLLOUT, {Target::ClientConnecting, mLinks.client->serial});
        mLinks.WatchAll([this](int fd, short events, Links::Kind kind, std::uint64_t id) {
            mPoll.Watch(fd, events, {Target::Link, id, kind});
        });

        const int ready = mPoll.Poll(PollTimeoutMs(Clock::now()));
        if (ready < 0 && errno != EINTR) {
            Tell([error = errno](Callback& c) { c.onError(SCRIPT, "poll", "poll-failed;\r\n" + ErrnoText(error)); });
            break;
        }
        const Clock::time_point now = Clock::now();
        // Handlers may end links that come later in the list, so each is looked up by its id again.
        for (std::size_t i = 0; i < mPoll.Size() && !mCommands.Stopping(); ++i)
            if (mPoll.Revents(i) != 0) Handle(mPoll.At(i), mPoll.Revents(i), now);
        // The clock is read again, as the handlers may have taken long enough for a deadline to
        // pass.
        if (!mCommands.Stopping()) CheckTimers(Clock::now());
    }
    Shutdown();
}

void LanNode::Handle(const Watched& watched, short revents, Clock::time_point now) {
    switch (watched.target) {
        case Target::Wake:
            mCommands.RunPosted(*this);
            break;
        case Target::Watch:
            mWatch.Drain();
            // Counted from the first notice of a burst. Later ones do not push it back, so steady
            // changes cannot put the look off for ever.
            if (!mProbeAt) mProbeAt = now + PROBE_DELAY;
            break;
        case Target::Search:
            if (mSearch) OnAnswers();
            break;
        case Target::Responder:
            if (mResponder)
                mResponder->Serve({0, mConfig.address, mListenPort, mName}, now);
            break;
        case Target::Listener:
            OnAcceptable(now);
            break;
        case Target::ClientConnecting:
            // A command run earlier in this round may have dropped this attempt and begun another;
            // the serial tells the two apart.
            if (mLinks.client && mLinks.client->serial == watched.id && mLinks.client->connecting)
                OnClientConnected(now);
            break;
        case Target::Link:
            mLinks.Handle(watched.link, watched.id, revents, now, *this);
            break;
    }
}

void LanNode::CheckTimers(Clock::time_point now) {
    if (mProbeAt && now >= *mProbeAt) {
        mProbeAt.reset();
        OnInterfacesChanged();
        if (mWatch.Fd() < 0) mProbeAt = now + PROBE_INTERVAL_UNWATCHED;
    }
    // Tested after the probe, which clears this deadline when it finds a network, so a network
    // found in the same round wins over giving up.
    if (mEnableGiveUpAt && now >= *mEnableGiveUpAt) GiveUpEnabling();
    if (mAcceptPausedUntil && now >= *mAcceptPausedUntil) mAcceptPausedUntil.reset();
    if (mSearch) {
        // The end is tested before the next query. With the defaults, queries go out at the start
        // and then about once a second, and at six seconds the search ends without sending one
        // more.
        if (now >= mSearch->ends) {
            StopSearch(true);
        } else if (now >= mSearch->nextQuery) {
            mSearch->socket.SendQuery(mInterfaces, mGroup);
            mSearch->nextQuery = now + mConfig.queryInterval;
        }
    }
    mLinks.CheckTimers(now, *this);
}

// Gives the time to the nearest deadline. Any new timer that CheckTimers acts on has to be
// considered here as well, or the loop may sleep past it.
int LanNode::PollTimeoutMs(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](std::optional<Clock::time_point> deadline) {
        if (deadline && (!next || *deadline < *next)) next = deadline;
    };
    consider(mProbeAt);
    consider(mEnableGiveUpAt);
    consider(mAcceptPausedUntil);
    if (mSearch) {
        consider(mSearch->ends);
        consider(mSearch->nextQuery);
    }
    mLinks.Deadlines(consider);
    // No deadline at all: poll waits until a descriptor is ready.
    if (!next) return -1;
    if (*next <= now) return 0;
    // Rounded up, so the loop never wakes just before a deadline and spins until it passes.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    // With 1.2 ms left this waits 2 ms. The cap of a minute keeps the value well inside an int;
    // waking early does no harm, as the timeout is then worked out again.
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 60'000));
}

// Nothing is told to the game from here: the search is reset directly and not through StopSearch,
// and the links close without disconnect calls. The callback goes last.
void LanNode::Shutdown() {
    mSearch.reset();
    CloseLobby();
    mLinks.CloseAll();
    mWatch.Close();
    mCallback.reset();
}

void LanNode::Report(const std::string& method, std::string message) { ReportAs(SCRIPT, method, std::move(message)); }

void LanNode::ReportPeerFault(const std::string& method, std::string message) {
    ReportAs(P::PEER_FAULT_SCRIPT, method, std::move(message));
}

// Own reports and peer faults draw on the same budget. What was held back is counted and added to
// the next report that passes: after three refused ones it ends in ";held-back-reports-3".
void LanNode::ReportAs(std::string_view script, const std::string& method, std::string message) {
    if (!mReports.Allow(Clock::now())) return;
    if (const int heldBack = mReports.TakeHeldBack(); heldBack > 0)
        message += ";held-back-reports-" + std::to_string(heldBack);
    Tell([&](Callback& c) { c.onError(std::string(script), method, message); });
}

std::string LanNode::PeerDetail(const std::string& peer) const {
    return ";\r\npeer-" + (peer.empty() ? std::string("unknown") : peer);
}

// ---- the plugin's calls -----------------------------------------------------------------------

void LanNode::Initialize() {
    // Without change notices a timed look takes their place; CheckTimers sets the next one after
    // each look while the watch has no descriptor.
    if (!mWatch.Open()) mProbeAt = Clock::now() + PROBE_INTERVAL_UNWATCHED;
    mInterfaces = SelectedInterfaces();
    const bool up = !mInterfaces.empty();
    // The first state is set directly, without passing through Enabling, and onInitialized carries
    // it to the game.
    mWifi = up ? Wifi::Enabled : Wifi::Disabled;
    Tell([up](Callback& c) { c.onInitialized(up ? P::WIFI_STATE_ENABLED : P::WIFI_STATE_DISABLED, true); });
    Tell([up](Callback& c) { c.onStateChanged(up ? P::WIFI_P2P_STATE_ENABLED : P::WIFI_P2P_STATE_DISABLED); });
    if (up) TellThisDevice(P::DEVICE_STATUS_AVAILABLE, false);
    if (mGroup.address == 0) Report("initialize", "multicast-group-invalid;\r\ngroup-" + mConfig.multicastGroup);
    if (!mConfig.addressProblem.empty())
        Report("initialize", "device-address-not-kept;\r\n" + mConfig.addressProblem);
}

void LanNode::EnableWifi() {
    // A call while enabled or already enabling is ignored without an answer. RestartWifi sets
    // Disabled first so that its own call gets past this.
    if (mWifi != Wifi::Disabled) return;
    mWifi = Wifi::Enabling;
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED); });
    mInterfaces = SelectedInterfaces();
    if (!mInterfaces.empty()) return FinishEnabling();
    // A desktop cannot switch a network on; it waits a little for one to come up.
    mEnableGiveUpAt = Clock::now() + mConfig.enableWait;
}

void LanNode::DiscoverPeers() {
    if (mWifi != Wifi::Enabled) {
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_BUSY); });
        return;
    }
    // A new search while one runs starts over and reports every peer again.
    mSearch.reset();
    // Connect takes its endpoints from this map, so a peer of the last search can be reached again
    // only after it answers the new one.
    mFound.clear();
    Search search;
    int error = 0;
    if (!search.socket.Open(error)) {
        Report("discoverPeers", "search-socket-failed;\r\n" + ErrnoText(error));
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_ERROR); });
        return;
    }
    const Clock::time_point now = Clock::now();
    search.ends = now + mConfig.discoveryDuration;
    search.nextQuery = now + mConfig.queryInterval;
    // The first query goes out at once; nextQuery, set above, is the time of the second.
    search.socket.SendQuery(mInterfaces, mGroup);
    mSearch = std::move(search);
    Tell([](Callback& c) { c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STARTED); });
}

void LanNode::StopDiscovery() { StopSearch(true); }

void LanNode::Connect(const std::string& address) {
    if (mLinks.client && mLinks.client->hostAddress == address) return;  // already on the way there
    // A device has one role at a time, so a host, or a client of some other host, is busy.
    if (mWifi != Wifi::Enabled || mOwner || mLinks.client) {
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_CONNECT), P::FAILURE_REASON_BUSY); });
        return;
    }
    // The address names a device and not a network endpoint. The endpoint comes from that device's
    // answer, so a device that was not found cannot be connected to.
    const auto found = mFound.find(address);
    if (found == mFound.end()) {
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_CONNECT), P::FAILURE_REASON_ERROR); });
        return;
    }
    int error = 0;
    UniqueFd socket = StartTcpConnect(found->second.link, error);
    if (!socket) {
        Tell([&address](Callback& c) { c.onConnectFailed(address); });
        return;
    }
    ClientLink client;
    // Serials and host link ids come from the same counter, so a number is not given to a later
    // link.
    client.serial = mNextSerial++;
    client.hostAddress = address;
    client.connecting = std::move(socket);
    client.connectDeadline = Clock::now() + mConfig.connectTimeout;
    mLinks.client = std::move(client);
}

void LanNode::CreateGroup() {
    if (mWifi != Wifi::Enabled || mOwner || mLinks.client) {
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_CREATE_GROUP), P::FAILURE_REASON_BUSY); });
        return;
    }
    if (!OpenLobby()) {
        Tell([](Callback& c) { c.onFailure(std::string(P::ACTION_CREATE_GROUP), P::FAILURE_REASON_ERROR); });
        return;
    }
    // Set only after the lobby is open, so a failure above leaves no group to undo.
    mOwner = true;
    StopSearch(true);
    Tell([](Callback& c) { c.onConnectionChanged(true, true); });
    Tell([this](Callback& c) { c.onGroupFormed(true, mAddress); });
    TellThisDevice(P::DEVICE_STATUS_CONNECTED, true);
}

// The lobby opened with the group; only a host that stopped accepting opens it again.
void LanNode::StartHost() {
    if (mOwner && !mListener) OpenLobby();
}

// Peers that have said their hello stay connected. Links without one are closed silently, since
// the game was never told of them. mOwner stays set, which lets StartHost open the lobby again.
void LanNode::StopAcceptingNewConnections() {
    CloseLobby();
    std::erase_if(mLinks.hosts, [](const auto& entry) { return entry.second.peer.empty(); });
}

void LanNode::HostCloseConnection(const std::string& address) {
    for (auto it = mLinks.hosts.begin(); it != mLinks.hosts.end(); ++it) {
        if (it->second.peer != address) continue;
        // Finish sends the end of the stream, and the socket is kept a while so the peer can read
        // what was sent before it. There is no onPeerDisconnected, as the game itself asked for
        // this.
        mLinks.Linger(it->second.link.Finish());
        mLinks.hosts.erase(it);
        return;
    }
}

void LanNode::StartClient(const std::string& address) {
    if (!mLinks.client || mLinks.client->hostAddress != address) {
        Tell([&address](Callback& c) { c.onConnectFailed(address); });
        return;
    }
    // Before the host's hello the wish is kept in startWanted and FormClientGroup carries it out;
    // once started, a second call does nothing. The comparisons rely on the stages being declared
    // in the order they are reached.
    if (mLinks.client->stage == ClientLink::Stage::Formed) StartClientLink();
    else if (mLinks.client->stage < ClientLink::Stage::Formed) mLinks.client->startWanted = true;
}

void LanNode::Disconnect() { LeaveGroup(false); }

void LanNode::CancelConnect() {
    // Drops an attempt that has not formed a group, with no callback. A formed link is left alone;
    // Disconnect ends that.
    if (mLinks.client && mLinks.client->stage < ClientLink::Stage::Formed) mLinks.client.reset();
}

void LanNode::SendToAll(const std::string& message) {
    // The addresses are collected first because SendTo erases a host link that fails, which must
    // not happen while this walks the same map.
    std::vector<std::string> everyone;
    for (const auto& [id, host] : mLinks.hosts)
        if (!host.peer.empty()) everyone.push_back(host.peer);
    if (mLinks.client && mLinks.client->stage >= ClientLink::Stage::Formed)
        everyone.push_back(mLinks.client->hostAddress);
    SendTo(everyone, message);
}

// Checks the message once, before any link is touched, so a bad message costs one report and no
// links. The longest that passes is MAX_FRAME_BYTES - 1 bytes, which leaves room for the kind
// character.
void LanNode::SendTo(const std::vector<std::string>& addresses, const std::string& message) {
    // The frame's text is the message after its one kind character.
    if (message.size() + 1 > FrameReader::MAX_FRAME_BYTES) {
        Report("sendMessage", "message-too-long;\r\nbytes-" + std::to_string(message.size()));
        return;
    }
    if (!Utf8IsWellFormed(message)) {
        Report("sendMessage", "message-not-utf8");
        return;
    }
    // An address with no link behind it is skipped, as a write to a closed socket would be.
    for (const std::string& address : addresses) {
        if (mLinks.client && mLinks.client->stage >= ClientLink::Stage::Formed &&
            mLinks.client->hostAddress == address) {
            if (!SendOn(*mLinks.client->link, message, address)) FailClient(nullptr);
            continue;
        }
        for (auto& [id, host] : mLinks.hosts) {
            if (host.peer != address) continue;
            // This erases the entry that `host` refers to and makes the loop's iterator invalid,
            // so the break has to follow at once.
            if (!SendOn(host.link, message, address)) EndHostLink(id);
            break;
        }
    }
}

// False tells the caller to end the link. A full queue is reported because the peer has stopped
// reading; a failed socket shows to the game as a lost peer alone.
bool LanNode::SendOn(LanLink& link, const std::string& message, const std::string& peer) {
    switch (link.Send(message)) {
        case LanLink::Sent::Ok: return true;
        case LanLink::Sent::QueueFull:
            Report("sendMessage", "send-queue-full" + PeerDetail(peer));
            return false;
        case LanLink::Sent::TooLong:
        case LanLink::Sent::NotUtf8:  // both refused before any link is tried
        case LanLink::Sent::Failed: return false;
    }
    return false;
}

void LanNode::RestartWifi() {
    // A search, a group or a link can begin only while enabled, so the other states have nothing
    // to take down.
    if (mWifi == Wifi::Enabled) GoDown(false);
    mWifi = Wifi::Disabled;  // an enable still waiting starts over, so the restart is answered too
    // The sockets that outlive a restart are opened afresh too.
    mWatch.Close();
    if (!mWatch.Open()) mProbeAt = Clock::now() + PROBE_INTERVAL_UNWATCHED;
    mFound.clear();
    EnableWifi();
}

// ---- network state ----------------------------------------------------------------------------

std::vector<Ipv4Interface> LanNode::SelectedInterfaces() const {
    std::vector<Ipv4Interface> selected = UpIpv4Interfaces();
    std::erase_if(selected, [this](const Ipv4Interface& interface) {
        return mConfig.interfaceName.empty() ? interface.loopback : interface.name != mConfig.interfaceName;
    });
    return selected;
}

void LanNode::OnInterfacesChanged() {
    std::vector<Ipv4Interface> now = SelectedInterfaces();
    // Compared before mInterfaces is replaced by the new list.
    const bool changed = !SameInterfaces(now, mInterfaces);
    mInterfaces = std::move(now);
    const bool up = !mInterfaces.empty();
    switch (mWifi) {
        case Wifi::Enabled:
            // The responder's group memberships belong to the interfaces it was opened with, so a
            // changed list needs a new one. A running search needs nothing, as each query is sent
            // over the current list.
            if (!up) GoDown(true);
            else if (changed && mResponder) ReopenResponder();
            break;
        case Wifi::Enabling:
            if (up) FinishEnabling();
            break;
        case Wifi::Disabled:
            if (!up) break;
            // A network that comes up by itself goes through Enabling too, so the game sees the
            // same steps as after EnableWifi.
            mWifi = Wifi::Enabling;
            Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED); });
            FinishEnabling();
            break;
    }
}

void LanNode::FinishEnabling() {
    mWifi = Wifi::Enabled;
    // Left set, this timer would fire later and declare the network off although it came up.
    mEnableGiveUpAt.reset();
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLED, P::WIFI_STATE_ENABLING); });
    Tell([](Callback& c) { c.onStateChanged(P::WIFI_P2P_STATE_ENABLED); });
    TellThisDevice(P::DEVICE_STATUS_AVAILABLE, false);
}

// The network did not come: Wi-Fi stays off, which the lobby tells the player.
void LanNode::GiveUpEnabling() {
    // onStateChanged is not called, because the last state the game got from it was already
    // disabled. A network that comes up later is still picked up by OnInterfacesChanged.
    mWifi = Wifi::Disabled;
    mEnableGiveUpAt.reset();
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLING); });
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING); });
}

// `lost`: the network went away, so this side is told of its links too; otherwise (a restart) it
// closes them itself and hears nothing of them.
void LanNode::GoDown(bool lost) {
    // Set before LeaveGroup, which reads it to tell the game whether the network is still
    // available.
    mWifi = Wifi::Disabled;
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED); });
    StopSearch(true);
    LeaveGroup(lost);
    Tell([](Callback& c) { c.onStateChanged(P::WIFI_P2P_STATE_DISABLED); });
    Tell([](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING); });
}

void LanNode::TellThisDevice(int status, bool isGroupOwner) {
    Tell([&](Callback& c) { c.onThisDeviceChanged(status, mName, mAddress, isGroupOwner); });
}

// ---- search -----------------------------------------------------------------------------------

void LanNode::StopSearch(bool tell) {
    // Callers need not check for a search, and the stop is told once. The found peers are kept, so
    // Connect still works after the search has ended.
    if (!mSearch) return;
    mSearch.reset();
    if (tell) Tell([](Callback& c) { c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STOPPED); });
}

void LanNode::OnAnswers() {
    for (DiscoverySearch::Found& found : mSearch->socket.ReadAnswers()) {
        const std::string address = found.answer.address.ToString();
        // A device that hosts can hear its own answer, as queries loop back on the same machine.
        // Peers answer each query of a search, so those already reported are skipped.
        if (address == mAddress || mSearch->reported.count(address) != 0) continue;
        // The map is emptied when a search starts, so this caps one search at 32 devices; the rest
        // of the batch is dropped.
        if (mFound.size() >= MAX_FOUND_PEERS) break;
        mSearch->reported.insert(address);
        mFound[address] = FoundPeer{found.link, found.answer.name};
        Tell([&](Callback& c) { c.onDeviceFound(address, found.answer.name); });
        Tell([](Callback& c) { c.onPeersChanged(); });
    }
}

// ---- host -------------------------------------------------------------------------------------

std::uint32_t LanNode::ListenAddress() const {
    // Bound to the chosen interface when there is one, so a test on loopback stays there.
    if (!mConfig.interfaceName.empty() && mInterfaces.size() == 1) return mInterfaces.front().address;
    return htonl(INADDR_ANY);
}

bool LanNode::OpenLobby() {
    TcpListening listening =
        ListenTcp(ListenAddress(), static_cast<std::uint16_t>(mConfig.tcpPort), LISTEN_BACKLOG);
    if (!listening.socket) {
        Report("createGroup", "listen-failed;\r\n" + ErrnoText(listening.error));
        return false;
    }
    // The responder and the listener stay local until both are open, so a failure closes whatever
    // was opened when the function returns and leaves the members as they were.
    DiscoveryResponder responder;
    int error = 0;
    if (mGroup.address == 0 || !responder.Open(mInterfaces, mGroup, error)) {
        Report("createGroup", "discovery-listen-failed;\r\n" + ErrnoText(error));
        return false;
    }
    mListener = std::move(listening.socket);
    // The port really in use, which may differ from tcpPort. Discovery answers carry this one.
    mListenPort = listening.port;
    mResponder = std::move(responder);
    mAcceptPausedUntil.reset();
    return true;
}

void LanNode::CloseLobby() {
    mListener.Reset();
    mResponder.reset();
    mAcceptPausedUntil.reset();
}

void LanNode::ReopenResponder() {
    DiscoveryResponder responder;
    int error = 0;
    // The new responder binds while the old one is still open, which SO_REUSEADDR permits. If it
    // fails, the old one stays and goes on answering on the interfaces it still has.
    if (responder.Open(mInterfaces, mGroup, error)) mResponder = std::move(responder);
}

std::size_t LanNode::WaitingHostLinks() const {
    return static_cast<std::size_t>(std::count_if(mLinks.hosts.begin(), mLinks.hosts.end(),
                                                  [](const auto& entry) { return entry.second.peer.empty(); }));
}

LanNode::HostLink* LanNode::FindPeer(const std::string& address) {
    for (auto& [id, host] : mLinks.hosts)
        if (host.peer == address) return &host;
    return nullptr;
}

void LanNode::OnAcceptable(Clock::time_point now) {
    // Bounded so that a rush of connections cannot hold up the other links; what is left keeps the
    // listener readable for the next round. The listener is tested each time, as the report below
    // calls the game.
    for (std::size_t accepted = 0; mListener && accepted < MAX_ACCEPTS_PER_WAKE; ++accepted) {
        UniqueFd socket(::accept4(mListener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket) {
            const int error = errno;
            // These concern a single call or connection, so the next one is tried.
            if (error == EINTR || error == ECONNABORTED) continue;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors or memory: stop listening a moment instead of spinning on it.
                mAcceptPausedUntil = now + ACCEPT_PAUSE;
                Report("accept", "accept-failed;\r\n" + ErrnoText(error));
            }
            return;
        }
        // Accepted and then closed, since a connection left in the backlog would keep the listener
        // readable and wake the loop again and again.
        if (WaitingHostLinks() >= mConfig.maxWaitingConnections) {
            ReportPeerFault("accept", "too-many-connections-waiting-for-hello");
            continue;  // the socket closes here
        }
        TuneTcpLink(socket.Get());
        mLinks.hosts.emplace(mNextSerial++, HostLink{LanLink(std::move(socket), OwnHello(), LinkLimits(), now), {}});
    }
}

void LanNode::OnHostLinkReadable(std::uint64_t id, Clock::time_point now) {
    HostLink& host = mLinks.hosts.at(id);
    LanLink::Input input = host.link.Read(now);
    // A refused peer has been reported by AcceptPeer, so no fault is passed on. A hello that comes
    // with a fault in the same read is not accepted: the link stays unnamed, and its messages are
    // dropped with it.
    if (input.hello && !input.fault && !AcceptPeer(host, *input.hello)) return DropHostLink(id, nullptr);
    if (!host.peer.empty()) {
        for (const std::string& message : input.messages) {
            Tell([&](Callback& c) { c.onMessageReceived(host.peer, message); });
            // The callback may have stopped the node, after which no more messages are delivered.
            if (mCommands.Stopping()) return;
        }
    }
    if (input.fault) return DropHostLink(id, input.fault);
    if (input.ended) EndHostLink(id);
}

// Names the link after the peer and tells of it, or reports why the peer is refused.
bool LanNode::AcceptPeer(HostLink& host, const lan::Hello& hello) {
    const std::string address = hello.address.ToString();
    const char* refusal = nullptr;
    // The address is what the game uses to name a link, so it must differ from this device's and
    // from those of the other peers. This link has no name yet and is not counted as a peer below:
    // with maxPeers at 8 and eight peers named, the ninth is refused.
    if (address == mAddress || FindPeer(address)) refusal = "hello-address-taken";
    else if (mLinks.hosts.size() - WaitingHostLinks() >= mConfig.maxPeers) refusal = "too-many-peers";
    if (refusal) {
        ReportPeerFault("receive", std::string(refusal) + PeerDetail(address));
        return false;
    }
    host.peer = address;
    Tell([&address](Callback& c) { c.onPeerConnected(address); });
    return true;
}

void LanNode::DropHostLink(std::uint64_t id, const char* fault) {
    auto found = mLinks.hosts.find(id);
    if (found == mLinks.hosts.end()) return;
    // Copied, because the entry is erased before the game is told, and the callback then finds the
    // link already gone.
    const std::string peer = found->second.peer;
    if (fault) ReportPeerFault("receive", std::string(fault) + PeerDetail(peer));
    mLinks.hosts.erase(found);
    if (!peer.empty()) Tell([&peer](Callback& c) { c.onPeerDisconnected(peer); });
}

void LanNode::EndHostLink(std::uint64_t id) { DropHostLink(id, nullptr); }

// ---- client -----------------------------------------------------------------------------------

void LanNode::OnClientConnected(Clock::time_point now) {
    // The socket also becomes writable when the connection failed; the pending error tells which
    // it was.
    if (PendingSocketError(mLinks.client->connecting.Get()) != 0) return FailClient(nullptr);
    mLinks.client->link.emplace(std::move(mLinks.client->connecting), OwnHello(), LinkLimits(), now);
    mLinks.client->connecting.Reset();
    mLinks.client->stage = ClientLink::Stage::Greeting;
}

void LanNode::OnClientReadable(Clock::time_point now) {
    const std::uint64_t serial = mLinks.client->serial;
    LanLink::Input input = mLinks.client->link->Read(now);
    if (input.hello && !input.fault) {
        // The network address may by now belong to another device than the one that answered the
        // search, so the hello must name the device the game chose.
        if (input.hello->address.ToString() != mLinks.client->hostAddress)
            return FailClient("hello-address-unexpected");
        FormClientGroup();
        // The callbacks made while forming the group may have ended this link or put another in
        // its place; the serial shows whether it is still the same one.
        if (!mLinks.client || mLinks.client->serial != serial || mCommands.Stopping()) return;
    }
    for (std::string& message : input.messages) {
        if (mLinks.client->stage == ClientLink::Stage::Started) {
            Tell([&](Callback& c) { c.onMessageReceived(mLinks.client->hostAddress, message); });
            if (mCommands.Stopping()) return;
            continue;
        }
        // Until StartClient the messages wait here, and their sizes are added up against
        // maxQueuedBytes. With 1 MiB, 600 KiB followed by 500 KiB ends the link.
        mLinks.client->heldBytes += message.size();
        if (mLinks.client->heldBytes > mConfig.maxQueuedBytes) return FailClient("messages-before-start-too-many");
        mLinks.client->held.push_back(std::move(message));
    }
    // Handled after the messages, so those that came ahead of the fault or the end are not lost.
    if (input.fault) return FailClient(input.fault);
    if (input.ended) FailClient(nullptr);
}

void LanNode::FormClientGroup() {
    mLinks.client->stage = ClientLink::Stage::Formed;
    // Forming a group ends a search.
    StopSearch(true);
    Tell([](Callback& c) { c.onConnectionChanged(true, true); });
    Tell([this](Callback& c) { c.onGroupFormed(false, mLinks.client->hostAddress); });
    TellThisDevice(P::DEVICE_STATUS_CONNECTED, false);
    // StartClient was called before the host's hello had come, so it is carried out now.
    if (mLinks.client->startWanted) StartClientLink();
}

void LanNode::StartClientLink() {
    mLinks.client->stage = ClientLink::Stage::Started;
    const std::string host = mLinks.client->hostAddress;
    Tell([&](Callback& c) { c.onConnectedToHost(host, mAddress); });
    // Taken out of the link before any is delivered, so the loop does not depend on the link while
    // callbacks run. The game hears that it is connected first, then gets the messages in the
    // order they came.
    std::vector<std::string> held = std::move(mLinks.client->held);
    mLinks.client->held.clear();
    mLinks.client->heldBytes = 0;
    for (const std::string& message : held) Tell([&](Callback& c) { c.onMessageReceived(host, message); });
}

// A link to the host that was never formed fails the connection; a formed one is a peer gone.
void LanNode::FailClient(const char* fault) {
    if (!mLinks.client) return;
    // The name and the stage are read before the reset. The link is gone by the time the game is
    // told, so a new Connect is not refused as busy.
    const std::string host = mLinks.client->hostAddress;
    const bool formed = mLinks.client->stage >= ClientLink::Stage::Formed;
    mLinks.client.reset();
    if (fault) ReportPeerFault("receive", std::string(fault) + PeerDetail(host));
    if (formed) Tell([&host](Callback& c) { c.onPeerDisconnected(host); });
    else Tell([&host](Callback& c) { c.onConnectFailed(host); });
}

// ---- leaving ----------------------------------------------------------------------------------

void LanNode::LeaveGroup(bool lost) {
    // Worked out before the state below is cleared; it decides whether the game hears of a
    // connection change at all.
    const bool inGroup = mOwner || (mLinks.client && mLinks.client->stage >= ClientLink::Stage::Formed);
    CloseLobby();
    mOwner = false;
    // The links are moved out first, so the members already show no group while the callbacks
    // below run.
    std::map<std::uint64_t, HostLink> hostLinks = std::move(mLinks.hosts);
    mLinks.hosts.clear();
    std::optional<ClientLink> client = std::move(mLinks.client);
    mLinks.client.reset();

    for (auto& entry : hostLinks) {
        HostLink& host = entry.second;
        // When the network is lost there is no peer to say goodbye to, so those sockets simply
        // close when this function returns.
        if (!lost) mLinks.Linger(host.link.Finish());
        if (lost && !host.peer.empty()) Tell([&host](Callback& c) { c.onPeerDisconnected(host.peer); });
    }
    if (client) {
        const bool formed = client->stage >= ClientLink::Stage::Formed;
        // A client still connecting has no link yet; its socket closes with it.
        if (!lost && client->link) mLinks.Linger(client->link->Finish());
        if (lost && formed) Tell([&](Callback& c) { c.onPeerDisconnected(client->hostAddress); });
        if (lost && !formed) Tell([&](Callback& c) { c.onConnectFailed(client->hostAddress); });
    }
    // An attempt that never formed a group has changed no connection state, so nothing more is
    // told.
    if (!inGroup) return;
    // True after a plain Disconnect, false when GoDown has already set the state to Disabled.
    const bool available = mWifi == Wifi::Enabled;
    Tell([available](Callback& c) { c.onConnectionChanged(available, false); });
    TellThisDevice(P::DEVICE_STATUS_AVAILABLE, false);
}

lan::Hello LanNode::OwnHello() const { return {mConfig.address, mName}; }

LanLink::Limits LanNode::LinkLimits() const {
    return {mConfig.helloTimeout, mConfig.frameTimeout, mConfig.maxQueuedBytes};
}

}  // namespace gsd::detail
