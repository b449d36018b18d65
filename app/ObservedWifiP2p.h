#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

// What a soak run watches on one device's radio. Both counts run over all sessions.
class RadioWatch {
public:
    // Texts the delivery layer sent again: a game text (neither a confirmation nor a ping or its
    // answer) that this device had already sent in the same session. Frame thread.
    std::uint64_t Repeats() const { return mRepeats; }
    // Texts this device heard that it had not heard before in the same session, a sign that the
    // session moves on. Any thread.
    std::uint64_t NewTextsHeard() const { return mNewTextsHeard.load(); }

    void NewSession();
    void NoteSent(const std::string& message);
    void NoteHeard(const std::string& message);

private:
    std::uint64_t mRepeats = 0;
    std::unordered_set<std::string> mSent;
    std::atomic<std::uint64_t> mNewTextsHeard{0};
    std::mutex mHeardMutex;
    std::unordered_set<std::string> mHeard;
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
    std::unique_ptr<WifiP2pPlugin> mRadio;
    RadioWatch& mWatch;
};

}  // namespace gsd
