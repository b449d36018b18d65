/*
 * Stands in for the Wi-Fi P2P plugin by turning each call into a line of text in a log that the
 * test shares. It opens no connection and reports no result by itself, so a test plays the
 * system's part through the stored callback. The calls keep the order in which they took the
 * mutex, which lets a test compare whole sequences.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd::test {

// Puts commas between the items: {"a", "b"} gives "a,b", and an empty list gives an empty string.
// It is inline because a header may be included in several source files, and the Bluetooth fake
// uses it as well.
inline std::string Join(const std::vector<std::string>& items) {
    std::string joined;
    for (const auto& item : items) joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

// The plugin as the bridge drives it: every call written down as "method(arguments)", and the
// callback kept so that a test can answer from any thread.
class FakeWifiP2p final : public WifiP2pPlugin {
public:
    // Held by shared_ptr on both sides, so it outlives whichever of test and plugin goes first.
    // Read the calls under the mutex while other threads may still use the plugin.
    struct Log {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::shared_ptr<Callback> callback;
    };
    explicit FakeWifiP2p(std::shared_ptr<Log> log) : mLog(std::move(log)) {}

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) override {
        // The call is logged before the callback is stored, in two separate locks, so another
        // thread can briefly see "initialize(...)" with the callback still unset. Wait for the
        // callback itself, not for the log line.
        Note(std::string("initialize(") + (activity ? "activity" : "null") + ")");
        std::lock_guard lock(mLog->mutex);
        mLog->callback = std::move(callback);
    }
    void enableWifi() override { Note("enableWifi()"); }
    void discoverPeers() override { Note("discoverPeers()"); }
    void stopDiscovery() override { Note("stopDiscovery()"); }
    void connect(const std::string& address) override { Note("connect(" + address + ")"); }
    void createGroup() override { Note("createGroup()"); }
    void startHost(int port) override { Note("startHost(" + std::to_string(port) + ")"); }
    void stopAcceptingNewConnectionsOnHost() override { Note("stopAcceptingNewConnectionsOnHost()"); }
    void hostCloseConnection(const std::string& address) override { Note("hostCloseConnection(" + address + ")"); }
    void startClient(const std::string& address, int port) override {
        // The port is written in decimal after the address, so address A and port 5 give
        // "startClient(A,5)".
        Note("startClient(" + address + "," + std::to_string(port) + ")");
    }
    void disconnect() override { Note("disconnect()"); }
    void cancelConnect() override { Note("cancelConnect()"); }
    void sendMessageToAll(const std::string& message) override { Note("sendMessageToAll(" + message + ")"); }
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override {
        Note("sendMessage([" + Join(addresses) + "]," + message + ")");
    }
    void restartWifi() override { Note("restartWifi()"); }
    void onPause() override { Note("onPause()"); }
    void onResume() override { Note("onResume()"); }
    void clear() override {
        Note("clear()");
        std::lock_guard lock(mLog->mutex);
        // After this the log holds a null callback, so a test that answers late must check it or
        // keep its own copy.
        mLog->callback.reset();
    }

private:
    // Takes the mutex itself, so a method must not hold it when calling this; initialize and clear
    // lock only afterwards.
    void Note(std::string call) {
        std::lock_guard lock(mLog->mutex);
        mLog->calls.push_back(std::move(call));
    }
    std::shared_ptr<Log> mLog;
};

}  // namespace gsd::test
