#include "platform/plugins/wifip2p/LanWifiP2p.h"

#include <utility>

#include "platform/plugins/wifip2p/LanNode.h"

namespace gsd {

LanWifiP2p::LanWifiP2p(LanConfig config) : mConfig(std::move(config)) {}

LanWifiP2p::~LanWifiP2p() { clear(); }

template <class Command>
void LanWifiP2p::Post(Command command) {
    std::lock_guard lock(mMutex);
    // Before initialize and after clear there is nobody to do anything.
    if (mNode) mNode->Post(std::move(command));
}

// A desktop has no activity to use.
void LanWifiP2p::initialize(AndroidActivity*, std::shared_ptr<Callback> callback) {
    clear();  // a second initialize starts afresh
    if (!callback) return;
    std::lock_guard lock(mMutex);
    mNode = std::make_shared<detail::LanNode>(mConfig, std::move(callback));
    mNode->Post([](detail::LanNode& node) { node.Initialize(); });
    mThread = std::thread([node = mNode] { node->Run(); });
}

void LanWifiP2p::enableWifi() {
    Post([](detail::LanNode& node) { node.EnableWifi(); });
}

void LanWifiP2p::discoverPeers() {
    Post([](detail::LanNode& node) { node.DiscoverPeers(); });
}

void LanWifiP2p::stopDiscovery() {
    Post([](detail::LanNode& node) { node.StopDiscovery(); });
}

void LanWifiP2p::connect(const std::string& address) {
    Post([address](detail::LanNode& node) { node.Connect(address); });
}

void LanWifiP2p::createGroup() {
    Post([](detail::LanNode& node) { node.CreateGroup(); });
}

void LanWifiP2p::startHost(int) {
    Post([](detail::LanNode& node) { node.StartHost(); });
}

void LanWifiP2p::stopAcceptingNewConnectionsOnHost() {
    Post([](detail::LanNode& node) { node.StopAcceptingNewConnections(); });
}

void LanWifiP2p::hostCloseConnection(const std::string& address) {
    Post([address](detail::LanNode& node) { node.HostCloseConnection(address); });
}

void LanWifiP2p::startClient(const std::string& address, int) {
    Post([address](detail::LanNode& node) { node.StartClient(address); });
}

void LanWifiP2p::disconnect() {
    Post([](detail::LanNode& node) { node.Disconnect(); });
}

void LanWifiP2p::cancelConnect() {
    Post([](detail::LanNode& node) { node.CancelConnect(); });
}

void LanWifiP2p::sendMessageToAll(const std::string& message) {
    Post([message](detail::LanNode& node) { node.SendToAll(message); });
}

void LanWifiP2p::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    Post([addresses, message](detail::LanNode& node) { node.SendTo(addresses, message); });
}

void LanWifiP2p::restartWifi() {
    Post([](detail::LanNode& node) { node.RestartWifi(); });
}

// Links stay up while the game is paused, as a desktop keeps running.
void LanWifiP2p::onPause() {}
void LanWifiP2p::onResume() {}

void LanWifiP2p::clear() {
    std::shared_ptr<detail::LanNode> node;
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
