#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
    // The device's calls into its radio since the last release, in call order. Frame thread.
    std::vector<std::function<void()>> heldCalls;

    // Hands the held calls to the radio, in order.
    void ReleaseHeldCalls();
};

// A Wi-Fi Direct plugin that passes every call and callback through to another one and keeps a
// RadioWatch up to date. Calls are held in the watch until it releases them, so that the devices of
// a soak group can all finish a frame before anything they sent in it is on the air; initialize and
// clear release what is held and go through at once. The watch must outlive the plugin.
class ObservedWifiP2p final : public WifiP2pPlugin {
public:
    ObservedWifiP2p(std::unique_ptr<WifiP2pPlugin> radio, RadioWatch& watch);

    ~ObservedWifiP2p() override;

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) override;
    void enableWifi() override { Hold([radio = mRadio.get()] { radio->enableWifi(); }); }
    void discoverPeers() override { Hold([radio = mRadio.get()] { radio->discoverPeers(); }); }
    void stopDiscovery() override { Hold([radio = mRadio.get()] { radio->stopDiscovery(); }); }
    void connect(const std::string& address) override {
        Hold([radio = mRadio.get(), address] { radio->connect(address); });
    }
    void createGroup() override { Hold([radio = mRadio.get()] { radio->createGroup(); }); }
    void startHost(int port) override { Hold([radio = mRadio.get(), port] { radio->startHost(port); }); }
    void stopAcceptingNewConnectionsOnHost() override {
        Hold([radio = mRadio.get()] { radio->stopAcceptingNewConnectionsOnHost(); });
    }
    void hostCloseConnection(const std::string& address) override {
        Hold([radio = mRadio.get(), address] { radio->hostCloseConnection(address); });
    }
    void startClient(const std::string& address, int port) override {
        Hold([radio = mRadio.get(), address, port] { radio->startClient(address, port); });
    }
    void disconnect() override { Hold([radio = mRadio.get()] { radio->disconnect(); }); }
    void cancelConnect() override { Hold([radio = mRadio.get()] { radio->cancelConnect(); }); }
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    void restartWifi() override { Hold([radio = mRadio.get()] { radio->restartWifi(); }); }
    void onPause() override { Hold([radio = mRadio.get()] { radio->onPause(); }); }
    void onResume() override { Hold([radio = mRadio.get()] { radio->onResume(); }); }
    void clear() override;

private:
    void Hold(std::function<void()> call) { mWatch.heldCalls.push_back(std::move(call)); }
    void NoteSent(const std::string& message);

    std::unique_ptr<WifiP2pPlugin> mRadio;
    RadioWatch& mWatch;
};

}  // namespace gsd
