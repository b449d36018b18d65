#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/IoThread.h"
#include "platform/plugins/wifip2p/LanConfig.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

namespace detail {
class LanNode;
}

// The Wi-Fi Direct plugin of a Linux desktop: devices meet on the local network instead.
//
// A host's lobby is open from createGroup until stopAcceptingNewConnectionsOnHost, disconnect,
// restartWifi, clear or the loss of the network: only then does it listen for links and answer
// searches (multicast queries to the group); a device that is not hosting answers nobody. A search
// queries every queryInterval and stops after discoveryDuration. connect(address) links to a host
// found by the last search and forms the group only once both hellos are through, so a host that
// cannot be reached fails the connect (onConnectFailed) before any group exists and the player can
// pick again; startClient then reports the link. Wi-Fi is "on" while a chosen interface is up; it is watched, and switching it
// off or on reaches the callback as Android's Wi-Fi states.
//
// One I/O thread per initialize, woken by poll(); every callback runs there. Calls post a command
// and return at once. clear() and destruction stop and join the thread.
class LanWifiP2p final : public WifiP2pPlugin {
public:
    explicit LanWifiP2p(LanConfig config);
    ~LanWifiP2p() override;

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) override;
    void enableWifi() override;
    void discoverPeers() override;
    void stopDiscovery() override;
    void connect(const std::string& address) override;
    void createGroup() override;
    // The port is the plugin's own setting; the host tells it to searchers in its answers.
    void startHost(int port) override;
    void stopAcceptingNewConnectionsOnHost() override;
    void hostCloseConnection(const std::string& address) override;
    // The port comes from the host's discovery answer.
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
    const LanConfig mConfig;
    IoThread<detail::LanNode> mIo;
};

}  // namespace gsd
