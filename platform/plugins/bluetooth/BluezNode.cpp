/*
 * Runs the Bluetooth work on one thread: Run opens the bus session, then serves sd-bus, the posted
 * commands and the link sockets in one poll loop until it is told to stop. Signals from bluetoothd
 * update the mirror in mObjects, and Apply and TellAdapter turn the differences into callbacks.
 * Sockets arrive through HandOver, wait for the peer's hello and count as players after it. Other
 * threads reach this code by posting commands and by reading the snapshot, which has its own
 * mutex. Link ids and search serials tell a late answer or event from one that still matters.
 */
#include "platform/plugins/bluetooth/BluezNode.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/net/TcpSocket.h"

namespace gsd::detail {

namespace {

using P = BluetoothPlugin;

constexpr const char* SCRIPT = "BluezBluetooth";
// The object in Start and the argument in RegisterProfile must use this same path, as bluetoothd
// calls the profile back at the path it was given.
constexpr const char* PROFILE_PATH = "/org/gridstrikeduels/bluetooth";
constexpr const char* REJECTED = "org.bluez.Error.Rejected";

// Folds an address so that 00:1A and 00:1a count as one device in the sets of reported devices.
// The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative values,
// which would be undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "/org/bluez/hci0/dev_00_1A_7D_DA_71_13" names the device "00:1A:7D:DA:71:13".
std::string AddressFromPath(const std::string& path) {
    const std::size_t at = path.rfind("/dev_");
    // 5 is the length of "/dev_" and 17 that of an address: six pairs of digits and five
    // separators. A path to something below the device, such as one ending in "/x", leaves 24
    // characters instead of 22 and gives the empty string, which HandOver refuses.
    if (at == std::string::npos || path.size() - at != 5 + 17) return {};
    std::string address = path.substr(at + 5);
    std::replace(address.begin(), address.end(), '_', ':');
    return address;
}

// A missing adapter counts as one that is off, so its removal is told like a switch-off.
int StateOf(const std::optional<BluezObjects::Adapter>& adapter) {
    return adapter && adapter->powered ? P::STATE_ON : P::STATE_OFF;
}

int ScanModeOf(const std::optional<BluezObjects::Adapter>& adapter) {
    // Power is looked at first, so a discoverable flag on an adapter that is off does not count.
    if (!adapter || !adapter->powered) return P::SCAN_MODE_NONE;
    return adapter->discoverable ? P::SCAN_MODE_CONNECTABLE_DISCOVERABLE : P::SCAN_MODE_CONNECTABLE;
}

// Gives the last line of a report, for example "peer-00:1A:7D:DA:71:13", together with the
// separator that ends the line before it.
std::string PeerDetail(const std::string& peer) { return ";\r\npeer-" + (peer.empty() ? std::string("unknown") : peer); }

}  // namespace

// ---- thread and loop --------------------------------------------------------------------------

BluezNode::BluezNode(BluezConfig config, std::shared_ptr<Callback> callback, std::string serviceName,
                     std::string serviceUuid)
    : mConfig(std::move(config)),
      mServiceName(std::move(serviceName)),
      mServiceUuid(std::move(serviceUuid)),
      mCallback(std::move(callback)),
      mObjects(mConfig.adapter) {}

BluezNode::~BluezNode() = default;

void BluezNode::Post(Command command) { mCommands.Post(std::move(command)); }

void BluezNode::Stop() { mCommands.Stop(); }

// Blocks the caller until Run has set mStartDone or the deadline passes. The flag is the
// condition, so a start that finished before this call is seen at once and a spurious wake-up is
// not taken for the end. When it is late the caller gets a fresh Snapshot with only `problem` set;
// the thread is not stopped here.
BluezNode::Snapshot BluezNode::WaitForStart(Clock::time_point deadline) {
    std::unique_lock lock(mSnapshotMutex);
    if (!mStarted.wait_until(lock, deadline, [this] { return mStartDone; })) {
        Snapshot late;
        late.problem = "bluetoothd did not answer within " + std::to_string(mConfig.callTimeout.count()) + " ms";
        return late;
    }
    return mSnapshot;
}

BluezNode::Snapshot BluezNode::Current() const {
    std::lock_guard lock(mSnapshotMutex);
    return mSnapshot;
}

// Takes the state and scan mode last told, not the adapter's own, so the queries agree with the
// callbacks. When the adapter is gone, address and name keep their last values.
void BluezNode::PublishSnapshot() {
    const auto& adapter = mObjects.adapter();
    std::lock_guard lock(mSnapshotMutex);
    mSnapshot.state = mToldState;
    mSnapshot.scanMode = mToldScanMode;
    mSnapshot.discovering = adapter && adapter->discovering;
    if (adapter) {
        mSnapshot.address = adapter->address;
        mSnapshot.name = adapter->name;
    }
}

void BluezNode::Run() {
    std::string problem = "no event descriptor left";
    // Without a valid command queue nothing could wake or stop the loop, so Start is not tried and
    // the text above becomes the reported problem.
    const bool started = mCommands.Valid() && Start(problem);
    // PublishSnapshot takes the snapshot mutex itself, so it runs before the block below locks it.
    // A waiting caller still sees a complete snapshot, because mStartDone is set last.
    if (started) PublishSnapshot();
    {
        std::lock_guard lock(mSnapshotMutex);
        mSnapshot.available = started;
        mSnapshot.problem = started ? std::string() : problem;
        mStartDone = true;
    }
    mStarted.notify_all();
    // A failed start drops the callback without using it; the reason travels in the snapshot.
    if (!started) {
        mBus.reset();
        mCallback.reset();
        return;
    }
    while (!mCommands.Stopping()) {
        // sd-bus may already hold messages it read earlier, for instance during the blocking calls
        // of Start. The descriptor does not become readable for those, so they are handled before
        // the loop sleeps.
        ProcessBus();
        if (mCommands.Stopping()) break;
        mPoll.Clear();
        mPoll.Watch(mCommands.Fd(), POLLIN, {Target::Wake});
        // Descriptor events are asked for anew each turn, as sd-bus wants to write only while it
        // has output waiting.
        if (mBus)
            mPoll.Watch(sd_bus_get_fd(mBus.get()), static_cast<short>(sd_bus_get_events(mBus.get())), {Target::Bus});
        mLinks.WatchAll([this](int fd, short events, Links::Kind kind, std::uint64_t id) {
            mPoll.Watch(fd, events, {Target::Link, id, kind});
        });

        const int ready = mPoll.Poll(PollTimeoutMs(Clock::now()));
        // An interrupted poll is let through: the timers are checked as after any other wake-up,
        // and the next turn polls again.
        if (ready < 0 && errno != EINTR) {
            Report("poll", "poll-failed;\r\n" + ErrnoText(errno));
            break;
        }
        const Clock::time_point now = Clock::now();
        // Handlers may end links that come later in the list, so each is looked up by its id again.
        for (std::size_t i = 0; i < mPoll.Size() && !mCommands.Stopping(); ++i)
            if (mPoll.Revents(i) != 0) Handle(mPoll.At(i), mPoll.Revents(i), now);
        // Reads the clock again, since the handlers above may have taken a while.
        if (!mCommands.Stopping()) CheckTimers(Clock::now());
    }
    Shutdown();
}

void BluezNode::ProcessBus() {
    // sd_bus_process handles at most one message per call, so it is repeated until it answers 0.
    // The stop flag is checked between messages, so a stop asked for during a callback does not
    // wait for the rest.
    while (mBus && !mCommands.Stopping()) {
        const int result = sd_bus_process(mBus.get(), nullptr);
        if (result == 0) return;
        if (result < 0) {
            // The bus connection broke: bluetoothd is out of reach from now on.
            Report("process", "bus-lost;\r\n" + bluez::ErrorText(nullptr, result));
            // The bus goes first, so what OnBluezGone sets off finds mBus null and sends nothing.
            // Replies still pending are dropped with it, and their handlers never run.
            mBus.reset();
            OnBluezGone();
            return;
        }
    }
}

void BluezNode::Handle(const Watched& watched, short revents, Clock::time_point now) {
    switch (watched.target) {
        case Target::Wake:
            // What bluetoothd said before a command was posted is heard before the command runs.
            ProcessBus();
            mCommands.RunPosted(*this);
            break;
        case Target::Bus:
            break;  // the next turn of the loop processes what came
        case Target::Link:
            mLinks.Handle(watched.link, watched.id, revents, now, *this);
            break;
    }
}

void BluezNode::CheckTimers(Clock::time_point now) {
    // `ends` counts only once StartDiscovery has been answered; before that, the time-out of the
    // D-Bus call itself limits the wait.
    if (mSearch && mSearch->started && now >= mSearch->ends) EndSearch();
    mLinks.CheckTimers(now, *this);
}

// Finds the nearest deadline among the bus, the search and the links. The result goes straight to
// poll: -1 waits without limit when there is no deadline, and 0 does not wait when one has already
// passed.
int BluezNode::PollTimeoutMs(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](std::optional<Clock::time_point> deadline) {
        if (deadline && (!next || *deadline < *next)) next = deadline;
    };
    // UINT64_MAX means that sd-bus has no time-out pending, and must not be turned into a time
    // point.
    std::uint64_t busTimeout = UINT64_MAX;
    if (mBus && sd_bus_get_timeout(mBus.get(), &busTimeout) > 0 && busTimeout != UINT64_MAX) {
        // sd-bus answers in CLOCK_MONOTONIC microseconds, which is the steady clock here.
        consider(Clock::time_point(std::chrono::microseconds(busTimeout)));
    }
    if (mSearch && mSearch->started) consider(mSearch->ends);
    mLinks.Deadlines(consider);
    if (!next) return -1;
    if (*next <= now) return 0;
    // Rounded up, so the loop never wakes just before a deadline and spins until it passes.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    // Capped at a minute, which also keeps the value within int; waking early only leads to a new
    // calculation. A deadline 1.2 ms away gives 2, while one 90 s away gives 60000 first and about
    // 30000 on the next turn.
    return static_cast<int>(std::min<long long>(wait, 60'000));
}

void BluezNode::Report(const std::string& method, const std::string& message) {
    Tell([&](Callback& c) { c.onError(SCRIPT, method, message); });
}

void BluezNode::Shutdown() {
    // Dropped without StopDiscovery and without onDiscoveryFinished, unlike in EndSearch.
    mSearch.reset();
    mLinks.CloseAll();
    // Leaving the bus ends this client's search and takes its profile back.
    mBus.reset();
    mCallback.reset();
}

// ---- start ------------------------------------------------------------------------------------

std::uint64_t BluezNode::TimeoutUs() const {
    return static_cast<std::uint64_t>(std::chrono::microseconds(mConfig.callTimeout).count());
}

// A blocking call, used during the start, where several calls share one deadline and each gets
// what the earlier ones left. With a span of 2000 ms of which 300 ms are used up, the next call
// may take 1700 ms.
int BluezNode::CallUntil(Clock::time_point deadline, const char* destination, const char* path,
                         const char* interface, const char* member, const bluez::AppendArguments& append,
                         bluez::BusError& error, bluez::MessagePtr& reply) {
    sd_bus_message* raw = nullptr;
    int result = sd_bus_message_new_method_call(mBus.get(), &raw, destination, path, interface, member);
    bluez::MessagePtr call(raw);
    if (result < 0) return result;
    if (append && (result = append(call.get())) < 0) return result;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // Must be caught here: sd_bus_call takes 0 for its default time-out, and a negative value
    // would become a huge one in the unsigned cast.
    if (left <= 0) return -ETIMEDOUT;
    sd_bus_message* answer = nullptr;
    result = sd_bus_call(mBus.get(), call.get(), static_cast<std::uint64_t>(left), error.Get(), &answer);
    // When the bus call fails, `answer` is null, and this clears the reply of an earlier call as
    // well.
    reply.reset(answer);
    return result;
}

// The steps build on each other: the owner's name filters the signals, the signals are in place
// before the objects are read, and the profile object exists before bluetoothd is told of it. On
// false, `problem` holds the reason and Run releases the bus.
bool BluezNode::Start(std::string& problem) {
    const Clock::time_point deadline = Clock::now() + mConfig.callTimeout;
    mBus = bluez::OpenBus(mConfig.busAddress, TimeoutUs(), problem);
    if (!mBus) return false;

    bluez::BusError error;
    bluez::MessagePtr reply;
    // Asks the bus daemon, not bluetoothd, because this question does not make the bus start the
    // service, and its error tells a missing bluetoothd from other trouble.
    int result = CallUntil(deadline, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner",
                           [](sd_bus_message* m) { return sd_bus_message_append(m, "s", bluez::SERVICE); }, error,
                           reply);
    const char* owner = nullptr;
    if (result < 0 || sd_bus_message_read(reply.get(), "s", &owner) < 0 || !owner) {
        problem = error.Has("org.freedesktop.DBus.Error.NameHasNoOwner")
                      ? "bluetoothd is not running (nobody owns org.bluez on the bus)"
                      : "cannot ask for bluetoothd: " + error.Text(result);
        return false;
    }
    // Copied, since `owner` points into the reply, which a later CallUntil replaces. It is the
    // unique name of the connection, such as ":1.5", the same form a message's sender has, so
    // FromBluez can compare the two.
    mBluezOwner = owner;

    // The signals are asked for before the objects, so no change between the two is missed.
    if ((result = AddSignalMatches()) < 0) {
        problem = "cannot follow bluetoothd's signals: " + bluez::ErrorText(nullptr, result);
        return false;
    }
    // bluetoothd may call the profile from any other program's side too; only its own calls count.
    static const sd_bus_vtable PROFILE_VTABLE[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Release", "", "", OnRelease, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("NewConnection", "oha{sv}", "", OnNewConnection, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("RequestDisconnection", "o", "", OnRequestDisconnection, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // sd-bus keeps the address of the table, not a copy, so the table is static. With a null slot
    // the object lives as long as the bus, and `this` comes back to the handlers as `self`.
    if ((result = sd_bus_add_object_vtable(mBus.get(), nullptr, PROFILE_PATH, bluez::PROFILE_INTERFACE,
                                           PROFILE_VTABLE, this)) < 0) {
        problem = "cannot offer the game's profile object: " + bluez::ErrorText(nullptr, result);
        return false;
    }

    bluez::BusError objectsError;
    result = CallUntil(deadline, bluez::SERVICE, "/", bluez::OBJECT_MANAGER_INTERFACE, "GetManagedObjects", nullptr,
                       objectsError, reply);
    if (result < 0) {
        problem = "bluetoothd does not list its objects: " + objectsError.Text(result);
        if (objectsError.Has(SD_BUS_ERROR_ACCESS_DENIED))
            problem += " (no permission: join the group that may use Bluetooth, usually 'bluetooth')";
        return false;
    }
    if ((result = mObjects.ReadManagedObjects(reply.get())) < 0) {
        problem = "bluetoothd's objects do not parse: " + bluez::ErrorText(nullptr, result);
        return false;
    }
    if (!mObjects.adapter()) {
        problem = mConfig.adapter.empty() ? "this machine has no Bluetooth adapter"
                                          : "this machine has no Bluetooth adapter " + mConfig.adapter;
        return false;
    }

    bluez::BusError profileError;
    if ((result = RegisterProfile(deadline, profileError)) < 0) {
        problem = "bluetoothd refused the game's service: " + profileError.Text(result);
        return false;
    }
    // The state at the start is recorded without a callback, as it is no change; TellAdapter
    // compares later news with these two values.
    mToldState = StateOf(mObjects.adapter());
    mToldScanMode = ScanModeOf(mObjects.adapter());
    return true;
}

// The matches are requested without waiting for the bus's answer. A null install handler lets
// sd-bus end the connection if the bus refuses one. Filtering by the unique owner name also means
// that signals of a bluetoothd started later do not match.
int BluezNode::AddSignalMatches() {
    sd_bus* bus = mBus.get();
    const char* owner = mBluezOwner.c_str();
    int result = sd_bus_match_signal_async(bus, nullptr, owner, nullptr, bluez::OBJECT_MANAGER_INTERFACE,
                                           "InterfacesAdded", OnInterfacesAdded, nullptr, this);
    if (result >= 0)
        result = sd_bus_match_signal_async(bus, nullptr, owner, nullptr, bluez::OBJECT_MANAGER_INTERFACE,
                                           "InterfacesRemoved", OnInterfacesRemoved, nullptr, this);
    if (result >= 0)
        result = sd_bus_match_signal_async(bus, nullptr, owner, nullptr, bluez::PROPERTIES_INTERFACE,
                                           "PropertiesChanged", OnPropertiesChanged, nullptr, this);
    if (result >= 0)
        result = sd_bus_match_signal_async(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "NameOwnerChanged", OnNameOwnerChanged, nullptr,
                                           this);
    return result;
}

// One service for both roles: bluetoothd listens on an RFCOMM channel of its choice (channel 0) and
// publishes it under the UUID, and ConnectProfile finds it on the host through a service search.
// Only paired devices may connect; the game itself asks nobody to authorise them.
int BluezNode::RegisterProfile(Clock::time_point deadline, bluez::BusError& error) {
    bluez::MessagePtr reply;
    return CallUntil(
        deadline, bluez::SERVICE, bluez::PROFILE_MANAGER_PATH, bluez::PROFILE_MANAGER_INTERFACE, "RegisterProfile",
        [this](sd_bus_message* m) {
            // The 5 is the number of dictionary entries that follow, each given as key, variant
            // type and value. It must change with any option added or removed, or sd-bus reads the
            // argument list wrongly.
            return sd_bus_message_append(m, "osa{sv}", PROFILE_PATH, mServiceUuid.c_str(), 5, "Name", "s",
                                         mServiceName.c_str(), "Channel", "q", std::uint16_t{0},
                                         "RequireAuthentication", "b", 1, "RequireAuthorization", "b", 0,
                                         "AutoConnect", "b", 0);
        },
        error, reply);
}

// ---- bluetoothd's signals ---------------------------------------------------------------------

int BluezNode::OnInterfacesAdded(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    BluezObjects::Changes changes;
    if (node.mObjects.ReadInterfacesAdded(message, changes) < 0) node.Report("signal", "interfaces-added-malformed");
    // Runs after a malformed message too, with whatever `changes` holds by then.
    node.Apply(changes);
    return 0;
}

int BluezNode::OnInterfacesRemoved(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    if (node.mObjects.ReadInterfacesRemoved(message) < 0) node.Report("signal", "interfaces-removed-malformed");
    // A removal yields no found or newly paired device, so the changes are empty. The call is
    // still needed, because the adapter may be what was removed.
    node.Apply({});
    return 0;
}

int BluezNode::OnPropertiesChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    BluezObjects::Changes changes;
    if (node.mObjects.ReadPropertiesChanged(message, changes) < 0)
        node.Report("signal", "properties-changed-malformed");
    node.Apply(changes);
    return 0;
}

int BluezNode::OnNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
    // The match covers every name on the bus, so the handler picks out org.bluez and compares its
    // previous owner with the one stored.
    if (std::strcmp(name, bluez::SERVICE) == 0 && node.mBluezOwner == before) node.OnBluezGone();
    return 0;
}

// bluetoothd stopped (or the bus broke): the adapter is as good as switched off, for good.
void BluezNode::OnBluezGone() {
    // From here on FromBluez turns down every caller, since it refuses while the owner is empty.
    mBluezOwner.clear();
    mObjects.Forget();
    // Tells the adapter's switch-off, and with it the end of a running search, before the peers
    // are told as gone.
    Apply({});
    for (const auto& entry : mLinks.hosts) {
        const HostLink& host = entry.second;
        // A link without a hello was never told as connected, so it goes without a callback.
        if (host.greeted) Tell([&host](Callback& c) { c.onDeviceDisconnected(host.address); });
    }
    mLinks.hosts.clear();
    FailClient(nullptr);
    // PublishSnapshot leaves these two fields alone, so a later TellAdapter does not make the
    // plugin available again.
    std::lock_guard lock(mSnapshotMutex);
    mSnapshot.available = false;
    mSnapshot.problem = "bluetoothd stopped";
}

void BluezNode::Apply(const BluezObjects::Changes& changes) {
    TellAdapter();
    for (const std::string& path : changes.seen) {
        // The path is looked up in the mirror, which may hold no device for it, and a null pointer
        // must not reach the callback.
        const BluezObjects::Device* device = mObjects.DeviceAt(path);
        if (!device || !mSearch || !mSearch->started) continue;
        // insert gives false for an address already in the set, which is how a device that sends
        // many signals is told once per search.
        if (!mSearch->reported.insert(Lower(device->address)).second) continue;
        Tell([device](Callback& c) { c.onDeviceFound(device->address, device->name); });
    }
    for (const std::string& path : changes.nowPaired) {
        const BluezObjects::Device* device = mObjects.DeviceAt(path);
        // mPairedQueried is tested before the insert, so nothing enters the set until the game has
        // asked for the paired devices.
        if (!device || !mPairedQueried || !mPairedReported.insert(Lower(device->address)).second) continue;
        Tell([device](Callback& c) { c.onQueryPairedDevice(device->address, device->name); });
    }
}

// Android's adapter passes through a turning state each way; the bridge acts on those. The queries
// answer the new state before any callback tells of it.
void BluezNode::TellAdapter() {
    const auto& adapter = mObjects.adapter();
    const int state = StateOf(adapter);
    const int scanMode = ScanModeOf(adapter);
    const int stateBefore = std::exchange(mToldState, state);
    const int scanModeBefore = std::exchange(mToldScanMode, scanMode);
    PublishSnapshot();
    if (state != stateBefore) {
        const int turning = state == P::STATE_ON ? P::STATE_TURNING_ON : P::STATE_TURNING_OFF;
        // Switching off gives two calls: (STATE_TURNING_OFF, STATE_ON), then (STATE_OFF,
        // STATE_TURNING_OFF).
        Tell([turning, stateBefore](Callback& c) { c.onStateChanged(turning, stateBefore); });
        Tell([state, turning](Callback& c) { c.onStateChanged(state, turning); });
        // The adapter no longer has power, so EndSearch sends no StopDiscovery and only tells the
        // end.
        if (state == P::STATE_OFF && mSearch) EndSearch();
    }
    if (scanMode != scanModeBefore) {
        // This change is itself the answer to a waiting RequestDiscoverable. Clearing the flag
        // keeps AnswerDiscoverable from telling it a second time.
        if (scanMode == P::SCAN_MODE_CONNECTABLE_DISCOVERABLE) mDiscoverableAnswerDue = false;
        Tell([scanMode, scanModeBefore](Callback& c) { c.onScanModeChanged(scanMode, scanModeBefore); });
    }
}

// ---- the profile ------------------------------------------------------------------------------

bool BluezNode::FromBluez(sd_bus_message* message) const {
    const char* sender = sd_bus_message_get_sender(message);
    return sender && !mBluezOwner.empty() && mBluezOwner == sender;
}

// Any caller gets an empty reply, but only bluetoothd's call is reported. Links that are already
// open are left as they are.
int BluezNode::OnRelease(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    if (node.FromBluez(message)) node.Report("Release", "profile-released");
    return sd_bus_reply_method_return(message, "");
}

int BluezNode::OnNewConnection(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    if (!node.FromBluez(message)) return sd_bus_reply_method_errorf(message, REJECTED, "only bluetoothd hands over");
    const char* path = nullptr;
    int fd = -1;
    // Reads the first two of the three arguments; the dictionary of options is left unread.
    const int result = sd_bus_message_read(message, "oh", &path, &fd);
    // When a handler returns a negative errno value, sd-bus answers the call with that error, so
    // bluetoothd hears of this failure and the two below.
    if (result < 0) return result;
    // The descriptor belongs to the message; the link keeps a copy of its own.
    UniqueFd socket(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (!socket) return -errno;
    // All links share one poll loop, so a read or write that blocked would hold up the bus and
    // every other peer.
    const int flags = ::fcntl(socket.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.Get(), F_SETFL, flags | O_NONBLOCK) < 0) return -errno;
    if (const char* refusal = node.HandOver(path, std::move(socket)))
        return sd_bus_reply_method_errorf(message, REJECTED, "%s", refusal);
    return sd_bus_reply_method_return(message, "");
}

int BluezNode::OnRequestDisconnection(sd_bus_message* message, void* self, sd_bus_error*) {
    auto& node = *static_cast<BluezNode*>(self);
    if (!node.FromBluez(message)) return sd_bus_reply_method_errorf(message, REJECTED, "only bluetoothd may ask");
    const char* path = nullptr;
    const int result = sd_bus_message_read(message, "o", &path);
    if (result < 0) return result;
    // Done before the reply, so the links are already dropped when bluetoothd gets its answer.
    node.CloseLinksOf(path);
    return sd_bus_reply_method_return(message, "");
}

// A connection of the game's service: to the host this client is connecting to, or from a client
// while this device hosts. Anything else is refused.
const char* BluezNode::HandOver(const std::string& devicePath, UniqueFd socket) {
    const BluezObjects::Device* device = mObjects.DeviceAt(devicePath);
    // A connection may come from a device that the mirror does not hold; its address is then taken
    // from the object path.
    const std::string address = device ? device->address : AddressFromPath(devicePath);
    if (address.empty()) return "unknown-device";
    const Clock::time_point now = Clock::now();
    // The client's case comes first, so it works whether or not this device hosts. An attempt
    // takes one socket: a second one from the same device falls through to the host's checks.
    if (mLinks.client && mLinks.client->devicePath == devicePath && !mLinks.client->link) {
        mLinks.client->link.emplace(std::move(socket), OwnHello(), LinkLimits(), now);
        mLinks.client->stage = ClientLink::Stage::Greeting;
        return nullptr;
    }
    if (!mHosting || !mAccepting) return "not-hosting";
    // Counts only the links still without a hello; greeted players have their own limit in
    // AcceptPeer. With the default of 8, the ninth waiting connection is refused.
    const std::size_t waiting = static_cast<std::size_t>(std::count_if(
        mLinks.hosts.begin(), mLinks.hosts.end(), [](const auto& entry) { return !entry.second.greeted; }));
    if (waiting >= mConfig.maxWaitingConnections) {
        Report("NewConnection", "too-many-connections-waiting-for-hello" + PeerDetail(address));
        return "too-many-connections";
    }
    // The serial is the link's key and grows with each connection, so two links from one address
    // stay apart and the id of a dropped link is not given to the next one.
    mLinks.hosts.emplace(mNextSerial++, HostLink{LanLink(std::move(socket), OwnHello(), LinkLimits(), now), devicePath,
                                               address, false});
    return nullptr;
}

// ---- the plugin's calls -----------------------------------------------------------------------

// `done` runs once the outcome is known, whatever it was.
void BluezNode::SetAdapter(const char* property, bool value, const char* method, std::function<void()> done) {
    const auto& adapter = mObjects.adapter();
    // `done` runs right here, inside the caller's own call, when there is nothing to send to.
    if (!mBus || !adapter) {
        if (done) done();
        return;
    }
    // `property` and `method` are kept as bare pointers until the reply comes, so callers must
    // pass string literals or other text that lives as long.
    const int result = bluez::SetPropertyAsync(
        mBus.get(), adapter->path, bluez::ADAPTER_INTERFACE, property,
        [value](sd_bus_message* m) { return sd_bus_message_append(m, "v", "b", value ? 1 : 0); }, TimeoutUs(),
        [this, property, value, method, done](sd_bus_message*, const sd_bus_error* error) {
            if (error) {
                Report(method, std::string(property) + "-not-set;\r\n" + bluez::ErrorText(error, 0));
            } else {
                // The reply may come before the signal; the mirror takes bluetoothd's word at once.
                if (std::strcmp(property, "Powered") == 0) mObjects.NoteAdapterPowered(value);
                else mObjects.NoteAdapterDiscoverable(value);
                TellAdapter();
            }
            if (done) done();
        });
    // A negative result means that the reply handler was discarded, so `done` is run here; it
    // cannot run twice.
    if (result < 0) {
        Report(method, std::string(property) + "-not-set;\r\n" + bluez::ErrorText(nullptr, result));
        if (done) done();
    }
}

// An adapter that is already on gives no change to wait for, so the request is answered at once
// with on as both the new and the old state. If switching on fails, the game gets onError and no
// state change.
void BluezNode::RequestEnable() {
    if (StateOf(mObjects.adapter()) == P::STATE_ON) {
        Tell([](Callback& c) { c.onStateChanged(P::STATE_ON, P::STATE_ON); });
        return;
    }
    SetAdapter("Powered", true, "requestEnable", nullptr);
}

// The game's own answer to its visibility request: the adapter is made visible for the time asked,
// and the scan mode is told whatever came of it. An adapter that is off stays off and refuses.
void BluezNode::RequestDiscoverable(int seconds) {
    // Marks an answer as owed. Whichever comes first, a change to discoverable in TellAdapter or
    // AnswerDiscoverable, clears it.
    mDiscoverableAnswerDue = true;
    const auto& adapter = mObjects.adapter();
    if (!mBus || !adapter) return AnswerDiscoverable();
    // The time limit is set before the visibility, so it already holds when the adapter becomes
    // visible. The second call goes out from the reply to the first, even when the first was
    // refused.
    const int result = bluez::SetPropertyAsync(
        mBus.get(), adapter->path, bluez::ADAPTER_INTERFACE, "DiscoverableTimeout",
        [seconds](sd_bus_message* m) {
            // A negative count would wrap to a huge unsigned value: -5 becomes 0 here, not
            // 4294967291.
            return sd_bus_message_append(m, "v", "u", static_cast<std::uint32_t>(std::max(seconds, 0)));
        },
        TimeoutUs(), [this](sd_bus_message*, const sd_bus_error* error) {
            if (error) Report("requestDiscoverable", "DiscoverableTimeout-not-set;\r\n" + bluez::ErrorText(error, 0));
            SetAdapter("Discoverable", true, "requestDiscoverable", [this] { AnswerDiscoverable(); });
        });
    if (result < 0) AnswerDiscoverable();
}

// Whatever came of the request, it is answered once.
void BluezNode::AnswerDiscoverable() {
    if (!mDiscoverableAnswerDue) return;
    mDiscoverableAnswerDue = false;
    // New and old mode are the same because nothing changed: a refusal on an adapter that is on
    // but hidden tells SCAN_MODE_CONNECTABLE for both.
    const int mode = mToldScanMode;
    Tell([mode](Callback& c) { c.onScanModeChanged(mode, mode); });
}

void BluezNode::QueryPairedDevices() {
    mPairedQueried = true;
    // Each query tells the whole list again. The refilled set then keeps Apply from repeating
    // these devices when their signals come.
    mPairedReported.clear();
    for (const BluezObjects::Device* device : mObjects.PairedDevices()) {
        if (!mPairedReported.insert(Lower(device->address)).second) continue;
        Tell([device](Callback& c) { c.onQueryPairedDevice(device->address, device->name); });
    }
}

void BluezNode::DiscoverDevices() {
    const auto& adapter = mObjects.adapter();
    if (mSearch) {
        // A new search while one runs starts the count afresh.
        mSearch->reported.clear();
        // If StartDiscovery is still unanswered, its reply sets `ends` once more. The game gets no
        // second onDiscoveryStarted.
        mSearch->ends = Clock::now() + mConfig.discoveryDuration;
        return;
    }
    if (!mBus || !adapter || !adapter->powered) {
        // The end is told though nothing began, so a game that waits for it is not left waiting.
        Tell([](Callback& c) { c.onDiscoveryFinished(); });
        return;
    }
    // Set before the first call goes out, so a cancel or a second request finds the search while
    // bluetoothd has yet to answer. Until then `started` stays false and no device is reported.
    mSearch = Search{};
    // Tells this search from a later one. If search 4 is cancelled and search 5 begun before the
    // filter's reply to 4 arrives, that reply carries 4, does not match and starts nothing.
    const std::uint64_t serial = ++mSearchSerial;
    // Only devices with classic Bluetooth can carry the game's RFCOMM service.
    const int result = bluez::CallAsync(
        mBus.get(), adapter->path, bluez::ADAPTER_INTERFACE, "SetDiscoveryFilter", TimeoutUs(),
        [](sd_bus_message* m) { return sd_bus_message_append(m, "a{sv}", 1, "Transport", "s", "bredr"); },
        [this, serial](sd_bus_message*, const sd_bus_error*) {
            if (mSearch && mSearchSerial == serial) StartSearch(serial);
        });
    if (result < 0) FailSearch(bluez::ErrorText(nullptr, result));
}

// A filter bluetoothd refuses leaves the search unfiltered; the game ignores what it cannot use.
void BluezNode::StartSearch(std::uint64_t serial) {
    const auto& adapter = mObjects.adapter();
    if (!mBus || !adapter) return FailSearch("no adapter");
    const int result = bluez::CallAsync(
        mBus.get(), adapter->path, bluez::ADAPTER_INTERFACE, "StartDiscovery", TimeoutUs(), nullptr,
        [this, serial](sd_bus_message*, const sd_bus_error* error) {
            // The search may have been cancelled or replaced while the call was under way; its
            // reply is then ignored.
            if (!mSearch || mSearchSerial != serial || mSearch->started) return;
            // InProgress means that a search is running already, which serves as well as a new
            // one.
            if (error && !sd_bus_error_has_name(error, "org.bluez.Error.InProgress"))
                return FailSearch(bluez::ErrorText(error, 0));
            mSearch->started = true;
            // The duration runs from bluetoothd's answer, so time spent on the filter and the
            // start call does not shorten the search.
            mSearch->ends = Clock::now() + mConfig.discoveryDuration;
            Tell([](Callback& c) { c.onDiscoveryStarted(); });
        });
    if (result < 0) FailSearch(bluez::ErrorText(nullptr, result));
}

// Serves searches that never started: the game gets the error and then onDiscoveryFinished,
// without an onDiscoveryStarted before them.
void BluezNode::FailSearch(const std::string& why) {
    mSearch.reset();
    Report("discoverDevices", "discovery-not-started;\r\n" + why);
    Tell([](Callback& c) { c.onDiscoveryFinished(); });
}

void BluezNode::CancelDiscovery() {
    if (mSearch) EndSearch();
}

void BluezNode::EndSearch() {
    // Emptied first, so a late reply from the filter or StartDiscovery finds no search and devices
    // seen from now on are not reported.
    mSearch.reset();
    const auto& adapter = mObjects.adapter();
    if (mBus && adapter && adapter->powered)
        bluez::CallAsync(mBus.get(), adapter->path, bluez::ADAPTER_INTERFACE, "StopDiscovery", TimeoutUs(), nullptr,
                         [](sd_bus_message*, const sd_bus_error*) {});
    Tell([](Callback& c) { c.onDiscoveryFinished(); });
}

// Needs no D-Bus call: the service has been registered since Start, and these flags only make
// HandOver take the connections.
void BluezNode::StartHost() {
    mHosting = true;
    mAccepting = true;
}

// Greeted players stay. A connection still waiting for its hello is turned down by AcceptPeer when
// the hello comes.
void BluezNode::StopAcceptingNewConnections() { mAccepting = false; }

// Closes every link of the address, greeted or not. The comparison is exact, so the address must
// be spelt as the callbacks gave it. Unlike DropHostLink, this passes the link to Linger and tells
// no onDeviceDisconnected, since the host itself asked for the close.
void BluezNode::HostCloseConnection(const std::string& address) {
    for (auto it = mLinks.hosts.begin(); it != mLinks.hosts.end();) {
        if (it->second.address != address) {
            ++it;
            continue;
        }
        mLinks.Linger(it->second.link.Finish());
        it = mLinks.hosts.erase(it);
    }
}

void BluezNode::CancelHost() {
    mHosting = false;
    mAccepting = false;
    for (auto& [id, host] : mLinks.hosts) mLinks.Linger(host.link.Finish());
    mLinks.hosts.clear();
}

void BluezNode::StartClient(const std::string& address) {
    // A new attempt replaces the old connection, and the game gets no callback for the one given
    // up.
    if (mLinks.client && mLinks.client->link) mLinks.Linger(mLinks.client->link->Finish());
    mLinks.client.reset();
    const std::optional<std::string> path = mObjects.PathOf(address);
    if (!mBus || !path) {
        Tell([&address](Callback& c) { c.onConnectFailed(address); });
        return;
    }
    // Ties the reply below to this attempt, so a late failure of an earlier one cannot end the
    // present one, even to the same address.
    const std::uint64_t serial = mNextSerial++;
    // Stored before the call is made, because NewConnection may arrive ahead of the reply to
    // ConnectProfile and HandOver looks for the client here.
    mLinks.client = ClientLink{serial, address, *path, ClientLink::Stage::Connecting, std::nullopt,
                         Clock::now() + mConfig.connectTimeout};
    const auto timeoutUs =
        static_cast<std::uint64_t>(std::chrono::microseconds(mConfig.connectTimeout).count());
    // A successful reply changes nothing: the socket comes separately through OnNewConnection, and
    // the hello after that opens the connection.
    const int result = bluez::CallAsync(
        mBus.get(), *path, bluez::DEVICE_INTERFACE, "ConnectProfile", timeoutUs,
        [this](sd_bus_message* m) { return sd_bus_message_append(m, "s", mServiceUuid.c_str()); },
        [this, serial](sd_bus_message*, const sd_bus_error* error) {
            // A link already handed over stands, whatever the call says after it.
            if (!error || !mLinks.client || mLinks.client->serial != serial || mLinks.client->link) return;
            // The player is told that it failed; why (the host's lobby closed, out of range, not
            // paired) is bluetoothd's word, for whoever looks.
            Debug::LogWarning("Bluetooth: no connection to " + mLinks.client->address + ": " +
                              bluez::ErrorText(error, 0));
            FailClient(nullptr);
        });
    if (result < 0) FailClient(nullptr);
}

void BluezNode::CancelClient() {
    if (mLinks.client && mLinks.client->link) mLinks.Linger(mLinks.client->link->Finish());
    mLinks.client.reset();
}

void BluezNode::SendToAll(const std::string& message) {
    // DropHostLink erases from the map being walked, so the ids are collected first and dropped
    // after the loop.
    std::vector<std::uint64_t> broken;
    for (auto& [id, host] : mLinks.hosts)
        if (host.greeted && !SendOn(host.link, message, host.address)) broken.push_back(id);
    for (std::uint64_t id : broken) DropHostLink(id, nullptr);
    // Before the host's hello the stage is not Open and the message is not sent to it. Open
    // implies that `link` is set, which the dereference relies on.
    if (mLinks.client && mLinks.client->stage == ClientLink::Stage::Open &&
        !SendOn(*mLinks.client->link, message, mLinks.client->address))
        FailClient(nullptr);
}

void BluezNode::SendTo(const std::vector<std::string>& addresses, const std::string& message) {
    // An address listed twice gets the message twice, and one without an open link is passed over
    // without a report.
    for (const std::string& address : addresses) {
        std::vector<std::uint64_t> broken;
        for (auto& [id, host] : mLinks.hosts)
            if (host.greeted && host.address == address && !SendOn(host.link, message, address)) broken.push_back(id);
        for (std::uint64_t id : broken) DropHostLink(id, nullptr);
        if (mLinks.client && mLinks.client->stage == ClientLink::Stage::Open && mLinks.client->address == address &&
            !SendOn(*mLinks.client->link, message, address))
            FailClient(nullptr);
    }
}

// False when the link cannot go on; a message the link refuses is reported and the link stays.
bool BluezNode::SendOn(LanLink& link, const std::string& message, const std::string& peer) {
    switch (link.Send(message)) {
        case LanLink::Sent::Ok: return true;
        case LanLink::Sent::TooLong:
            Report("sendMessage", "message-too-long;\r\nbytes-" + std::to_string(message.size()) + PeerDetail(peer));
            return true;
        case LanLink::Sent::NotUtf8:
            Report("sendMessage", "message-not-utf8" + PeerDetail(peer));
            return true;
        // The caller drops the peer on false, so one that has stopped reading costs at most the
        // queue limit and does not hold up the others.
        case LanLink::Sent::QueueFull:
            Report("sendMessage", "send-queue-full" + PeerDetail(peer));
            return false;
        case LanLink::Sent::Failed: return false;
    }
    return false;
}

// ---- links ------------------------------------------------------------------------------------

void BluezNode::OnHostLinkReadable(std::uint64_t id, Clock::time_point now) {
    // `at` throws for an unknown id, so the caller must know that the link still exists.
    HostLink& host = mLinks.hosts.at(id);
    LanLink::Input input = host.link.Read(now);
    // One read can bring a hello, messages and the end together, and they are told in that order.
    // A hello, two messages and a close give onDeviceConnected, onMessageReceived twice and then
    // onDeviceDisconnected. A hello read together with a fault is not accepted, and the link is
    // dropped with the fault as the reason.
    if (input.hello && !input.fault && !AcceptPeer(host, *input.hello)) return DropHostLink(id, nullptr);
    if (host.greeted) {
        for (const std::string& message : input.messages) {
            Tell([&](Callback& c) { c.onMessageReceived(host.address, message); });
            // A callback may have led to a stop; the remaining messages are then skipped and
            // Shutdown closes the link.
            if (mCommands.Stopping()) return;
        }
    }
    if (input.fault) return DropHostLink(id, input.fault);
    if (input.ended) DropHostLink(id, nullptr);
}

// Counts the client among the host's players, or reports why it is refused.
bool BluezNode::AcceptPeer(HostLink& host, const lan::Hello& hello) {
    const char* refusal = nullptr;
    std::size_t greeted = 0;
    // The newcomer is not greeted yet, so the loop neither counts it nor finds its address taken
    // by itself. A device gets one place: its second link is refused while the first stands.
    for (const auto& [id, other] : mLinks.hosts) {
        if (!other.greeted) continue;
        ++greeted;
        if (other.address == host.address) refusal = "hello-address-taken";
    }
    if (!refusal && !mAccepting) refusal = "not-accepting-players";
    // With the default of 7, the eighth player finds greeted at 7 and is refused.
    if (!refusal && greeted >= mConfig.maxPeers) refusal = "too-many-peers";
    if (refusal) {
        Report("receive", std::string(refusal) + PeerDetail(host.address));
        return false;
    }
    host.greeted = true;
    const std::string name = PeerName(host.devicePath, hello);
    Tell([&](Callback& c) { c.onDeviceConnected(host.address, name); });
    return true;
}

// The name this machine knows the device by, as the lists showed it; the peer's own word without one.
std::string BluezNode::PeerName(const std::string& devicePath, const lan::Hello& hello) const {
    const BluezObjects::Device* device = mObjects.DeviceAt(devicePath);
    // A name equal to the address stands for no name at all, so the one from the hello is used.
    return device && device->name != device->address ? device->name : hello.name;
}

void BluezNode::DropHostLink(std::uint64_t id, const char* fault) {
    auto found = mLinks.hosts.find(id);
    if (found == mLinks.hosts.end()) return;
    // Copied before the erase, which destroys the link these values belong to; the callback needs
    // them afterwards.
    const std::string address = found->second.address;
    const bool greeted = found->second.greeted;
    if (fault) Report("receive", std::string(fault) + PeerDetail(address));
    mLinks.hosts.erase(found);
    if (greeted) Tell([&address](Callback& c) { c.onDeviceDisconnected(address); });
}

void BluezNode::OnClientReadable(Clock::time_point now) {
    // A callback may lead to the client being removed or replaced. Comparing the serial after each
    // one notices a new client in the same place, which a null test alone would miss.
    const std::uint64_t serial = mLinks.client->serial;
    LanLink::Input input = mLinks.client->link->Read(now);
    if (input.hello && !input.fault) {
        mLinks.client->stage = ClientLink::Stage::Open;
        const std::string address = mLinks.client->address;
        const std::string name = PeerName(mLinks.client->devicePath, *input.hello);
        Tell([&](Callback& c) { c.onConnectedToHost(address, name); });
        if (!mLinks.client || mLinks.client->serial != serial || mCommands.Stopping()) return;
    }
    for (const std::string& message : input.messages) {
        Tell([&](Callback& c) { c.onMessageReceived(mLinks.client->address, message); });
        if (!mLinks.client || mLinks.client->serial != serial || mCommands.Stopping()) return;
    }
    // Comes after the messages of the same read, so they are delivered first. A fault goes before
    // a plain end, so its reason is reported.
    if (input.fault) return FailClient(input.fault);
    if (input.ended) FailClient(nullptr);
}

// A link to the host that never opened fails the connection; an open one is a peer gone.
void BluezNode::FailClient(const char* fault) {
    if (!mLinks.client) return;
    const std::string address = mLinks.client->address;
    const bool open = mLinks.client->stage == ClientLink::Stage::Open;
    // Removed before anything is told, with address and stage already copied, so no callback runs
    // while the failed client is still in place.
    mLinks.client.reset();
    if (fault) Report("receive", std::string(fault) + PeerDetail(address));
    if (open) Tell([&address](Callback& c) { c.onDeviceDisconnected(address); });
    else Tell([&address](Callback& c) { c.onConnectFailed(address); });
}

void BluezNode::CloseLinksOf(const std::string& devicePath) {
    // Collected first for the same reason as in SendToAll.
    std::vector<std::uint64_t> closing;
    for (const auto& [id, host] : mLinks.hosts)
        if (host.devicePath == devicePath) closing.push_back(id);
    for (std::uint64_t id : closing) DropHostLink(id, nullptr);
    // A client that has no socket yet is left alone; the reply to its ConnectProfile call decides
    // what becomes of it.
    if (mLinks.client && mLinks.client->devicePath == devicePath && mLinks.client->link) FailClient(nullptr);
}

// The hello names this adapter in the link address form: lower-case hex digits.
lan::Hello BluezNode::OwnHello() const {
    const auto& adapter = mObjects.adapter();
    const std::string address = adapter ? Lower(adapter->address) : std::string();
    // An address that Parse refuses becomes a default DeviceAddress, so the hello is still made.
    return {lan::DeviceAddress::Parse(address).value_or(lan::DeviceAddress{}),
            lan::DeviceNameFrom(adapter ? adapter->name : std::string(), lan::FALLBACK_DEVICE_NAME)};
}

LanLink::Limits BluezNode::LinkLimits() const {
    // Filled by position. The two times have the same type, so swapping them would still compile.
    return {mConfig.helloTimeout, mConfig.frameTimeout, mConfig.maxQueuedBytes};
}

}  // namespace gsd::detail
