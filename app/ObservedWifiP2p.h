#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

// What a soak run watches on one device's radio.
struct RadioWatch {
    // Texts handed to the device's callback so far (the callback has returned). Any thread.
    std::atomic<std::uint64_t> textsHeard{0};
    // Texts the delivery layer sent again: a game text (neither a confirmation nor a ping or its
    // answer) that this device had already sent in the current session. Frame thread.
    std::uint64_t repeats = 0;
    std::unordered_set<std::string> sentThisSession;
};

// A Wi-Fi Direct plugin that passes every call and callback through to another one and keeps a
// RadioWatch up to date. The watch must outlive the plugin.
class ObservedWifiP2p final : public WifiP2pPlugin {
public:
    ObservedWifiP2p(std::unique_ptr<WifiP2pPlugin> radio, RadioWatch& watch);

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) override;
    void enableWifi() override { mRadio->enableWifi(); }
    void discoverPeers() override { mRadio->discoverPeers(); }
    void stopDiscovery() override { mRadio->stopDiscovery(); }
    void connect(const std::string& address) override { mRadio->connect(address); }
    void createGroup() override { mRadio->createGroup(); }
    void startHost(int port) override { mRadio->startHost(port); }
    void stopAcceptingNewConnectionsOnHost() override { mRadio->stopAcceptingNewConnectionsOnHost(); }
    void hostCloseConnection(const std::string& address) override { mRadio->hostCloseConnection(address); }
    void startClient(const std::string& address, int port) override { mRadio->startClient(address, port); }
    void disconnect() override { mRadio->disconnect(); }
    void cancelConnect() override { mRadio->cancelConnect(); }
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    void restartWifi() override { mRadio->restartWifi(); }
    void onPause() override { mRadio->onPause(); }
    void onResume() override { mRadio->onResume(); }
    void clear() override { mRadio->clear(); }

private:
    void NoteSent(const std::string& message);

    std::unique_ptr<WifiP2pPlugin> mRadio;
    RadioWatch& mWatch;
};

}  // namespace gsd
