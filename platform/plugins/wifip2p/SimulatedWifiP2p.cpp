/*
 * Adapts the plugin interface to the simulated core by adding this object's device number and
 * token to each call. The object keeps no radio state of its own, so groups, links and the
 * callback live in the core, which uses the token to tell this plugin from others made for the
 * same device. Pausing and resuming reach the core not at all.
 */
#include "platform/plugins/wifip2p/SimulatedWifiP2p.h"

#include <utility>

namespace gsd {

// Shared ownership keeps the core valid for calls made after the network object is destroyed.
// Device and token stay fixed for the object's lifetime.
SimulatedWifiP2p::SimulatedWifiP2p(std::shared_ptr<detail::SimulatedWifiCore> network, int device,
                                   std::uint64_t token)
    : mNetwork(std::move(network)), mDevice(device), mToken(token) {}

// Waits for a running callback to finish, except on the delivery thread. After an explicit clear()
// this is a second Clear with the same token.
SimulatedWifiP2p::~SimulatedWifiP2p() { mNetwork->Clear(mDevice, mToken); }

// The simulated radio needs no activity.
void SimulatedWifiP2p::initialize(AndroidActivity*, std::shared_ptr<Callback> callback) {
    // Ownership moves to the core; no copy of the callback stays here.
    mNetwork->Initialize(mDevice, mToken, std::move(callback));
}

void SimulatedWifiP2p::enableWifi() { mNetwork->EnableWifi(mDevice, mToken); }
void SimulatedWifiP2p::discoverPeers() { mNetwork->DiscoverPeers(mDevice, mToken); }
void SimulatedWifiP2p::stopDiscovery() { mNetwork->StopDiscovery(mDevice, mToken); }
void SimulatedWifiP2p::connect(const std::string& address) { mNetwork->Connect(mDevice, mToken, address); }
void SimulatedWifiP2p::createGroup() { mNetwork->CreateGroup(mDevice, mToken); }
void SimulatedWifiP2p::startHost(int port) { mNetwork->StartHost(mDevice, mToken, port); }

void SimulatedWifiP2p::stopAcceptingNewConnectionsOnHost() {
    mNetwork->StopAcceptingNewConnectionsOnHost(mDevice, mToken);
}

void SimulatedWifiP2p::hostCloseConnection(const std::string& address) {
    mNetwork->HostCloseConnection(mDevice, mToken, address);
}

void SimulatedWifiP2p::startClient(const std::string& address, int port) {
    mNetwork->StartClient(mDevice, mToken, address, port);
}

void SimulatedWifiP2p::disconnect() { mNetwork->Disconnect(mDevice, mToken); }
void SimulatedWifiP2p::cancelConnect() { mNetwork->CancelConnect(mDevice, mToken); }
void SimulatedWifiP2p::sendMessageToAll(const std::string& message) {
    mNetwork->SendMessageToAll(mDevice, mToken, message);
}

void SimulatedWifiP2p::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    mNetwork->SendMessage(mDevice, mToken, addresses, message);
}

void SimulatedWifiP2p::restartWifi() { mNetwork->RestartWifi(mDevice, mToken); }

// Links survive a pause here, as the real plugin's sockets do.
void SimulatedWifiP2p::onPause() {}
void SimulatedWifiP2p::onResume() {}

// Device and token are kept, so later calls still forward under the same token.
void SimulatedWifiP2p::clear() { mNetwork->Clear(mDevice, mToken); }

}  // namespace gsd
