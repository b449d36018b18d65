/*
 * Implements the Bluetooth plugin by passing each call on to a BluezNode held by mIo. Queries read
 * the current node's state directly and fall back to a fixed answer when there is none, while
 * actions are posted as small functions that receive the node. initialize creates and starts the
 * node, and clear stops it, so initialize has to come first for the other calls to have a node to
 * work with.
 */
#include "platform/plugins/bluetooth/BluezBluetooth.h"

#include <chrono>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/plugins/bluetooth/BluezNode.h"

namespace gsd {

namespace {

// Past the node's own call time-out, for the thread to start and hand its answer over.
constexpr auto START_MARGIN = std::chrono::milliseconds(500);

}  // namespace

// Stores the settings and starts nothing; the node is made in initialize.
BluezBluetooth::BluezBluetooth(BluezConfig config) : mConfig(std::move(config)) {}

// Stops the node before the members go, which keeps the promise that no callback runs after
// destruction. A virtual call made here resolves to this class's own clear.
BluezBluetooth::~BluezBluetooth() { clear(); }

// A desktop has no activity to use.
void BluezBluetooth::initialize(AndroidActivity*, std::shared_ptr<Callback> callback, const std::string& serviceName,
                                const std::string& serviceUuid) {
    clear();  // a second initialize starts afresh
    // The earlier node has been stopped by now, so a null callback amounts to a plain clear.
    if (!callback) return;
    auto node = std::make_shared<detail::BluezNode>(mConfig, std::move(callback), serviceName, serviceUuid);
    mIo.Start(node);
    // Waits for the node's first snapshot, so that queries made right after initialize have a
    // started node to read. The deadline is the call time-out plus the margin: a time-out of 2 s
    // gives 2.5 s from now. The steady clock keeps it unaffected by changes to the system time.
    const detail::BluezNode::Snapshot start =
        node->WaitForStart(std::chrono::steady_clock::now() + mConfig.callTimeout + START_MARGIN);
    // A failed start is logged and the node stays in place, so later calls still reach it.
    if (!start.available) Debug::LogWarning("Bluetooth not available: " + start.problem);
}

bool BluezBluetooth::isAvailable() {
    // Fetched once, so the null test and the read concern the same node even if another thread
    // calls clear in between.
    const auto node = mIo.Current();
    return node && node->Current().available;
}

int BluezBluetooth::getState() {
    const auto node = mIo.Current();
    // Without a node the answer is the same -1 that stands for a missing adapter.
    return node ? node->Current().state : NO_ADAPTER;
}

int BluezBluetooth::getScanMode() {
    const auto node = mIo.Current();
    return node ? node->Current().scanMode : NO_ADAPTER;
}

bool BluezBluetooth::isDiscovering() {
    const auto node = mIo.Current();
    return node && node->Current().discovering;
}

std::string BluezBluetooth::getAddress() {
    const auto node = mIo.Current();
    return node ? node->Current().address : std::string();
}

std::string BluezBluetooth::getName() {
    const auto node = mIo.Current();
    return node ? node->Current().name : std::string();
}

void BluezBluetooth::requestEnable() {
    mIo.Post([](detail::BluezNode& node) { node.RequestEnable(); });
}

void BluezBluetooth::requestDiscoverable(int seconds) {
    mIo.Post([seconds](detail::BluezNode& node) { node.RequestDiscoverable(seconds); });
}

void BluezBluetooth::queryPairedDevices() {
    mIo.Post([](detail::BluezNode& node) { node.QueryPairedDevices(); });
}

void BluezBluetooth::discoverDevices() {
    mIo.Post([](detail::BluezNode& node) { node.DiscoverDevices(); });
}

void BluezBluetooth::cancelDiscovery() {
    mIo.Post([](detail::BluezNode& node) { node.CancelDiscovery(); });
}

void BluezBluetooth::startHost() {
    mIo.Post([](detail::BluezNode& node) { node.StartHost(); });
}

void BluezBluetooth::stopAcceptingNewConnectionsOnHost() {
    mIo.Post([](detail::BluezNode& node) { node.StopAcceptingNewConnections(); });
}

void BluezBluetooth::hostCloseConnection(const std::string& address) {
    // The address is captured by value because the posted function may run after the caller's
    // string is gone.
    mIo.Post([address](detail::BluezNode& node) { node.HostCloseConnection(address); });
}

void BluezBluetooth::cancelHost() {
    mIo.Post([](detail::BluezNode& node) { node.CancelHost(); });
}

void BluezBluetooth::startClient(const std::string& address) {
    mIo.Post([address](detail::BluezNode& node) { node.StartClient(address); });
}

void BluezBluetooth::cancelClient() {
    mIo.Post([](detail::BluezNode& node) { node.CancelClient(); });
}

void BluezBluetooth::sendMessageToAll(const std::string& message) {
    mIo.Post([message](detail::BluezNode& node) { node.SendToAll(message); });
}

void BluezBluetooth::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    // Both the list and the message are copied into the function, so the caller may change or
    // destroy them as soon as this returns.
    mIo.Post([addresses, message](detail::BluezNode& node) { node.SendTo(addresses, message); });
}

// No location permission is needed here, which leaves the request below with nothing to do and no
// callback to send.
bool BluezBluetooth::doNeedLocationPermission() { return false; }

void BluezBluetooth::requestLocationPermission() {}

// Shared by initialize, the destructor and outside callers, so it has to cope with there being no
// node yet.
void BluezBluetooth::clear() { mIo.Stop(); }

}  // namespace gsd
