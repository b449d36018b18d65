#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/bluetooth/BluetoothPlugin.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothCore.h"

namespace gsd {

// One simulated device's Bluetooth plugin object, made by the registry of that device's scene.
// It only forwards to the network; what each call does is described at SimulatedBluetoothNetwork.
// Destroying it clears it: no callback of it runs afterwards.
class SimulatedBluetooth final : public BluetoothPlugin {
public:
    SimulatedBluetooth(std::shared_ptr<detail::SimulatedBluetoothCore> network, int device, std::uint64_t token);
    ~SimulatedBluetooth() override;

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback, const std::string& serviceName,
                    const std::string& serviceUuid) override;
    bool isAvailable() override;
    int getState() override;
    int getScanMode() override;
    bool isDiscovering() override;
    std::string getAddress() override;
    std::string getName() override;
    void requestEnable() override;
    void requestDiscoverable(int seconds) override;
    void queryPairedDevices() override;
    void discoverDevices() override;
    void cancelDiscovery() override;
    void startHost() override;
    void stopAcceptingNewConnectionsOnHost() override;
    void hostCloseConnection(const std::string& address) override;
    void cancelHost() override;
    void startClient(const std::string& address) override;
    void cancelClient() override;
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    bool doNeedLocationPermission() override;
    void requestLocationPermission() override;
    void clear() override;

private:
    std::shared_ptr<detail::SimulatedBluetoothCore> mNetwork;
    int mDevice;
    std::uint64_t mToken;
};

}  // namespace gsd
