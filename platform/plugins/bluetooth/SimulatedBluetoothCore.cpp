/*
 * Simulates a whole Bluetooth network in one process, on a clock that moves only when AdvanceTime
 * is called. Plugin calls check their token, change the shared state under mMutex and put events
 * into a heap ordered by time. AdvanceTime takes the events out in order; each changes state and
 * fills a Batch with notifications, which are then delivered with the mutex released. Methods
 * ending in Locked, as well as Tell and DeviceAt, expect the caller to hold the mutex. A plugin
 * has to be attached by Initialize before its commands count, and Clear detaches it.
 */
#include "platform/plugins/bluetooth/SimulatedBluetoothCore.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace gsd::detail {

namespace {

using P = BluetoothPlugin;
using Callback = BluetoothPlugin::Callback;

// What a lost link reports first on each side, as a socket read that fails would.
constexpr const char* LINK_LOST_ERROR = "read failed, socket might closed or timeout";

// The low 16 bits of the number fill the last two bytes: 300 is 0x012C and gives
// 00:1B:DC:00:01:2C. Addresses therefore repeat after 65536 numbers. The buffer holds exactly 17
// characters and the terminator.
std::string DeviceAddressFor(int number) {
    char address[18];
    std::snprintf(address, sizeof address, "00:1B:DC:00:%02X:%02X", (number >> 8) & 0xff, number & 0xff);
    return address;
}

}  // namespace

SimulatedBluetoothCore::SimulatedBluetoothCore(const SimulatedBluetoothConfig& config) : mConfig(config) {}

// The standard heap functions keep the greatest element in front, so the comparison is reversed to
// put the earliest event there. Events of equal time run in the order they were scheduled: order 3
// before order 4.
bool SimulatedBluetoothCore::Later(const Event& a, const Event& b) {
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

// ---- network side ----------------------------------------------------------------------------

int SimulatedBluetoothCore::AddDevice(std::string name, bool hasAdapter, bool adapterOn, bool hidesOwnAddress) {
    std::lock_guard lock(mMutex);
    // The index is the handle for every later call on this device; the address is made from index
    // + 1, so device 0 ends in 00:01.
    const int device = static_cast<int>(mDevices.size());
    Device added;
    added.name = std::move(name);
    added.address = DeviceAddressFor(device + 1);
    added.hasAdapter = hasAdapter;
    added.hidesOwnAddress = hidesOwnAddress;
    added.state = adapterOn ? P::STATE_ON : P::STATE_OFF;
    added.scanMode = adapterOn ? P::SCAN_MODE_CONNECTABLE : P::SCAN_MODE_NONE;
    mDevices.push_back(std::move(added));
    return device;
}

SimulatedBluetoothCore::Device& SimulatedBluetoothCore::DeviceAt(int device) {
    // Reuses the range check of the const overload. Casting const away is sound because this
    // object is not const here.
    return const_cast<Device&>(std::as_const(*this).DeviceAt(device));
}

const SimulatedBluetoothCore::Device& SimulatedBluetoothCore::DeviceAt(int device) const {
    // A bad index throws here, whereas AttachedLocked answers it with null and the command is
    // ignored.
    if (device < 0 || device >= static_cast<int>(mDevices.size()))
        throw std::invalid_argument("simulated Bluetooth network: no device " + std::to_string(device));
    return mDevices[device];
}

std::string SimulatedBluetoothCore::DeviceAddress(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).address;
}

std::string SimulatedBluetoothCore::OwnAddress(int device) const {
    std::lock_guard lock(mMutex);
    const Device& d = DeviceAt(device);
    // Only the device's own view is masked. Peers are told d.address, and that is also the address
    // StartClient looks up; the placeholder finds no device.
    return d.hidesOwnAddress ? "02:00:00:00:00:00" : d.address;
}

void SimulatedBluetoothCore::Pair(int a, int b) {
    std::lock_guard lock(mMutex);
    if (a == b) throw std::invalid_argument("simulated Bluetooth network: a device cannot pair with itself");
    // Pairing is recorded on both sides and reported to neither; it shows in the next
    // QueryPairedDevices.
    DeviceAt(a).paired.insert(b);
    DeviceAt(b).paired.insert(a);
}

void SimulatedBluetoothCore::CutOff(int device) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    if (mShutDown || !d.inRange) return;
    // From here ReachableLocked refuses this device, so searches and connection attempts that are
    // already scheduled miss it too. Its links are dropped as lost, so both ends hear an error and
    // a disconnection.
    d.inRange = false;
    Batch out;
    DropLinksLocked(device, true, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::Restore(int device) {
    std::lock_guard lock(mMutex);
    // Dropped links do not come back; the client has to connect again.
    DeviceAt(device).inRange = true;
}

void SimulatedBluetoothCore::SetAdapterEnabled(int device, bool enabled) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    if (mShutDown || !d.hasAdapter) return;
    // Only the settled states are acted on. A request made while the adapter is still turning on
    // or off is dropped, so enabling it halfway through a switch-off leaves it off.
    if (enabled && d.state == P::STATE_OFF) {
        SwitchOnLocked(device);
    } else if (!enabled && d.state == P::STATE_ON) {
        Batch out;
        SwitchOffLocked(device, out);
        // The state is already STATE_TURNING_OFF while its report waits. The report comes before
        // the one for STATE_OFF as long as callbackDelayMs is below adapterSwitchStepMs, 2 against
        // 20 by default.
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    }
}

void SimulatedBluetoothCore::SetUserAnswers(int device, bool acceptEnable, bool acceptDiscoverable) {
    std::lock_guard lock(mMutex);
    Device& d = DeviceAt(device);
    d.acceptEnable = acceptEnable;
    d.acceptDiscoverable = acceptDiscoverable;
}

SimulatedBluetoothTraffic SimulatedBluetoothCore::Traffic() const {
    std::lock_guard lock(mMutex);
    return mTraffic;
}

std::uint64_t SimulatedBluetoothCore::NewPluginToken() {
    std::lock_guard lock(mMutex);
    // 0 stands for "no plugin" throughout, so a plugin object made after Shutdown cannot attach.
    return mShutDown ? 0 : mNextToken++;
}

// Runs what falls due within the step, including events scheduled by other events on the way: with
// a step of 10 ms, an event at 2 ms that schedules another 5 ms later has it run at 7 ms in the
// same call. Only one thread may advance time, and a callback may not call this, as
// mAdvancingThread is still set then.
void SimulatedBluetoothCore::AdvanceTime(Clock::duration step) {
    std::unique_lock lock(mMutex);
    if (mAdvancingThread) throw std::logic_error("simulated Bluetooth network: AdvanceTime while time advances");
    const Clock::time_point until = mNow + step;
    mAdvancingThread = std::this_thread::get_id();
    while (!mShutDown && !mEvents.empty() && mEvents.front().time <= until) {
        std::pop_heap(mEvents.begin(), mEvents.end(), Later);
        Event event = std::move(mEvents.back());
        mEvents.pop_back();
        mNow = std::max(mNow, event.time);  // what the event schedules counts from its own time
        Batch batch;
        // Runs under the lock and finishes all of this event's state changes before the first
        // callback hears of any.
        event.apply(batch);
        for (Notification& notification : batch) {
            if (mShutDown) break;
            const Device& target = mDevices[notification.device];
            // Checked anew for each notification, because the callback before it may have cleared
            // or replaced a plugin. A notification carries the token it was made for, so a
            // successor on the same device does not receive it.
            if (target.plugin != notification.plugin || !target.callback) continue;
            std::shared_ptr<Callback> callback = target.callback;
            // Set before the lock is released, so that a Clear on another thread sees the callback
            // running and waits for it. Without the lock, the callback can call back into the
            // network.
            mRunningPlugin = notification.plugin;
            lock.unlock();
            notification.call(*callback);
            callback.reset();  // the last reference may go here, outside the lock
            lock.lock();
            mRunningPlugin = 0;
            mIdle.notify_all();
        }
    }
    // The clock reaches the end of the step even if no event was due, and does not move backwards.
    mNow = std::max(mNow, until);
    mAdvancingThread.reset();
}

void SimulatedBluetoothCore::Shutdown() {
    // Both lists are declared before the lock, so they are destroyed after it is released;
    // destructors of callbacks and of captured data then run outside it. A callback that is
    // running is not waited for, but no further one starts.
    std::vector<std::shared_ptr<Callback>> callbacks;
    std::vector<Event> events;
    std::lock_guard lock(mMutex);
    mShutDown = true;
    events.swap(mEvents);
    for (Device& d : mDevices) {
        if (d.callback) callbacks.push_back(std::move(d.callback));
        d.plugin = 0;
    }
    mIdle.notify_all();
}

// ---- plugin side -----------------------------------------------------------------------------

SimulatedBluetoothCore::Device* SimulatedBluetoothCore::AttachedLocked(int device, std::uint64_t plugin) {
    // The gate for the plugin's commands: after Shutdown, with token 0, with an unknown device or
    // with a token that is no longer the device's current one, the caller gets null and does
    // nothing.
    if (mShutDown || plugin == 0 || device < 0 || device >= static_cast<int>(mDevices.size())) return nullptr;
    Device& d = mDevices[device];
    return d.plugin == plugin ? &d : nullptr;
}

void SimulatedBluetoothCore::Initialize(int device, std::uint64_t plugin, std::shared_ptr<Callback> callback) {
    // Declared before the lock so that the old callback is released after unlocking.
    std::shared_ptr<Callback> replaced;
    std::lock_guard lock(mMutex);
    if (mShutDown || !callback || plugin == 0) return;
    Device& d = DeviceAt(device);
    // This is also the path when the same plugin initializes twice: its links are closed then too,
    // and reports still queued under its token go to the new callback.
    if (d.plugin != 0) {
        // A second plugin object on the same device starts afresh.
        Batch out;
        DropLinksLocked(device, false, out);
        PostLocked(std::move(out), mConfig.callbackDelayMs);
        replaced = std::move(d.callback);
    }
    d.plugin = plugin;
    d.callback = std::move(callback);
    d.discovering = false;
    d.hosting = false;
    d.accepting = false;
    d.clientAttempt = 0;
}

bool SimulatedBluetoothCore::IsAvailable(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).hasAdapter;
}

int SimulatedBluetoothCore::GetState(int device) const {
    std::lock_guard lock(mMutex);
    const Device& d = DeviceAt(device);
    // A device without an adapter still has a stored state, which is masked here.
    return d.hasAdapter ? d.state : P::NO_ADAPTER;
}

int SimulatedBluetoothCore::GetScanMode(int device) const {
    std::lock_guard lock(mMutex);
    const Device& d = DeviceAt(device);
    return d.hasAdapter ? d.scanMode : P::NO_ADAPTER;
}

bool SimulatedBluetoothCore::IsDiscovering(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).discovering;
}

std::string SimulatedBluetoothCore::GetName(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).name;
}

void SimulatedBluetoothCore::RequestEnable(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d || !d->hasAdapter || d->state != P::STATE_OFF) return;
    // A user who declines leaves the adapter off, and the system says nothing.
    if (!d->acceptEnable) return;
    // The user's answer was read when asking; the state is read again when it comes. Of two
    // requests within the delay, the second finds the adapter already turning on and does nothing.
    ScheduleAfterLocked(mConfig.userAnswerDelayMs, [this, device](Batch&) {
        if (mDevices[device].state == P::STATE_OFF) SwitchOnLocked(device);
    });
}

void SimulatedBluetoothCore::RequestDiscoverable(int device, std::uint64_t plugin, int seconds) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // Unlike RequestEnable, this reads the user's answer and the adapter state only when the delay
    // is over. With the default 50 ms and 120 seconds, visibility runs from 50 ms to 120050 ms
    // after the call.
    ScheduleAfterLocked(mConfig.userAnswerDelayMs, [this, device, seconds](Batch& answered) {
        Device& asked = mDevices[device];
        if (!asked.acceptDiscoverable || asked.state != P::STATE_ON) {
            // Declined: the answer is the scan mode as it stands.
            const int mode = asked.scanMode;
            Tell(answered, device, [mode](Callback& c) { c.onScanModeChanged(mode, mode); });
            return;
        }
        // Accepted, even while visible already: the answer comes, and the window starts again.
        const int previous = asked.scanMode;
        // Set directly rather than through SetScanModeLocked, which stays silent when the mode
        // does not change and would leave a repeated request unanswered.
        asked.scanMode = P::SCAN_MODE_CONNECTABLE_DISCOVERABLE;
        Tell(answered, device, [previous](Callback& c) {
            c.onScanModeChanged(P::SCAN_MODE_CONNECTABLE_DISCOVERABLE, previous);
        });
        // Each accepted request gets its own number, so the end of an older window is ignored. If
        // one window of 10 s starts at 0 s and another at 5 s, the event at 10 s finds a newer
        // number and the device stays visible until 15 s.
        const std::uint64_t window = ++asked.visibilityId;
        ScheduleAfterLocked(seconds * 1000, [this, device, window](Batch& ended) {
            const Device& visible = mDevices[device];
            if (visible.visibilityId == window && visible.scanMode == P::SCAN_MODE_CONNECTABLE_DISCOVERABLE)
                SetScanModeLocked(device, P::SCAN_MODE_CONNECTABLE, ended);
        });
    });
}

void SimulatedBluetoothCore::QueryPairedDevices(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d || d->state != P::STATE_ON) return;  // the system lists no paired device while off
    Batch out;
    // Names and addresses are copied now, not at delivery. Nothing marks the end of the list, and
    // with no paired device there is no callback at all.
    for (int other : d->paired)
        Tell(out, device, [address = mDevices[other].address, name = mDevices[other].name](Callback& c) {
            c.onQueryPairedDevice(address, name);
        });
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::DiscoverDevices(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    Batch out;
    if (d->state != P::STATE_ON) {
        // Nothing to search with: the search ends at once, having found nobody.
        Tell(out, device, [](Callback& c) { c.onDiscoveryFinished(); });
        PostLocked(std::move(out), mConfig.callbackDelayMs);
        return;
    }
    // A new search while one runs starts over, and reports every device again.
    d->discovering = true;
    // The number ties the two events below to this search. With the default times the start is
    // reported after 2 ms, the devices after 30 and the end after 300. If a newer search replaces
    // this one, its end event no longer matches, so two starts are followed by a single finish.
    const std::uint64_t search = ++d->discoveryId;
    Tell(out, device, [](Callback& c) { c.onDiscoveryStarted(); });
    PostLocked(std::move(out), mConfig.callbackDelayMs);
    // Devices are looked at once, at this moment: one that becomes visible or comes into range
    // later in the same search is not reported.
    ScheduleAfterLocked(mConfig.discoveryDelayMs, [this, device, search](Batch& found) {
        if (!mDevices[device].discovering || mDevices[device].discoveryId != search) return;
        for (int other = 0; other < static_cast<int>(mDevices.size()); ++other) {
            const Device& seen = mDevices[other];
            if (!ReachableLocked(device, other) || seen.scanMode != P::SCAN_MODE_CONNECTABLE_DISCOVERABLE) continue;
            Tell(found, device, [address = seen.address, name = seen.name](Callback& c) { c.onDeviceFound(address, name); });
        }
    });
    ScheduleAfterLocked(mConfig.discoveryDurationMs, [this, device, search](Batch& stopped) {
        if (mDevices[device].discoveryId == search) StopDiscoveryLocked(device, stopped);
    });
}

void SimulatedBluetoothCore::CancelDiscovery(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    Batch out;
    // Without a running search this adds nothing, and the empty batch is not posted.
    StopDiscoveryLocked(device, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::StartHost(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // The adapter is not checked here, since ConnectLocked refuses clients while the scan mode is
    // none. Switching the adapter off clears both flags, so a host has to be started again
    // afterwards.
    d->hosting = true;
    d->accepting = true;
}

void SimulatedBluetoothCore::StopAccepting(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    // Existing connections stay open; only new clients are refused, until StartHost is called
    // again.
    if (Device* d = AttachedLocked(device, plugin)) d->accepting = false;
}

void SimulatedBluetoothCore::HostCloseConnection(int device, std::uint64_t plugin, const std::string& address) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // The ids are collected first because CloseLinkLocked erases from mLinks, which would break a
    // loop over it. The same pattern is used wherever links are closed.
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.host == device && mDevices[link.client].address == address) closing.push_back(id);
    Batch out;
    for (std::uint64_t id : closing) CloseLinkLocked(id, Closer::Host, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::CancelHost(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // Only links on which this device is the host are closed; those it opened as a client go on.
    // The clients are told, the host itself is not.
    d->hosting = false;
    d->accepting = false;
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.host == device) closing.push_back(id);
    Batch out;
    for (std::uint64_t id : closing) CloseLinkLocked(id, Closer::Host, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::StartClient(int device, std::uint64_t plugin, const std::string& address) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // A new attempt replaces a pending one, whose event then returns without any report. 0 means
    // no attempt is pending.
    const std::uint64_t attempt = d->clientAttempt = mNextId++;
    // The host is looked up now, but its range and state are judged when the delay is over. An
    // unknown address gives -1 and fails after the same delay as a refused connection; the
    // device's own address fails in ReachableLocked.
    const int host = FindDeviceLocked(address);
    ScheduleAfterLocked(mConfig.connectDelayMs, [this, device, attempt, host, address](Batch& out) {
        Device& client = mDevices[device];
        if (client.clientAttempt != attempt) return;  // cancelled, or replaced by a newer attempt
        client.clientAttempt = 0;
        if (host < 0 || client.state != P::STATE_ON || !ReachableLocked(device, host)) {
            Tell(out, device, [address](Callback& c) { c.onConnectFailed(address); });
            return;
        }
        ConnectLocked(device, host, out);
    });
}

void SimulatedBluetoothCore::CancelClient(int device, std::uint64_t plugin) {
    std::lock_guard lock(mMutex);
    Device* d = AttachedLocked(device, plugin);
    if (!d) return;
    // A pending attempt ends silently, without onConnectFailed.
    d->clientAttempt = 0;
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.client == device) closing.push_back(id);
    Batch out;
    for (std::uint64_t id : closing) CloseLinkLocked(id, Closer::Client, out);
    PostLocked(std::move(out), mConfig.callbackDelayMs);
}

void SimulatedBluetoothCore::SendMessageToAll(int device, std::uint64_t plugin, const std::string& message) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // A device can be a host and a client at once, so both roles are served. SendLocked only
    // schedules events and leaves mLinks as it is, which keeps this loop valid.
    for (const auto& [id, link] : mLinks) {
        if (link.host == device) SendLocked(id, true, message);
        else if (link.client == device) SendLocked(id, false, message);
    }
}

void SimulatedBluetoothCore::SendMessage(int device, std::uint64_t plugin, const std::vector<std::string>& addresses,
                                         const std::string& message) {
    std::lock_guard lock(mMutex);
    if (!AttachedLocked(device, plugin)) return;
    // An address with no connection behind it is skipped, as a write to a closed socket would be.
    for (const std::string& address : addresses) {
        // An address listed twice gets the message twice.
        for (const auto& [id, link] : mLinks) {
            if (link.host == device && mDevices[link.client].address == address) SendLocked(id, true, message);
            else if (link.client == device && mDevices[link.host].address == address) SendLocked(id, false, message);
        }
    }
}

// Detaches the plugin, then waits until none of its callbacks is running, so the caller may
// destroy what they use. On the thread that advances time it does not wait: called from inside a
// callback, it would be waiting for itself. In that case the current callback still has to return.
void SimulatedBluetoothCore::Clear(int device, std::uint64_t plugin) {
    std::shared_ptr<Callback> released;
    std::unique_lock lock(mMutex);
    if (AttachedLocked(device, plugin)) {
        Device& d = mDevices[device];
        Batch out;
        // An orderly close: the peers learn of the disconnection once the texts already sent to
        // them have arrived, and this plugin hears nothing.
        DropLinksLocked(device, false, out);
        d.discovering = false;
        // Makes the pending result and end events of a running search stale.
        ++d.discoveryId;
        d.hosting = false;
        d.accepting = false;
        d.clientAttempt = 0;
        d.plugin = 0;
        released = std::move(d.callback);
        PostLocked(std::move(out), mConfig.callbackDelayMs);
    }
    // Wait even when already detached: a newer plugin on the device may have detached this one
    // while one of its callbacks runs.
    if (mAdvancingThread != std::this_thread::get_id())
        mIdle.wait(lock, [this, plugin] { return mRunningPlugin != plugin; });
    // The callback is released only after unlocking, as its destructor may run here.
    lock.unlock();
    released.reset();
}

// ---- scheduling ------------------------------------------------------------------------------

void SimulatedBluetoothCore::ScheduleAtLocked(Clock::time_point time, std::function<void(Batch&)> apply) {
    // The running order number keeps events of the same time in the order they were scheduled.
    mEvents.push_back(Event{time, mNextOrder++, std::move(apply)});
    std::push_heap(mEvents.begin(), mEvents.end(), Later);
}

void SimulatedBluetoothCore::ScheduleAfterLocked(int delayMs, std::function<void(Batch&)> apply) {
    // Counts from the simulated now, which stands still between calls of AdvanceTime and is the
    // event's own time while an event runs.
    ScheduleAtLocked(mNow + std::chrono::milliseconds(delayMs), std::move(apply));
}

void SimulatedBluetoothCore::PostLocked(Batch batch, int delayMs) {
    // Callers can post whatever they gathered without checking whether it holds anything.
    if (batch.empty()) return;
    ScheduleAfterLocked(delayMs,
                        [batch = std::move(batch)](Batch& out) { out.insert(out.end(), batch.begin(), batch.end()); });
}

void SimulatedBluetoothCore::Tell(Batch& out, int device, std::function<void(Callback&)> call) const {
    // The token is taken now and compared again at delivery, so a report is dropped if the plugin
    // leaves in between. With no plugin attached nothing is recorded, though the device's state
    // still changes.
    const std::uint64_t plugin = mDevices[device].plugin;
    if (plugin != 0) out.push_back(Notification{device, plugin, std::move(call)});
}

// ---- devices ---------------------------------------------------------------------------------

int SimulatedBluetoothCore::FindDeviceLocked(const std::string& address) const {
    // The comparison is exact: the addresses are made with upper-case hex digits, so one written
    // in lower case finds nothing.
    for (int device = 0; device < static_cast<int>(mDevices.size()); ++device)
        if (mDevices[device].address == address) return device;
    return -1;
}

bool SimulatedBluetoothCore::ReachableLocked(int from, int to) const {
    const Device& a = mDevices[from];
    const Device& b = mDevices[to];
    // Scan mode plays no part here; searching and connecting each check it by their own rule.
    return from != to && a.inRange && b.inRange && a.state == P::STATE_ON && b.state == P::STATE_ON;
}

void SimulatedBluetoothCore::SetScanModeLocked(int device, int scanMode, Batch& out) {
    Device& d = mDevices[device];
    const int previous = d.scanMode;
    if (previous == scanMode) return;
    d.scanMode = scanMode;
    Tell(out, device, [scanMode, previous](Callback& c) { c.onScanModeChanged(scanMode, previous); });
}

void SimulatedBluetoothCore::SetStateLocked(int device, int state, Batch& out) {
    Device& d = mDevices[device];
    const int previous = d.state;
    // The new state can be read at once, even when the caller posts the report for later.
    d.state = state;
    Tell(out, device, [state, previous](Callback& c) { c.onStateChanged(state, previous); });
}

void SimulatedBluetoothCore::SwitchOffLocked(int device, Batch& out) {
    // The calls below fix the order the plugin hears: turning off, links lost, search finished,
    // scan mode none. STATE_OFF follows one switch step later.
    SetStateLocked(device, P::STATE_TURNING_OFF, out);
    DropLinksLocked(device, true, out);
    StopDiscoveryLocked(device, out);
    Device& d = mDevices[device];
    d.hosting = false;
    d.accepting = false;
    ++d.visibilityId;
    SetScanModeLocked(device, P::SCAN_MODE_NONE, out);
    ScheduleAfterLocked(mConfig.adapterSwitchStepMs,
                        [this, device](Batch& off) { SetStateLocked(device, P::STATE_OFF, off); });
}

void SimulatedBluetoothCore::SwitchOnLocked(int device) {
    // Set at once, so that a second request during the switch is refused, while the report comes
    // one step later. With the default step of 20 ms, turning on is reported at 20 ms and on at 40
    // ms.
    mDevices[device].state = P::STATE_TURNING_ON;
    ScheduleAfterLocked(mConfig.adapterSwitchStepMs, [this, device](Batch& turning) {
        Tell(turning, device, [](Callback& c) { c.onStateChanged(P::STATE_TURNING_ON, P::STATE_OFF); });
    });
    ScheduleAfterLocked(2 * mConfig.adapterSwitchStepMs, [this, device](Batch& on) {
        SetStateLocked(device, P::STATE_ON, on);
        SetScanModeLocked(device, P::SCAN_MODE_CONNECTABLE, on);
    });
}

void SimulatedBluetoothCore::StopDiscoveryLocked(int device, Batch& out) {
    Device& d = mDevices[device];
    // Guards against a second finish: whichever of cancel, switch-off or timeout comes first
    // reports it, and the raised number turns the others away.
    if (!d.discovering) return;
    d.discovering = false;
    ++d.discoveryId;
    Tell(out, device, [](Callback& c) { c.onDiscoveryFinished(); });
}

// ---- links -----------------------------------------------------------------------------------

void SimulatedBluetoothCore::ConnectLocked(int client, int host, Batch& out) {
    // The caller has already checked range and adapter states; what is left is whether the host
    // takes this client.
    const Device& h = mDevices[host];
    const std::string hostAddress = h.address;
    const bool linked = std::any_of(mLinks.begin(), mLinks.end(), [&](const auto& entry) {
        return entry.second.host == host && entry.second.client == client;
    });
    // The host need not be discoverable, only connectable. A second link in the same direction
    // between the same two devices is refused and the first one stays.
    if (!h.hosting || !h.accepting || h.scanMode == P::SCAN_MODE_NONE || linked) {
        Tell(out, client, [hostAddress](Callback& c) { c.onConnectFailed(hostAddress); });
        return;
    }
    // Connecting pairs the two devices, the user accepting the system's pairing request.
    mDevices[host].paired.insert(client);
    mDevices[client].paired.insert(host);
    // Counts the links formed by this pair in these roles, from 0, and goes into the seeds: a
    // reconnection is seeded differently from the link before it, yet a run with the same order of
    // connections repeats. The two streams get the ends swapped, one for each direction.
    const std::uint64_t serial = mLinksFormed[{host, client}]++;
    mLinks.emplace(mNextLink++,
                   Link{host, client, Stream{FaultInjector(mConfig, LinkStreamSeed(mConfig.seed, client, host, serial))},
                        Stream{FaultInjector(mConfig, LinkStreamSeed(mConfig.seed, host, client, serial))}});
    const Device& c = mDevices[client];
    // Both reports belong to one batch, which is delivered before the next event is taken. A
    // client that sends from onConnectedToHost can therefore rely on the host hearing of the
    // connection before the text.
    Tell(out, client, [hostAddress, name = h.name](Callback& cb) { cb.onConnectedToHost(hostAddress, name); });
    Tell(out, host, [address = c.address, name = c.name](Callback& cb) { cb.onDeviceConnected(address, name); });
}

void SimulatedBluetoothCore::CloseLinkLocked(std::uint64_t id, Closer closer, Batch& out) {
    // An id that is already closed is ignored, so closing twice reports once.
    auto found = mLinks.find(id);
    if (found == mLinks.end()) return;
    const Link link = std::move(found->second);
    mLinks.erase(found);  // nothing more can be sent on it
    const Clock::time_point soon = mNow + std::chrono::milliseconds(mConfig.callbackDelayMs);
    auto tell = [this](Batch& batch, int side, const std::string& peer) {
        Tell(batch, side, [peer](Callback& c) { c.onDeviceDisconnected(peer); });
    };
    const std::string hostAddress = mDevices[link.host].address;
    const std::string clientAddress = mDevices[link.client].address;
    // The other side still reads what was written before the close, then sees it.
    auto tellLater = [&](int side, const std::string& peer, const Stream& toSide) {
        Batch closed;
        tell(closed, side, peer);
        // If the last text is due at 130 ms, a close at 100 ms is reported at 130 ms, after that
        // text because it was scheduled later. If nothing is still on its way, the report comes at
        // 102 ms with the default delay.
        ScheduleAtLocked(std::max(soon, toSide.faults.LastArrival()),
                         [closed = std::move(closed)](Batch& batch) { batch.insert(batch.end(), closed.begin(), closed.end()); });
    };
    // Clearing an open flag discards the texts still travelling in that direction, as their events
    // share the flag. A lost link discards both directions; a close by one side discards only what
    // was coming to that side, and only the other side is told.
    switch (closer) {
        case Closer::Nobody:
            *link.toHost.open = false;
            *link.toClient.open = false;
            for (const auto& [side, peer] : {std::pair{link.host, clientAddress}, std::pair{link.client, hostAddress}}) {
                Tell(out, side, [](Callback& c) { c.onError("BluetoothConnection", "run", LINK_LOST_ERROR); });
                tell(out, side, peer);
            }
            break;
        case Closer::Host:
            *link.toHost.open = false;
            tellLater(link.client, hostAddress, link.toClient);
            break;
        case Closer::Client:
            *link.toClient.open = false;
            tellLater(link.host, clientAddress, link.toHost);
            break;
    }
}

void SimulatedBluetoothCore::DropLinksLocked(int device, bool lost, Batch& out) {
    std::vector<std::uint64_t> closing;
    for (const auto& [id, link] : mLinks)
        if (link.host == device || link.client == device) closing.push_back(id);
    for (std::uint64_t id : closing) {
        // In an orderly drop the device itself counts as the closer, in whichever role it has on
        // the link, so the report goes to its peer.
        const Closer closer = lost ? Closer::Nobody : mLinks.at(id).host == device ? Closer::Host : Closer::Client;
        CloseLinkLocked(id, closer, out);
    }
}

void SimulatedBluetoothCore::SendLocked(std::uint64_t id, bool toClient, const std::string& message) {
    Link& link = mLinks.at(id);
    Stream& stream = toClient ? link.toClient : link.toHost;
    const int receiver = toClient ? link.client : link.host;
    const std::string sender = mDevices[toClient ? link.host : link.client].address;
    // The fault plan decides here how often and when the text arrives. No arrival counts as lost;
    // two arrivals count as one text sent, one duplicated and up to two delivered.
    const std::vector<Clock::time_point> arrivals = stream.faults.PlanArrivals(mNow);
    ++mTraffic.textsSent;
    if (arrivals.empty()) ++mTraffic.textsLost;
    if (arrivals.size() > 1) ++mTraffic.textsDuplicated;
    auto text = std::make_shared<const std::string>(message);
    for (Clock::time_point arrival : arrivals) {
        // The flag is copied into the event because the link may be erased before the text
        // arrives. A text cut off by a close in the meantime counts as sent, but neither as lost
        // nor as delivered.
        ScheduleAtLocked(arrival, [this, open = stream.open, receiver, sender, text](Batch& out) {
            if (!*open) return;
            ++mTraffic.textsDelivered;
            Tell(out, receiver, [sender, text](Callback& c) { c.onMessageReceived(sender, *text); });
        });
    }
}

}  // namespace gsd::detail
