#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/bluetooth/BluetoothPlugin.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothConfig.h"
#include "platform/plugins/simulated/FaultInjector.h"

namespace gsd {

// Texts carried by a simulated Bluetooth network so far.
struct SimulatedBluetoothTraffic {
    std::uint64_t textsSent = 0;  // one per text per recipient
    std::uint64_t textsLost = 0;
    std::uint64_t textsDuplicated = 0;
    std::uint64_t textsDelivered = 0;  // copies handed to a recipient, duplicates included
};

namespace detail {

// The shared state of one simulated Bluetooth network: devices, pairings, links and the timetable.
// Every change happens under one mutex; callbacks are collected while it is held and invoked by
// AdvanceTime after it is released.
//
// A plugin object is attached to its device by a token; callbacks carry the token they were meant
// for and are dropped when the device's plugin has changed since, so a cleared plugin hears nothing.
class SimulatedBluetoothCore {
public:
    using Clock = FaultInjector::Clock;
    using Callback = BluetoothPlugin::Callback;

    explicit SimulatedBluetoothCore(const SimulatedBluetoothConfig& config);

    // Network side. Device numbers out of range throw std::invalid_argument.
    int AddDevice(std::string name, bool hasAdapter, bool adapterOn, bool hidesOwnAddress);
    std::string DeviceAddress(int device) const;
    // What the device's own plugin says its address is.
    std::string OwnAddress(int device) const;
    void Pair(int a, int b);
    void CutOff(int device);
    void Restore(int device);
    void SetAdapterEnabled(int device, bool enabled);
    void SetUserAnswers(int device, bool acceptEnable, bool acceptDiscoverable);
    SimulatedBluetoothTraffic Traffic() const;
    // 0 once the network is shut down.
    std::uint64_t NewPluginToken();
    void AdvanceTime(Clock::duration step);
    void Shutdown();

    // Plugin side: the calls of the plugin with that token on that device.
    void Initialize(int device, std::uint64_t plugin, std::shared_ptr<Callback> callback);
    bool IsAvailable(int device) const;
    int GetState(int device) const;
    int GetScanMode(int device) const;
    bool IsDiscovering(int device) const;
    std::string GetName(int device) const;
    void RequestEnable(int device, std::uint64_t plugin);
    void RequestDiscoverable(int device, std::uint64_t plugin, int seconds);
    void QueryPairedDevices(int device, std::uint64_t plugin);
    void DiscoverDevices(int device, std::uint64_t plugin);
    void CancelDiscovery(int device, std::uint64_t plugin);
    void StartHost(int device, std::uint64_t plugin);
    void StopAccepting(int device, std::uint64_t plugin);
    void HostCloseConnection(int device, std::uint64_t plugin, const std::string& address);
    void CancelHost(int device, std::uint64_t plugin);
    void StartClient(int device, std::uint64_t plugin, const std::string& address);
    void CancelClient(int device, std::uint64_t plugin);
    void SendMessageToAll(int device, std::uint64_t plugin, const std::string& message);
    void SendMessage(int device, std::uint64_t plugin, const std::vector<std::string>& addresses,
                     const std::string& message);
    // Detaches the plugin and waits until none of its callbacks is running (unless called from
    // inside one).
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

    struct Device {
        std::string name;
        std::string address;
        bool hasAdapter = true;
        bool hidesOwnAddress = false;
        int state = BluetoothPlugin::STATE_ON;
        int scanMode = BluetoothPlugin::SCAN_MODE_CONNECTABLE;
        std::uint64_t visibilityId = 0;  // the visibility window under way
        bool inRange = true;
        bool acceptEnable = true;
        bool acceptDiscoverable = true;
        std::uint64_t plugin = 0;  // token of the attached plugin, 0 when none
        std::shared_ptr<Callback> callback;
        bool discovering = false;
        std::uint64_t discoveryId = 0;
        bool hosting = false;
        bool accepting = false;
        std::uint64_t clientAttempt = 0;  // a startClient under way
        std::set<int> paired;
    };

    // One direction of a link. Its texts in flight arrive while `open` holds.
    struct Stream {
        FaultInjector faults;
        std::shared_ptr<bool> open = std::make_shared<bool>(true);
    };

    struct Link {
        int host;
        int client;
        Stream toHost;
        Stream toClient;
    };

    // Who ends a link: one side closing its socket (the other still gets what was sent to it), or
    // neither (the radio lost it, and every text in flight with it).
    enum class Closer { Host, Client, Nobody };

    static bool Later(const Event& a, const Event& b);

    Device& DeviceAt(int device);
    const Device& DeviceAt(int device) const;
    Device* AttachedLocked(int device, std::uint64_t plugin);
    int FindDeviceLocked(const std::string& address) const;
    bool ReachableLocked(int from, int to) const;

    void ScheduleAfterLocked(int delayMs, std::function<void(Batch&)> apply);
    void ScheduleAtLocked(Clock::time_point time, std::function<void(Batch&)> apply);
    void PostLocked(Batch batch, int delayMs);
    void Tell(Batch& out, int device, std::function<void(Callback&)> call) const;

    void SetScanModeLocked(int device, int scanMode, Batch& out);
    void SetStateLocked(int device, int state, Batch& out);
    void SwitchOffLocked(int device, Batch& out);
    void SwitchOnLocked(int device);
    void StopDiscoveryLocked(int device, Batch& out);
    void CloseLinkLocked(std::uint64_t link, Closer closer, Batch& out);
    // Every link of the device: closed by it, or lost.
    void DropLinksLocked(int device, bool lost, Batch& out);
    void ConnectLocked(int client, int host, Batch& out);
    void SendLocked(std::uint64_t link, bool toClient, const std::string& message);

    const SimulatedBluetoothConfig mConfig;

    mutable std::mutex mMutex;
    std::condition_variable mIdle;  // Clear: the running callback finished
    bool mShutDown = false;
    std::optional<std::thread::id> mAdvancingThread;
    std::uint64_t mRunningPlugin = 0;
    Clock::time_point mNow{};

    std::vector<Device> mDevices;
    std::map<std::uint64_t, Link> mLinks;
    std::uint64_t mNextLink = 1;
    std::map<std::pair<int, int>, std::uint64_t> mLinksFormed;  // (host, client) -> links so far
    std::uint64_t mNextToken = 1;
    std::uint64_t mNextId = 1;
    std::vector<Event> mEvents;  // min-heap on (time, order)
    std::uint64_t mNextOrder = 0;
    SimulatedBluetoothTraffic mTraffic;
};

}  // namespace detail
}  // namespace gsd
