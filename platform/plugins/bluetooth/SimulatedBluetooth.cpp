/*
 * Passes the calls of one plugin object on to the simulated network it shares with other devices,
 * adding its device index and, for commands, its token. The network drops a command whose token is
 * not the one attached to the device, so commands do nothing before initialize or after clear. The
 * queries carry no token and answer for the device whichever plugin object is attached to it.
 * Results of commands come later through the callback, when the network's time is advanced.
 */
#include "platform/plugins/bluetooth/SimulatedBluetooth.h"

#include <utility>

namespace gsd {

SimulatedBluetooth::SimulatedBluetooth(std::shared_ptr<detail::SimulatedBluetoothCore> network, int device,
                                       std::uint64_t token)
    : mNetwork(std::move(network)), mDevice(device), mToken(token) {}

// Harmless after an explicit clear(): the token is detached by then, so the second Clear changes
// nothing and at most waits for a callback still running. The network pointer must not be null.
SimulatedBluetooth::~SimulatedBluetooth() { mNetwork->Clear(mDevice, mToken); }

// The simulated radio needs no activity, and every device of it runs the game's one service.
void SimulatedBluetooth::initialize(AndroidActivity*, std::shared_ptr<Callback> callback, const std::string&,
                                    const std::string&) {
    // A null callback attaches nothing, which leaves the commands without effect.
    mNetwork->Initialize(mDevice, mToken, std::move(callback));
}

bool SimulatedBluetooth::isAvailable() { return mNetwork->IsAvailable(mDevice); }
int SimulatedBluetooth::getState() { return mNetwork->GetState(mDevice); }
int SimulatedBluetooth::getScanMode() { return mNetwork->GetScanMode(mDevice); }
bool SimulatedBluetooth::isDiscovering() { return mNetwork->IsDiscovering(mDevice); }
// This may be a placeholder for a device that hides its address; the other devices are still told
// the real one.
std::string SimulatedBluetooth::getAddress() { return mNetwork->OwnAddress(mDevice); }
std::string SimulatedBluetooth::getName() { return mNetwork->GetName(mDevice); }
void SimulatedBluetooth::requestEnable() { mNetwork->RequestEnable(mDevice, mToken); }
void SimulatedBluetooth::requestDiscoverable(int seconds) { mNetwork->RequestDiscoverable(mDevice, mToken, seconds); }
void SimulatedBluetooth::queryPairedDevices() { mNetwork->QueryPairedDevices(mDevice, mToken); }
void SimulatedBluetooth::discoverDevices() { mNetwork->DiscoverDevices(mDevice, mToken); }
void SimulatedBluetooth::cancelDiscovery() { mNetwork->CancelDiscovery(mDevice, mToken); }
void SimulatedBluetooth::startHost() { mNetwork->StartHost(mDevice, mToken); }
void SimulatedBluetooth::stopAcceptingNewConnectionsOnHost() { mNetwork->StopAccepting(mDevice, mToken); }

void SimulatedBluetooth::hostCloseConnection(const std::string& address) {
    mNetwork->HostCloseConnection(mDevice, mToken, address);
}

void SimulatedBluetooth::cancelHost() { mNetwork->CancelHost(mDevice, mToken); }
void SimulatedBluetooth::startClient(const std::string& address) { mNetwork->StartClient(mDevice, mToken, address); }
void SimulatedBluetooth::cancelClient() { mNetwork->CancelClient(mDevice, mToken); }

void SimulatedBluetooth::sendMessageToAll(const std::string& message) {
    mNetwork->SendMessageToAll(mDevice, mToken, message);
}

void SimulatedBluetooth::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    mNetwork->SendMessage(mDevice, mToken, addresses, message);
}

// A desktop asks no location permission to search.
bool SimulatedBluetooth::doNeedLocationPermission() { return false; }
void SimulatedBluetooth::requestLocationPermission() {}

void SimulatedBluetooth::clear() { mNetwork->Clear(mDevice, mToken); }

}  // namespace gsd
