#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/plugins/simulated/SteppedClock.h"
#include "platform/plugins/simulated/FaultInjector.h"
#include "platform/plugins/wifip2p/SimulatedWifiConfig.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

// Texts carried by a simulated network so far.
struct SimulatedWifiTraffic {
    std::uint64_t textsSent = 0;  // one per text per recipient
    std::uint64_t textsLost = 0;
    std::uint64_t textsDuplicated = 0;
    std::uint64_t textsDelivered = 0;  // copies handed to a recipient, duplicates included
};

namespace detail {

// The shared state of one simulated network: devices, groups, links, and the delivery thread's
// timetable. Every change happens under one mutex; callbacks are collected while it is held and
// invoked on the delivery thread after it is released.
//
// A plugin object is attached to its device by a token; callbacks carry the token they were meant
// for and are dropped when the device's plugin has changed since, so a cleared plugin hears nothing.
class SimulatedWifiCore {
public:
    using Clock = std::chrono::steady_clock;
    using Callback = WifiP2pPlugin::Callback;

    explicit SimulatedWifiCore(const SimulatedWifiConfig& config);

    // Network side. Device numbers out of range throw std::invalid_argument.
    int AddDevice(std::string name);
    std::string DeviceAddress(int device) const;
    std::string DeviceName(int device) const;
    void CutOff(int device);
    void Restore(int device);
    void SetWifiEnabled(int device, bool enabled);
    SimulatedWifiTraffic Traffic() const;
    // 0 once the network is shut down.
    std::uint64_t NewPluginToken();

    // The delivery thread's body; returns after Shutdown.
    void RunDeliveries();
    // The stepped clock moved on; see SimulatedWifiNetwork::AdvanceTime.
    void AdvanceTime(Clock::duration step);
    // Drops every text in flight and every callback; later plugin calls do nothing.
    void Shutdown();

    // Plugin side: the calls of the plugin with that token on that device.
    void Initialize(int device, std::uint64_t plugin, std::shared_ptr<Callback> callback);
    void EnableWifi(int device, std::uint64_t plugin);
    void DiscoverPeers(int device, std::uint64_t plugin);
    void StopDiscovery(int device, std::uint64_t plugin);
    void Connect(int device, std::uint64_t plugin, const std::string& address);
    void CreateGroup(int device, std::uint64_t plugin);
    void StartHost(int device, std::uint64_t plugin, int port);
    void StopAcceptingNewConnectionsOnHost(int device, std::uint64_t plugin);
    void HostCloseConnection(int device, std::uint64_t plugin, const std::string& address);
    void StartClient(int device, std::uint64_t plugin, const std::string& address, int port);
    void Disconnect(int device, std::uint64_t plugin);
    void CancelConnect(int device, std::uint64_t plugin);
    void SendMessageToAll(int device, std::uint64_t plugin, const std::string& message);
    void SendMessage(int device, std::uint64_t plugin, const std::vector<std::string>& addresses,
                     const std::string& message);
    void RestartWifi(int device, std::uint64_t plugin);
    // Detaches the plugin and waits until none of its callbacks is running (unless called on the
    // delivery thread, from inside one).
    void Clear(int device, std::uint64_t plugin);

private:
    struct Notification {
        int device;
        std::uint64_t plugin;
        std::function<void(Callback&)> call;
    };
    using Batch = std::vector<Notification>;

    struct Event {
        Clock::time_point time;
        std::uint64_t order;
        std::function<void(Batch&)> apply;  // runs under the lock at `time`
    };

    struct ClientAttempt {
        std::uint64_t id;
        std::string address;  // the host's address in the group
        int port;
        bool connecting = false;  // the host accepted; the link forms after connectDelayMs
    };

    struct Device {
        std::string name;
        std::string address;  // Wi-Fi Direct device address
        int wifiState = WifiP2pPlugin::WIFI_STATE_ENABLED;
        bool inRange = true;
        std::uint64_t plugin = 0;  // token of the attached plugin, 0 when none
        std::shared_ptr<Callback> callback;
        bool discovering = false;
        std::uint64_t discoveryId = 0;
        std::uint64_t pendingFormation = 0;  // id of a createGroup or connect not formed yet
        std::optional<int> group;
        std::optional<int> listenPort;
        bool accepting = false;
        std::optional<ClientAttempt> clientAttempt;
    };

    struct Group {
        int owner;
        std::string subnet;  // "192.168.49."; the owner is .1, members get .2, .3, ... in joining order
        int nextHostNumber = 2;
        std::map<int, std::string> addresses;  // member device -> its address in the group, owner included
        std::string OwnerAddress() const { return subnet + "1"; }
    };

    // One direction of a link. Its texts in flight arrive while `open` holds.
    struct Stream {
        FaultInjector faults;
        std::shared_ptr<bool> open = std::make_shared<bool>(true);
    };

    struct Link {
        int host;
        int client;
        std::string hostAddress;
        std::string clientAddress;
        Stream toHost;
        Stream toClient;
    };

    // Who ends a link: one side closing its socket (the other still gets what was sent to it), or
    // neither (the radio lost it, and every text in flight with it).
    enum class Closer { Host, Client, Nobody };

    static bool Later(const Event& a, const Event& b);

    Clock::time_point NowLocked() const { return mClock.NowLocked(); }
    std::optional<Clock::time_point> FirstEventTimeLocked() const {
        return mEvents.empty() ? std::nullopt : std::optional(mEvents.front().time);
    }

    Device& DeviceAt(int device);
    const Device& DeviceAt(int device) const;
    // The device, when that plugin is attached to it and the network runs.
    Device* AttachedLocked(int device, std::uint64_t plugin);
    int FindDeviceLocked(const std::string& address) const;
    bool VisibleLocked(int viewer, int other) const;
    bool CanFormGroupLocked(int caller, int peer) const;

    void ScheduleLocked(Clock::time_point time, std::function<void(Batch&)> apply);
    void ScheduleAfterLocked(int delayMs, std::function<void(Batch&)> apply);
    // Hands callbacks gathered at call time to the delivery thread.
    void PostLocked(Batch batch, int delayMs);
    void PostAtLocked(Batch batch, Clock::time_point time);
    void Tell(Batch& out, int device, std::function<void(Callback&)> call) const;

    void DetachLocked(int device, Batch& out);
    void LeaveEverythingLocked(int device, bool abrupt, Batch& out);
    void PeersChangedLocked(int changed, Batch& out) const;

    void StopDiscoveryLocked(int device, Batch& out);
    void AnnounceLocked(int device);

    int NewGroupLocked(int owner, Batch& out);
    void JoinGroupLocked(int group, int member, bool ownerToldOfGroup, Batch& out);
    void LeaveGroupLocked(int device, Batch& out);
    void FormGroupLocked(int caller, std::uint64_t formation, int peer, Batch& out);

    void CreateLinkLocked(int client, int host, const std::string& hostAddress, const std::string& clientAddress,
                          Batch& out);
    void CloseLinkLocked(std::uint64_t link, Closer closer, Batch& out);
    // A lost device (abrupt) is told of its links too; one closing them itself is not.
    void DropLinksLocked(int device, bool abrupt, Batch& out);

    // The host a client attempt aims at, if it is still in the client's group.
    std::optional<int> AttemptTargetLocked(int client) const;
    void ResolveClientAttemptsLocked(Batch& out);
    void FailClientAttemptLocked(int client, Batch& out);
    void CompleteClientAttemptLocked(int client, std::uint64_t attempt, Batch& out);

    void SwitchWifiOffLocked(int device, bool abrupt, bool thenOn, Batch& out);
    void SwitchWifiOnLocked(int device);

    void SendLocked(std::uint64_t link, bool toClient, const std::string& message);

    const SimulatedWifiConfig mConfig;

    mutable std::mutex mMutex;
    std::condition_variable mWake;  // the delivery thread: new event or shutdown
    std::condition_variable mIdle;  // Clear: the running callback finished
    bool mShutDown = false;
    std::thread::id mDeliveryThread;
    std::uint64_t mRunningPlugin = 0;
    SteppedClock mClock;

    std::vector<Device> mDevices;
    std::map<int, Group> mGroups;
    int mNextGroup = 0;
    std::map<std::uint64_t, Link> mLinks;
    std::uint64_t mNextLink = 1;
    std::map<std::pair<int, int>, std::uint64_t> mLinksFormed;  // (host, client) -> links so far
    std::uint64_t mNextToken = 1;
    std::uint64_t mNextId = 1;  // formations and client attempts
    std::vector<Event> mEvents;  // min-heap on (time, order)
    std::uint64_t mNextOrder = 0;
    SimulatedWifiTraffic mTraffic;
};

}  // namespace detail
}  // namespace gsd
