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

BluezBluetooth::BluezBluetooth(BluezConfig config) : mConfig(std::move(config)) {}

BluezBluetooth::~BluezBluetooth() { clear(); }

template <class Command>
void BluezBluetooth::Post(Command command) {
    std::lock_guard lock(mMutex);
    // Before initialize and after clear there is nobody to do anything.
    if (mNode) mNode->Post(std::move(command));
}

std::shared_ptr<detail::BluezNode> BluezBluetooth::Node() const {
    std::lock_guard lock(mMutex);
    return mNode;
}

// A desktop has no activity to use.
void BluezBluetooth::initialize(AndroidActivity*, std::shared_ptr<Callback> callback, const std::string& serviceName,
                                const std::string& serviceUuid) {
    clear();  // a second initialize starts afresh
    if (!callback) return;
    auto node = std::make_shared<detail::BluezNode>(mConfig, std::move(callback), serviceName, serviceUuid);
    {
        std::lock_guard lock(mMutex);
        mNode = node;
        mThread = std::thread([node] { node->Run(); });
    }
    const detail::BluezNode::Snapshot start =
        node->WaitForStart(std::chrono::steady_clock::now() + mConfig.callTimeout + START_MARGIN);
    if (!start.available) Debug::LogWarning("Bluetooth not available: " + start.problem);
}

bool BluezBluetooth::isAvailable() {
    const auto node = Node();
    return node && node->Current().available;
}

int BluezBluetooth::getState() {
    const auto node = Node();
    return node ? node->Current().state : NO_ADAPTER;
}

int BluezBluetooth::getScanMode() {
    const auto node = Node();
    return node ? node->Current().scanMode : NO_ADAPTER;
}

bool BluezBluetooth::isDiscovering() {
    const auto node = Node();
    return node && node->Current().discovering;
}

std::string BluezBluetooth::getAddress() {
    const auto node = Node();
    return node ? node->Current().address : std::string();
}

std::string BluezBluetooth::getName() {
    const auto node = Node();
    return node ? node->Current().name : std::string();
}

void BluezBluetooth::requestEnable() {
    Post([](detail::BluezNode& node) { node.RequestEnable(); });
}

void BluezBluetooth::requestDiscoverable(int seconds) {
    Post([seconds](detail::BluezNode& node) { node.RequestDiscoverable(seconds); });
}

void BluezBluetooth::queryPairedDevices() {
    Post([](detail::BluezNode& node) { node.QueryPairedDevices(); });
}

void BluezBluetooth::discoverDevices() {
    Post([](detail::BluezNode& node) { node.DiscoverDevices(); });
}

void BluezBluetooth::cancelDiscovery() {
    Post([](detail::BluezNode& node) { node.CancelDiscovery(); });
}

void BluezBluetooth::startHost() {
    Post([](detail::BluezNode& node) { node.StartHost(); });
}

void BluezBluetooth::stopAcceptingNewConnectionsOnHost() {
    Post([](detail::BluezNode& node) { node.StopAcceptingNewConnections(); });
}

void BluezBluetooth::hostCloseConnection(const std::string& address) {
    Post([address](detail::BluezNode& node) { node.HostCloseConnection(address); });
}

void BluezBluetooth::cancelHost() {
    Post([](detail::BluezNode& node) { node.CancelHost(); });
}

void BluezBluetooth::startClient(const std::string& address) {
    Post([address](detail::BluezNode& node) { node.StartClient(address); });
}

void BluezBluetooth::cancelClient() {
    Post([](detail::BluezNode& node) { node.CancelClient(); });
}

void BluezBluetooth::sendMessageToAll(const std::string& message) {
    Post([message](detail::BluezNode& node) { node.SendToAll(message); });
}

void BluezBluetooth::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    Post([addresses, message](detail::BluezNode& node) { node.SendTo(addresses, message); });
}

bool BluezBluetooth::doNeedLocationPermission() { return false; }

void BluezBluetooth::requestLocationPermission() {}

void BluezBluetooth::clear() {
    std::shared_ptr<detail::BluezNode> node;
    std::thread thread;
    {
        std::lock_guard lock(mMutex);
        node = std::move(mNode);
        thread = std::move(mThread);
    }
    if (!node) return;
    node->Stop();
    // From inside a callback the thread cannot join itself; it ends once that callback returns.
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
}

}  // namespace gsd
