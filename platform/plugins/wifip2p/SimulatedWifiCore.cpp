/*
 * Plays a Wi-Fi Direct network between simulated devices in memory. Plugin calls and test controls
 * change the shared state under one mutex and collect what is to be told in batches, which become
 * timed events on a heap. RunDeliveries takes the events in order of time, applies each under the
 * lock and runs its callbacks with the lock released. A plugin initializes with a token and passes
 * it in its later calls, so those of a detached or replaced plugin can be told apart. Methods
 * whose names end in Locked expect mMutex to be held.
 */
#include "platform/plugins/wifip2p/SimulatedWifiCore.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace gsd::detail {

namespace {

using P = WifiP2pPlugin;
using Callback = WifiP2pPlugin::Callback;

// The number goes into the last two bytes, high byte first: 258 ends in 01:02. The masks keep each
// byte to two hex digits, so the text is 17 characters and just fits the array with its
// terminator; beyond 65535 the addresses repeat.
std::string DeviceAddressFor(int number) {
    char address[18];
    std::snprintf(address, sizeof address, "02:00:00:00:%02x:%02x", (number >> 8) & 0xff, number & 0xff);
    return address;
}

}  // namespace

SimulatedWifiCore::SimulatedWifiCore(const SimulatedWifiConfig& config)
    : mConfig(config), mClock(config.steppedClock) {}

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest event there. At equal times the one scheduled first wins: with orders 5 and 6, Later(6,
// 5) holds and 5 comes out first.
bool SimulatedWifiCore::Later(const Event& a, const Event& b) {
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

// ---- network side ----------------------------------------------------------------------------

int SimulatedWifiCore::AddDevice(std::string name) {
    std::lock_guard lock(mMutex);
    // The index is the device's lasting handle, as no device is ever removed. Scheduled steps keep
    // the index and not a reference, since adding a device may move the others in memory.
    const int device = static_cast<int>(mDevices.size());
    Device added;
    added.name = std::move(name);
    added.address = DeviceAddressFor(device + 1);
    mDevices.push_back(std::move(added));
    return device;
}

SimulatedWifiCore::Device& SimulatedWifiCore::DeviceAt(int device) {
    return const_cast<Device&>(std::as_const(*this).DeviceAt(device));
}

const SimulatedWifiCore::Device& SimulatedWifiCore::DeviceAt(int device) const {
    if (device < 0 || device >= static_cast<int>(mDevices.size()))
        throw std::invalid_argument("simulated Wi-Fi network: no device " + std::to_string(device));
    return mDevices[device];
}

std::string SimulatedWifiCore::DeviceAddress(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).address;
}

std::string SimulatedWifiCore::DeviceName(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).name;
}

// An abrupt loss: both ends of each link are told, texts on the way are dropped and a waiting
// client attempt fails. The Wi-Fi state stays as it is, and a second call in a row does nothing.
void SimulatedWifiCore::CutOff(int device) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    if (mShutDown || !d.inRange) return;
    d.inRange = false;
    Batch out;
    LeaveEverythingLocked(device, true, out);
    PeersChangedLocked(device, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedWifiCore::Restore(int device) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    if (mShutDown || d.inRange) return;
    d.inRange = true;
    Batch out;
    PeersChangedLocked(device, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
    AnnounceLocked(device);
}

// A request made while a switch is under way is dropped, because only the two settled states are
// accepted as a start.
void SimulatedWifiCore::SetWifiEnabled(int device, bool enabled) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    const int state = d.wifiState;
    if (mShutDown) return;
    if (d.plugin == 0) {
        // Nobody listens to the steps: the switch is immediate.
        if (state == P::WIFI_STATE_ENABLED || state == P::WIFI_STATE_DISABLED)
            d.wifiState = enabled ? P::WIFI_STATE_ENABLED : P::WIFI_STATE_DISABLED;
        return;
    }
    if (enabled && state == P::WIFI_STATE_DISABLED) {
        SwitchWifiOnLocked(device);
    } else if (!enabled && state == P::WIFI_STATE_ENABLED) {
        Batch out;
        SwitchWifiOffLocked(device, true, false, out);
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    }
}

SimulatedWifiTraffic SimulatedWifiCore::Traffic() const {
    std::lock_guard lock(mMutex);
    return mTraffic;
}

// Tokens count up and are not reused, so an old plugin cannot be taken for a new one. After
// Shutdown the answer is 0, which attaches nowhere.
std::uint64_t SimulatedWifiCore::NewPluginToken() {
    std::lock_guard lock(mMutex);
    return mShutDown ? 0 : mNextToken++;
}

// The loop of the delivery thread. Callbacks run one by one with the lock released, so that they
// can call back into the network. Between two of them other threads may change the state, which is
// why the device is looked up and checked anew for each notification.
void SimulatedWifiCore::RunDeliveries() {
    std::unique_lock lock(mMutex);
    mDeliveryThread = std::this_thread::get_id();
    while (!mShutDown) {
        if (!mClock.DueLocked(lock, mWake, FirstEventTimeLocked())) continue;
        // The event leaves the heap before it is applied, since applying it may schedule others
        // and so rearrange mEvents.
        std::pop_heap(mEvents.begin(), mEvents.end(), Later);
        Event event = std::move(mEvents.back());
        mEvents.pop_back();

        Batch batch;
        event.apply(batch);
        for (Notification& notification : batch) {
            if (mShutDown) break;
            const Device& target = mDevices[notification.device];
            // A notification belongs to the plugin that was attached when it was written; if that
            // plugin has been detached or replaced since, it is dropped.
            if (target.plugin != notification.plugin || !target.callback) continue;
            // A copy of the pointer keeps the callback alive if Clear or Shutdown takes the
            // device's own meanwhile.
            std::shared_ptr<Callback> callback = target.callback;
            mRunningPlugin = notification.plugin;
            lock.unlock();
            notification.call(*callback);
            callback.reset();  // the last reference may go here, outside the lock
            lock.lock();
            mRunningPlugin = 0;
            mIdle.notify_all();
        }
    }
}

void SimulatedWifiCore::AdvanceTime(Clock::duration step) {
    std::unique_lock lock(mMutex);
    if (!mClock.Stepped()) throw std::logic_error("simulated Wi-Fi network: AdvanceTime needs the stepped clock");
    if (std::this_thread::get_id() == mDeliveryThread)
        throw std::logic_error("simulated Wi-Fi network: AdvanceTime from inside a callback");
    if (mShutDown) return;
    mClock.AdvanceLocked(lock, mWake, step, mShutDown);
}

// Detaches every plugin and ends the delivery loop, without waiting for a callback already
// running. The events and callbacks move to locals that outlive the lock, so their destructors run
// with the mutex free and can call into the network.
void SimulatedWifiCore::Shutdown() {
    std::vector<std::shared_ptr<Callback>> callbacks;
    std::vector<Event> events;
    {
        std::lock_guard lock(mMutex);
        if (mShutDown) return;
        mShutDown = true;
        events.swap(mEvents);
        for (Device& d : mDevices) {
            if (d.callback) callbacks.push_back(std::move(d.callback));
            d.plugin = 0;
        }
        mWake.notify_all();
        mIdle.notify_all();
        mClock.StoppedLocked();
    }
}

// ---- plugin side -----------------------------------------------------------------------------

SimulatedWifiCore::Device* SimulatedWifiCore::AttachedLocked(int device, std::uint64_t plugin) {
    // Gives the device only to the plugin now holding it. Before initialize, after clear, after
    // Shutdown or once another plugin has taken the device, the answer is null.
    if (mShutDown || plugin == 0 || device < 0 || device >= static_cast<int>(mDevices.size())) return nullptr;
    Device& d = mDevices[device];
    return d.plugin == plugin ? &d : nullptr;
}

// The whole greeting goes out as one batch, so the callback hears onInitialized first. A null
// callback or a zero token leaves the device as it was.
void SimulatedWifiCore::Initialize(int device, std::uint64_t plugin, std::shared_ptr<Callback> callback) {
    // Declared before the lock so that it is destroyed after it: a replaced callback's destructor
    // runs with the mutex free.
    std::shared_ptr<Callback> replaced;
    std::lock_guard lock(mMutex);
    if (mShutDown || !callback || plugin == 0 || device < 0 || device >= static_cast<int>(mDevices.size())) return;
    Batch out;
    Device& d = mDevices[device];
    // Detaching comes before the new token is stored: what it tells this device carries the old
    // token and is dropped on delivery, while the other devices do hear of the departure.
    if (d.plugin != 0) {
        // A second plugin object on the same device (or a second initialize) starts afresh.
        DetachLocked(device, out);
        replaced = std::move(d.callback);
    }
    d.plugin = plugin;
    d.callback = std::move(callback);
    const bool enabled = d.wifiState == P::WIFI_STATE_ENABLED;
    const int wifiState = d.wifiState;
    Tell(out, device, [wifiState](Callback& c) { c.onInitialized(wifiState, true); });
    Tell(out, device, [enabled](Callback& c) {
        c.onStateChanged(enabled ? P::WIFI_P2P_STATE_ENABLED : P::WIFI_P2P_STATE_DISABLED);
    });
    if (enabled) {
        Tell(out, device, [name = d.name, address = d.address](Callback& c) {
            c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, name, address, false);
        });
        PeersChangedLocked(device, out);
    }
    PostLocked(std::move(out), mConfig.callbackDelayMs);
    if (enabled) AnnounceLocked(device);
}

void SimulatedWifiCore::EnableWifi(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (d && d->wifiState == P::WIFI_STATE_DISABLED) SwitchWifiOnLocked(device);
}

// With the default times, a search begun at 0 ms reports its peers at 30 and stops at 300. A
// second call at 100 raises discoveryId, so the stop due at 300 finds another id and does nothing;
// the new one ends the search at 400.
void SimulatedWifiCore::DiscoverPeers(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    Batch out;
    if (d->wifiState != P::WIFI_STATE_ENABLED) {
        Tell(out, device, [](Callback& c) { c.onFailure(std::string(P::ACTION_DISCOVER_PEERS), P::FAILURE_REASON_BUSY); });
        PostLocked(std::move(out), mConfig.callbackDelayMs);
        return;
    }
    // A new search while one runs starts over, and reports every peer again.
    d->discovering = true;
    const std::uint64_t search = ++d->discoveryId;
    Tell(out, device, [](Callback& c) { c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STARTED); });
    PostLocked(std::move(out), mConfig.callbackDelayMs);

    ScheduleAfterLocked(mConfig.discoveryDelayMs, [this, device, search](Batch& found) {
        const Device& searcher = mDevices[device];
        if (!searcher.discovering || searcher.discoveryId != search) return;
        bool any = false;
        for (int other = 0; other < static_cast<int>(mDevices.size()); ++other) {
            if (!VisibleLocked(device, other)) continue;
            Tell(found, device, [address = mDevices[other].address, name = mDevices[other].name](Callback& c) {
                c.onDeviceFound(address, name);
            });
            any = true;
        }
        if (any) Tell(found, device, [](Callback& c) { c.onPeersChanged(); });
    });
    ScheduleAfterLocked(mConfig.discoveryDurationMs, [this, device, search](Batch& stopped) {
        if (mDevices[device].discoveryId == search) StopDiscoveryLocked(device, stopped);
    });
}

void SimulatedWifiCore::StopDiscovery(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    Batch out;
    StopDiscoveryLocked(device, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

// The address is the device's own, unlike StartClient's, which is an address within a group.
// Refusals known now come as onFailure; those that show only when the formation falls due come as
// onConnectFailed.
void SimulatedWifiCore::Connect(int device, std::uint64_t plugin, const std::string& address) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    auto reject = [&](int reason) {
        Batch out;
        Tell(out, device, [reason](Callback& c) { c.onFailure(std::string(P::ACTION_CONNECT), reason); });
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    };
    // A mere member may not bring others in; only a free device or a group's owner may connect.
    const bool isMember = d->group && mGroups.at(*d->group).owner != device;
    if (d->wifiState != P::WIFI_STATE_ENABLED || d->pendingFormation != 0 || isMember)
        return reject(P::FAILURE_REASON_BUSY);
    const int peer = FindDeviceLocked(address);
    if (peer < 0 || !VisibleLocked(device, peer)) return reject(P::FAILURE_REASON_ERROR);
    if (d->group && d->group == mDevices[peer].group) return;  // already together
    if (!CanFormGroupLocked(device, peer)) return reject(P::FAILURE_REASON_BUSY);

    // The identifier ties the scheduled step to this request: CancelConnect or leaving sets
    // pendingFormation to 0, so the step finds no match and ends.
    const std::uint64_t formation = d->pendingFormation = mNextId++;
    ScheduleAfterLocked(mConfig.groupFormationDelayMs, [this, device, formation, peer](Batch& formed) {
        FormGroupLocked(device, formation, peer, formed);
    });
}

void SimulatedWifiCore::CreateGroup(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    if (d->wifiState != P::WIFI_STATE_ENABLED || d->group || d->pendingFormation != 0) {
        Batch out;
        Tell(out, device, [](Callback& c) { c.onFailure(std::string(P::ACTION_CREATE_GROUP), P::FAILURE_REASON_BUSY); });
        PostLocked(std::move(out), mConfig.callbackDelayMs);
        return;
    }
    const std::uint64_t formation = d->pendingFormation = mNextId++;
    ScheduleAfterLocked(mConfig.groupFormationDelayMs, [this, device, formation](Batch& formed) {
        Device& owner = mDevices[device];
        if (owner.pendingFormation != formation) return;  // cancelled, or the device left
        owner.pendingFormation = 0;
        // Another device's connect may have put this one in a group during the delay.
        if (owner.group || owner.wifiState != P::WIFI_STATE_ENABLED) {
            Tell(formed, device,
                 [](Callback& c) { c.onFailure(std::string(P::ACTION_CREATE_GROUP), P::FAILURE_REASON_BUSY); });
            return;
        }
        NewGroupLocked(device, formed);
    });
}

void SimulatedWifiCore::StartHost(int device, std::uint64_t plugin, int port) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    d->listenPort = port;
    d->accepting = true;
    Batch out;
    // Clients may already be waiting for this host to listen, so their attempts are looked at
    // again.
    ResolveClientAttemptsLocked(out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedWifiCore::StopAcceptingNewConnectionsOnHost(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // The port stays set. It tells a host that has stopped accepting, where attempts fail at once,
    // from one that has not started, where they wait.
    d->accepting = false;
    Batch out;
    ResolveClientAttemptsLocked(out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedWifiCore::HostCloseConnection(int device, std::uint64_t plugin, const std::string& address) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // The ids are gathered first because CloseLinkLocked erases from mLinks, which would
    // invalidate the loop's iterator.
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.host == device && link.clientAddress == address) closing.push_back(id);
    Batch out;
    for (std::uint64_t id : closing) CloseLinkLocked(id, Closer::Host, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

// The attempt waits for the host to listen. With the default times, a call at 0 ms and a host that
// starts at 500 give a link at 510; if the host never starts, the attempt fails at 3000. Without a
// common group it fails without waiting.
void SimulatedWifiCore::StartClient(int device, std::uint64_t plugin, const std::string& address, int port) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    for (const auto& [id, link] : mLinks)
        if (link.client == device && link.hostAddress == address) return;  // already connected there
    // A new attempt replaces one still waiting.
    const std::uint64_t attempt = mNextId++;
    d->clientAttempt = ClientAttempt{attempt, address, port};
    ScheduleAfterLocked(mConfig.connectTimeoutMs, [this, device, attempt](Batch& timedOut) {
        const auto& waiting = mDevices[device].clientAttempt;
        // An attempt already connecting is left to finish: one that found its host at 2995 ms
        // completes at 3005, after this time-out.
        if (waiting && waiting->id == attempt && !waiting->connecting) FailClientAttemptLocked(device, timedOut);
    });
    Batch out;
    ResolveClientAttemptsLocked(out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

// An orderly leave: the other side still receives texts already sent, and a waiting attempt ends
// without onConnectFailed. Wi-Fi and a running search stay on.
void SimulatedWifiCore::Disconnect(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    Batch out;
    LeaveEverythingLocked(device, false, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

// Nothing is reported. The steps already scheduled stay on the heap and find neither their
// formation nor their attempt.
void SimulatedWifiCore::CancelConnect(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    d->pendingFormation = 0;
    d->clientAttempt.reset();
}

void SimulatedWifiCore::SendMessageToAll(int device, std::uint64_t plugin, const std::string& message) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // A device can be host on one link and client on another, so the direction is chosen link by
    // link.
    for (const auto& [id, link] : mLinks) {
        if (link.host == device) SendLocked(id, true, message);
        else if (link.client == device) SendLocked(id, false, message);
    }
}

void SimulatedWifiCore::SendMessage(int device, std::uint64_t plugin, const std::vector<std::string>& addresses,
                                    const std::string& message) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // An address with no connection behind it is skipped, as a write to a closed socket would be.
    for (const std::string& address : addresses) {
        for (const auto& [id, link] : mLinks) {
            if (link.host == device && link.clientAddress == address) SendLocked(id, true, message);
            else if (link.client == device && link.hostAddress == address) SendLocked(id, false, message);
        }
    }
}

void SimulatedWifiCore::RestartWifi(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    if (d->wifiState == P::WIFI_STATE_ENABLED) {
        Batch out;
        // Orderly, unlike SetWifiEnabled: the other side can still read what was sent before the
        // restart.
        SwitchWifiOffLocked(device, false, true, out);
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    } else if (d->wifiState == P::WIFI_STATE_DISABLED) {
        SwitchWifiOnLocked(device);
    }
}

// On the delivery thread, that is from inside a callback, there is no waiting, since the thread
// would wait for its own callback to end.
void SimulatedWifiCore::Clear(int device, std::uint64_t plugin) {
    std::shared_ptr<Callback> released;
    std::unique_lock lock(mMutex);
    if (AttachedLocked(device, plugin)) {
        Batch out;
        DetachLocked(device, out);
        released = std::move(mDevices[device].callback);
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    }
    // Wait even when already detached: a newer plugin on the device may have detached this one
    // while one of its callbacks runs.
    if (std::this_thread::get_id() != mDeliveryThread)
        mIdle.wait(lock, [this, plugin] { return mRunningPlugin != plugin; });
    // The callback is released after unlocking, so a destructor that calls into the network does
    // not meet a held mutex.
    lock.unlock();
    released.reset();
}

// ---- scheduling ------------------------------------------------------------------------------

void SimulatedWifiCore::ScheduleLocked(Clock::time_point time, std::function<void(Batch&)> apply) {
    mEvents.push_back(Event{time, mNextOrder++, std::move(apply)});
    std::push_heap(mEvents.begin(), mEvents.end(), Later);
    mWake.notify_one();
}

void SimulatedWifiCore::ScheduleAfterLocked(int delayMs, std::function<void(Batch&)> apply) {
    ScheduleLocked(NowLocked() + std::chrono::milliseconds(delayMs), std::move(apply));
}

void SimulatedWifiCore::PostLocked(Batch batch, int delayMs) {
    PostAtLocked(std::move(batch), NowLocked() + std::chrono::milliseconds(delayMs));
}

// One batch makes one event, so its notifications keep their order. An empty batch makes none.
void SimulatedWifiCore::PostAtLocked(Batch batch, Clock::time_point time) {
    if (batch.empty()) return;
    ScheduleLocked(time, [batch = std::move(batch)](Batch& out) { out.insert(out.end(), batch.begin(), batch.end()); });
}

// Marks the notification with the plugin attached now, which RunDeliveries compares later. For a
// device without a plugin nothing is written, though its state still changes as usual.
void SimulatedWifiCore::Tell(Batch& out, int device, std::function<void(Callback&)> call) const {
    const std::uint64_t plugin = mDevices[device].plugin;
    if (plugin != 0) out.push_back(Notification{device, plugin, std::move(call)});
}

// ---- devices ---------------------------------------------------------------------------------

int SimulatedWifiCore::FindDeviceLocked(const std::string& address) const {
    for (int device = 0; device < static_cast<int>(mDevices.size()); ++device)
        if (mDevices[device].address == address) return device;
    return -1;
}

// Only the seen device must have a plugin and Wi-Fi on. For the viewer just the range counts; its
// own Wi-Fi is left to the callers.
bool SimulatedWifiCore::VisibleLocked(int viewer, int other) const {
    const Device& seen = mDevices[other];
    return other != viewer && mDevices[viewer].inRange && seen.inRange && seen.plugin != 0 &&
           seen.wifiState == P::WIFI_STATE_ENABLED;
}

// Leaves the callback pointer for the caller to move out, so that it can be released with the
// mutex free. The raised discoveryId makes the scheduled steps of a running search stale.
void SimulatedWifiCore::DetachLocked(int device, Batch& out) {
    LeaveEverythingLocked(device, false, out);
    Device& d = mDevices[device];
    d.discovering = false;
    ++d.discoveryId;
    d.plugin = 0;
    PeersChangedLocked(device, out);
}

// Links go before the group. When a group's owner leaves in order, its links close as Closer::Host
// and clients still get what was sent; were the group first, LeaveGroupLocked would drop the
// members' links abruptly. Attempts come last, since clients waiting for this device now have no
// target and fail.
void SimulatedWifiCore::LeaveEverythingLocked(int device, bool abrupt, Batch& out) {
    mDevices[device].pendingFormation = 0;
    DropLinksLocked(device, abrupt, out);
    LeaveGroupLocked(device, out);
    ResolveClientAttemptsLocked(out);
}

// Tells the others, not the changed device, and only those in range with Wi-Fi on.
void SimulatedWifiCore::PeersChangedLocked(int changed, Batch& out) const {
    for (int other = 0; other < static_cast<int>(mDevices.size()); ++other) {
        const Device& d = mDevices[other];
        if (other != changed && d.inRange && d.wifiState == P::WIFI_STATE_ENABLED)
            Tell(out, other, [](Callback& c) { c.onPeersChanged(); });
    }
}

// ---- discovery -------------------------------------------------------------------------------

void SimulatedWifiCore::StopDiscoveryLocked(int device, Batch& out) {
    Device& d = mDevices[device];
    if (!d.discovering) return;
    d.discovering = false;
    ++d.discoveryId;
    Tell(out, device, [](Callback& c) { c.onDiscoveryChanged(P::WIFI_P2P_DISCOVERY_STOPPED); });
}

// Lets searches already running find a device that has just appeared. With the default times, one
// appearing 290 ms into a search would be reported at 320, but the search stops at 300 and the
// report, checked again when due, is dropped.
void SimulatedWifiCore::AnnounceLocked(int device) {
    for (int viewer = 0; viewer < static_cast<int>(mDevices.size()); ++viewer) {
        if (!mDevices[viewer].discovering || !VisibleLocked(viewer, device)) continue;
        const std::uint64_t search = mDevices[viewer].discoveryId;
        ScheduleAfterLocked(mConfig.discoveryDelayMs, [this, viewer, device, search](Batch& found) {
            const Device& searcher = mDevices[viewer];
            if (!searcher.discovering || searcher.discoveryId != search || !VisibleLocked(viewer, device)) return;
            Tell(found, viewer, [address = mDevices[device].address, name = mDevices[device].name](Callback& c) {
                c.onDeviceFound(address, name);
            });
            Tell(found, viewer, [](Callback& c) { c.onPeersChanged(); });
        });
    }
}

// ---- groups ----------------------------------------------------------------------------------

bool SimulatedWifiCore::CanFormGroupLocked(int caller, int peer) const {
    auto owns = [this](int device) {
        const Device& d = mDevices[device];
        return d.group && mGroups.at(*d.group).owner == device;
    };
    const bool callerFree = !mDevices[caller].group;
    const bool peerFree = !mDevices[peer].group;
    // One side must be free; the other may be free too or own its group. Two groups are not
    // merged.
    return (callerFree && peerFree) || (owns(caller) && peerFree) || (callerFree && owns(peer));
}

int SimulatedWifiCore::NewGroupLocked(int owner, Batch& out) {
    const int id = mNextGroup++;
    // The third part of the subnet runs from 49 to 248 and then starts over: id 3 gives 52, id 199
    // gives 248 and id 200 gives 49 again.
    Group group{owner, "192.168." + std::to_string(49 + id % 200) + ".", 2, {}};
    const std::string ownerAddress = group.OwnerAddress();
    group.addresses[owner] = ownerAddress;
    mGroups.emplace(id, std::move(group));
    Device& d = mDevices[owner];
    d.group = id;
    Tell(out, owner, [](Callback& c) { c.onConnectionChanged(true, true); });
    Tell(out, owner, [ownerAddress](Callback& c) { c.onGroupFormed(true, ownerAddress); });
    Tell(out, owner, [name = d.name, address = d.address](Callback& c) {
        c.onThisDeviceChanged(P::DEVICE_STATUS_CONNECTED, name, address, true);
    });
    return id;
}

// ownerToldOfGroup is true only when NewGroupLocked has just written the owner's notices into the
// same batch; otherwise the owner is told here.
void SimulatedWifiCore::JoinGroupLocked(int groupId, int member, bool ownerToldOfGroup, Batch& out) {
    Group& group = mGroups.at(groupId);
    const std::string ownerAddress = group.OwnerAddress();
    // Host numbers only count up, so a device that leaves this group and comes back gets a new
    // address.
    group.addresses[member] = group.subnet + std::to_string(group.nextHostNumber++);
    Device& joining = mDevices[member];
    joining.group = groupId;
    Tell(out, member, [](Callback& c) { c.onConnectionChanged(true, true); });
    Tell(out, member, [ownerAddress](Callback& c) { c.onGroupFormed(false, ownerAddress); });
    Tell(out, member, [name = joining.name, address = joining.address](Callback& c) {
        c.onThisDeviceChanged(P::DEVICE_STATUS_CONNECTED, name, address, false);
    });
    // Each change of the group's members reaches the owner as the group formed again.
    if (!ownerToldOfGroup) {
        Tell(out, group.owner, [](Callback& c) { c.onConnectionChanged(true, true); });
        Tell(out, group.owner, [ownerAddress](Callback& c) { c.onGroupFormed(true, ownerAddress); });
    }
    Tell(out, group.owner, [](Callback& c) { c.onPeersChanged(); });
    // Forming a group ends a search, as on Android.
    StopDiscoveryLocked(member, out);
    StopDiscoveryLocked(group.owner, out);
}

// Runs when the formation delay is over and checks the conditions again. If two free devices
// connect to each other at once, the first step puts them in one group; the second finds both in
// it and ends without a notice.
void SimulatedWifiCore::FormGroupLocked(int caller, std::uint64_t formation, int peer, Batch& out) {
    Device& c = mDevices[caller];
    if (c.pendingFormation != formation) return;  // cancelled, or the caller left
    c.pendingFormation = 0;
    const Device& p = mDevices[peer];
    if (c.group && c.group == p.group) return;
    if (!VisibleLocked(caller, peer) || c.wifiState != P::WIFI_STATE_ENABLED || !CanFormGroupLocked(caller, peer)) {
        Tell(out, caller, [address = p.address](Callback& cb) { cb.onConnectFailed(address); });
        return;
    }
    // The owner is the device that created a group; between two free devices, the one asked.
    if (!c.group && !p.group) {
        JoinGroupLocked(NewGroupLocked(peer, out), caller, true, out);
    } else if (c.group) {
        JoinGroupLocked(*c.group, peer, false, out);
    } else {
        JoinGroupLocked(*p.group, caller, false, out);
    }
}

// Leaving a group is always announced to the device itself.
void SimulatedWifiCore::LeaveGroupLocked(int device, Batch& out) {
    Device& d = mDevices[device];
    if (!d.group) return;
    const int groupId = *d.group;
    Group& group = mGroups.at(groupId);
    auto tellLeft = [this, &out](int left) {
        const Device& gone = mDevices[left];
        const bool available = gone.wifiState == P::WIFI_STATE_ENABLED;
        Tell(out, left, [available](Callback& c) { c.onConnectionChanged(available, false); });
        Tell(out, left, [name = gone.name, address = gone.address](Callback& c) {
            c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, name, address, false);
        });
    };
    if (group.owner == device) {
        // The owner leaving ends the group for everyone in it.
        std::vector<int> members;
        for (const auto& [member, address] : group.addresses)
            if (member != device) members.push_back(member);
        // This destroys what group refers to, hence the list of members taken before. Each
        // member's own group id must be cleared too, or AttemptTargetLocked would look up an
        // erased group and at() would throw.
        mGroups.erase(groupId);
        for (int member : members) {
            DropLinksLocked(member, true, out);
            mDevices[member].group.reset();
            tellLeft(member);
        }
    } else {
        group.addresses.erase(device);
        Tell(out, group.owner, [](Callback& c) { c.onPeersChanged(); });
    }
    d.group.reset();
    tellLeft(device);
}

// ---- links -----------------------------------------------------------------------------------

void SimulatedWifiCore::CreateLinkLocked(int client, int host, const std::string& hostAddress,
                                         const std::string& clientAddress, Batch& out) {
    // serial is 0 for a pair's first link and 1 for the next, so a link formed again gives other
    // input to its fault seeds. The two directions differ by passing the devices in opposite
    // order.
    const std::uint64_t serial = mLinksFormed[{host, client}]++;
    mLinks.emplace(mNextLink++, Link{host, client, hostAddress, clientAddress,
                                     Stream{FaultInjector(mConfig, LinkStreamSeed(mConfig.seed, client, host, serial))},
                                     Stream{FaultInjector(mConfig, LinkStreamSeed(mConfig.seed, host, client, serial))}});
    Tell(out, client, [hostAddress, clientAddress](Callback& c) { c.onConnectedToHost(hostAddress, clientAddress); });
    Tell(out, host, [clientAddress](Callback& c) { c.onPeerConnected(clientAddress); });
}

// Removes the link at once; who closed it decides what still arrives and who is told. Clearing a
// stream's open flag drops its texts still on the heap, as their events share the flag. An id no
// longer present is ignored.
void SimulatedWifiCore::CloseLinkLocked(std::uint64_t id, Closer closer, Batch& out) {
    auto found = mLinks.find(id);
    if (found == mLinks.end()) return;
    const Link link = std::move(found->second);
    mLinks.erase(found);  // nothing more can be sent on it
    const Clock::time_point soon = NowLocked() + std::chrono::milliseconds(mConfig.callbackDelayMs);
    auto tellHost = [this, &link](Batch& batch) {
        Tell(batch, link.host, [address = link.clientAddress](Callback& c) { c.onPeerDisconnected(address); });
    };
    auto tellClient = [this, &link](Batch& batch) {
        Tell(batch, link.client, [address = link.hostAddress](Callback& c) { c.onPeerDisconnected(address); });
    };
    switch (closer) {
        case Closer::Nobody:
            *link.toHost.open = false;
            *link.toClient.open = false;
            tellHost(out);
            tellClient(out);
            break;
        case Closer::Host: {
            // The client still reads what the host wrote before closing, then sees the close.
            *link.toHost.open = false;
            Batch closed;
            tellClient(closed);
            // Closed at 0 ms with a 2 ms callback delay and the last text due at 15, the client
            // hears of the close at 15. At equal times the text still comes first, having been
            // scheduled earlier. The host itself gets no notice.
            PostAtLocked(std::move(closed), std::max(soon, link.toClient.faults.LastArrival()));
            break;
        }
        case Closer::Client: {
            *link.toClient.open = false;
            Batch closed;
            tellHost(closed);
            PostAtLocked(std::move(closed), std::max(soon, link.toHost.faults.LastArrival()));
            break;
        }
    }
}

// Forgets the listening port too, so the device counts again as a host that has not started. Its
// own waiting attempt fails with a notice when the loss is abrupt and ends silently when the leave
// is orderly.
void SimulatedWifiCore::DropLinksLocked(int device, bool abrupt, Batch& out) {
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.host == device || link.client == device) closing.push_back(id);
    for (std::uint64_t id : closing) {
        const Closer closer = abrupt ? Closer::Nobody : mLinks.at(id).host == device ? Closer::Host : Closer::Client;
        CloseLinkLocked(id, closer, out);
    }
    Device& d = mDevices[device];
    d.listenPort.reset();
    d.accepting = false;
    if (d.clientAttempt) {
        if (abrupt) FailClientAttemptLocked(device, out);
        else d.clientAttempt.reset();
    }
}

// Looks for the address within the client's own group and skips the client itself; without a group
// there is no target.
std::optional<int> SimulatedWifiCore::AttemptTargetLocked(int client) const {
    const Device& d = mDevices[client];
    if (!d.clientAttempt || !d.group) return std::nullopt;
    for (const auto& [member, address] : mGroups.at(*d.group).addresses)
        if (member != client && address == d.clientAttempt->address) return member;
    return std::nullopt;
}

// Run when a host starts or stops accepting, a device leaves or a client begins. A missing target,
// a host that stopped accepting or a different port fails the attempt, and a host not yet
// listening leaves it waiting. Otherwise the connect is scheduled once, as connecting excludes the
// attempt from later runs.
void SimulatedWifiCore::ResolveClientAttemptsLocked(Batch& out) {
    for (int client = 0; client < static_cast<int>(mDevices.size()); ++client) {
        auto& attempt = mDevices[client].clientAttempt;
        if (!attempt || attempt->connecting) continue;
        const std::optional<int> target = AttemptTargetLocked(client);
        if (!target) {
            FailClientAttemptLocked(client, out);
            continue;
        }
        const Device& host = mDevices[*target];
        if (!host.listenPort) continue;  // the host has not started yet: keep trying until the time-out
        if (!host.accepting || *host.listenPort != attempt->port) {
            FailClientAttemptLocked(client, out);
            continue;
        }
        attempt->connecting = true;
        ScheduleAfterLocked(mConfig.connectDelayMs, [this, client, id = attempt->id](Batch& connected) {
            CompleteClientAttemptLocked(client, id, connected);
        });
    }
}

void SimulatedWifiCore::FailClientAttemptLocked(int client, Batch& out) {
    auto& attempt = mDevices[client].clientAttempt;
    if (!attempt) return;
    const std::string address = attempt->address;
    attempt.reset();
    Tell(out, client, [address](Callback& c) { c.onConnectFailed(address); });
}

// The host may have left, stopped or changed its port during the connect delay, so it is checked
// again. An id that does not match means the attempt was replaced.
void SimulatedWifiCore::CompleteClientAttemptLocked(int client, std::uint64_t id, Batch& out) {
    const Device& c = mDevices[client];
    if (!c.clientAttempt || c.clientAttempt->id != id) return;
    const std::optional<int> target = AttemptTargetLocked(client);
    const bool hostReady = target && mDevices[*target].accepting &&
                           mDevices[*target].listenPort == c.clientAttempt->port;
    if (!hostReady) return FailClientAttemptLocked(client, out);
    // Copied before the reset, since c is the very device whose attempt is cleared. A target was
    // found, so c.group is set.
    const std::string hostAddress = c.clientAttempt->address;
    const std::string clientAddress = mGroups.at(*c.group).addresses.at(client);
    mDevices[client].clientAttempt.reset();
    CreateLinkLocked(client, *target, hostAddress, clientAddress, out);
}

// The arrivals are planned at once: none means the text is lost, two mean it comes twice. Each
// arrival is its own event and counts as delivered when it falls due; if the stream has been
// closed by then, it is dropped and counts neither as lost nor as delivered.
void SimulatedWifiCore::SendLocked(std::uint64_t id, bool toClient, const std::string& message) {
    Link& link = mLinks.at(id);
    Stream& stream = toClient ? link.toClient : link.toHost;
    const int receiver = toClient ? link.client : link.host;
    const std::string sender = toClient ? link.hostAddress : link.clientAddress;
    const std::vector<Clock::time_point> arrivals = stream.faults.PlanArrivals(NowLocked());
    ++mTraffic.textsSent;
    if (arrivals.empty()) ++mTraffic.textsLost;
    if (arrivals.size() > 1) ++mTraffic.textsDuplicated;
    auto text = std::make_shared<const std::string>(message);
    for (Clock::time_point arrival : arrivals) {
        ScheduleLocked(arrival, [this, open = stream.open, receiver, sender, text](Batch& out) {
            if (!*open) return;
            ++mTraffic.textsDelivered;
            Tell(out, receiver, [sender, text](Callback& c) { c.onMessageReceived(sender, *text); });
        });
    }
}

// ---- Wi-Fi switching -------------------------------------------------------------------------

void SimulatedWifiCore::SwitchWifiOffLocked(int device, bool abrupt, bool thenOn, Batch& out) {
    // The state changes first because LeaveGroupLocked reads it for its notice of whether the
    // device is still available.
    mDevices[device].wifiState = P::WIFI_STATE_DISABLING;
    LeaveEverythingLocked(device, abrupt, out);
    StopDiscoveryLocked(device, out);
    PeersChangedLocked(device, out);
    Tell(out, device, [](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLING, P::WIFI_STATE_ENABLED); });
    Tell(out, device, [](Callback& c) { c.onStateChanged(P::WIFI_P2P_STATE_DISABLED); });
    // The step runs even if the plugin has been detached since, so the device does not stay half
    // switched. With thenOn and the default 20 ms steps, Wi-Fi is off at 20, reported as enabling
    // at 40 and on at 60.
    ScheduleAfterLocked(mConfig.wifiSwitchStepMs, [this, device, thenOn](Batch& off) {
        mDevices[device].wifiState = P::WIFI_STATE_DISABLED;
        Tell(off, device, [](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_DISABLED, P::WIFI_STATE_DISABLING); });
        if (thenOn) SwitchWifiOnLocked(device);
    });
}

void SimulatedWifiCore::SwitchWifiOnLocked(int device) {
    // From now on further switch requests are ignored, while the callback hears of the change one
    // step later.
    mDevices[device].wifiState = P::WIFI_STATE_ENABLING;
    ScheduleAfterLocked(mConfig.wifiSwitchStepMs, [this, device](Batch& enabling) {
        Tell(enabling, device, [](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLING, P::WIFI_STATE_DISABLED); });
    });
    ScheduleAfterLocked(2 * mConfig.wifiSwitchStepMs, [this, device](Batch& on) {
        Device& d = mDevices[device];
        // Set before AnnounceLocked, which passes over a device whose Wi-Fi is not on.
        d.wifiState = P::WIFI_STATE_ENABLED;
        Tell(on, device, [](Callback& c) { c.onWifiStateChanged(P::WIFI_STATE_ENABLED, P::WIFI_STATE_ENABLING); });
        Tell(on, device, [](Callback& c) { c.onStateChanged(P::WIFI_P2P_STATE_ENABLED); });
        Tell(on, device, [name = d.name, address = d.address](Callback& c) {
            c.onThisDeviceChanged(P::DEVICE_STATUS_AVAILABLE, name, address, false);
        });
        PeersChangedLocked(device, on);
        AnnounceLocked(device);
    });
}

}  // namespace gsd::detail
