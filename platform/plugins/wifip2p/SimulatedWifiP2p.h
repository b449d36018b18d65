#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/wifip2p/SimulatedWifiCore.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

// One simulated device's Wi-Fi Direct plugin object, made by the registry of that device's scene.
// It only forwards to the network; what each call does is described at SimulatedWifiNetwork.
// Destroying it clears it: no callback of it runs afterwards.
class SimulatedWifiP2p final : public WifiP2pPlugin {
public:
    SimulatedWifiP2p(std::shared_ptr<detail::SimulatedWifiCore> network, int device, std::uint64_t token);
    ~SimulatedWifiP2p() override;

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) override;
    void enableWifi() override;
    void discoverPeers() override;
    void stopDiscovery() override;
    void connect(const std::string& address) override;
    void createGroup() override;
    void startHost(int port) override;
    void stopAcceptingNewConnectionsOnHost() override;
    void hostCloseConnection(const std::string& address) override;
    void startClient(const std::string& address, int port) override;
    void disconnect() override;
    void cancelConnect() override;
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    void restartWifi() override;
    void onPause() override;
    void onResume() override;
    void clear() override;

private:
    std::shared_ptr<detail::SimulatedWifiCore> mNetwork;
    int mDevice;
    std::uint64_t mToken;
};

}  // namespace gsd
