/*
 * Forwards the plugin's calls to a LanNode as commands, so that the network work runs on the
 * node's I/O thread and not in the caller. Calling initialize builds a fresh node from the stored
 * configuration and starts it; clear, which the destructor also calls, stops it. Results come back
 * through the callback handed to the node, not as return values.
 */
#include "platform/plugins/wifip2p/LanWifiP2p.h"

#include <utility>

#include "platform/plugins/wifip2p/LanNode.h"

namespace gsd {

LanWifiP2p::LanWifiP2p(LanConfig config) : mConfig(std::move(config)) {}

LanWifiP2p::~LanWifiP2p() { clear(); }

// A desktop has no activity to use.
void LanWifiP2p::initialize(AndroidActivity*, std::shared_ptr<Callback> callback) {
    clear();  // a second initialize starts afresh
    // The old node has already been stopped here, so passing a null callback just shuts the plugin
    // down.
    if (!callback) return;
    auto node = std::make_shared<detail::LanNode>(mConfig, std::move(callback));
    // Posted before the node starts: commands run in posting order, so Initialize comes ahead of
    // any later call.
    node->Post([](detail::LanNode& lan) { lan.Initialize(); });
    mIo.Start(std::move(node));
}

void LanWifiP2p::enableWifi() {
    mIo.Post([](detail::LanNode& node) { node.EnableWifi(); });
}

void LanWifiP2p::discoverPeers() {
    mIo.Post([](detail::LanNode& node) { node.DiscoverPeers(); });
}

void LanWifiP2p::stopDiscovery() {
    mIo.Post([](detail::LanNode& node) { node.StopDiscovery(); });
}

void LanWifiP2p::connect(const std::string& address) {
    // The address is captured by value because the command may run after the caller's string is
    // gone.
    mIo.Post([address](detail::LanNode& node) { node.Connect(address); });
}

void LanWifiP2p::createGroup() {
    mIo.Post([](detail::LanNode& node) { node.CreateGroup(); });
}

// The int argument is ignored here and in startClient.
void LanWifiP2p::startHost(int) {
    mIo.Post([](detail::LanNode& node) { node.StartHost(); });
}

void LanWifiP2p::stopAcceptingNewConnectionsOnHost() {
    mIo.Post([](detail::LanNode& node) { node.StopAcceptingNewConnections(); });
}

void LanWifiP2p::hostCloseConnection(const std::string& address) {
    mIo.Post([address](detail::LanNode& node) { node.HostCloseConnection(address); });
}

void LanWifiP2p::startClient(const std::string& address, int) {
    mIo.Post([address](detail::LanNode& node) { node.StartClient(address); });
}

void LanWifiP2p::disconnect() {
    mIo.Post([](detail::LanNode& node) { node.Disconnect(); });
}

void LanWifiP2p::cancelConnect() {
    mIo.Post([](detail::LanNode& node) { node.CancelConnect(); });
}

void LanWifiP2p::sendMessageToAll(const std::string& message) {
    mIo.Post([message](detail::LanNode& node) { node.SendToAll(message); });
}

void LanWifiP2p::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    mIo.Post([addresses, message](detail::LanNode& node) { node.SendTo(addresses, message); });
}

void LanWifiP2p::restartWifi() {
    mIo.Post([](detail::LanNode& node) { node.RestartWifi(); });
}

// Links stay up while the game is paused, as a desktop keeps running.
void LanWifiP2p::onPause() {}
void LanWifiP2p::onResume() {}

void LanWifiP2p::clear() { mIo.Stop(); }

}  // namespace gsd
