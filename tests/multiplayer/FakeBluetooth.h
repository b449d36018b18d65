/*
 * Stands in for the Bluetooth plugin and records what is asked of it instead of touching a radio.
 * Actions only add a line to the log, while queries add a line and return a value the test can set
 * beforehand. The log is shared with the test, so it can be read even after the plugin object is
 * gone. No method calls the callback: a test that wants an event to happen has to take the
 * callback from the log and call it.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plugins/bluetooth/BluetoothPlugin.h"
#include "tests/multiplayer/FakeWifiP2p.h"

namespace gsd::test {

// The Bluetooth plugin as the bridge drives it: every call written down as "method(arguments)",
// the answers to its queries set by the test, and the callback kept so that a test can answer from
// any thread.
class FakeBluetooth final : public BluetoothPlugin {
public:
    // One mutex guards the calls, the callback and the answers. A test should copy the callback
    // under the lock and call it after unlocking, because a callback that calls the plugin again
    // needs the same mutex.
    struct Log {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::shared_ptr<Callback> callback;
        // The answers of the queries.
        bool available = true;
        // The defaults describe an adapter that is switched on and connectable but not
        // discoverable, with no discovery running.
        int state = STATE_ON;
        int scanMode = SCAN_MODE_CONNECTABLE;
        bool discovering = false;
        std::string address = "00:1B:DC:00:00:01";
        std::string name = "Tom";
        bool needLocationPermission = false;
    };
    explicit FakeBluetooth(std::shared_ptr<Log> log) : mLog(std::move(log)) {}

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback, const std::string& serviceName,
                    const std::string& serviceUuid) override {
        // Note must come before the lock: it locks the same mutex, and std::mutex cannot be locked
        // twice by one thread. The activity is logged only as present or null, so expected strings
        // do not depend on a pointer value.
        Note(std::string("initialize(") + (activity ? "activity" : "null") + "," + serviceName + "," + serviceUuid + ")");
        std::lock_guard lock(mLog->mutex);
        mLog->callback = std::move(callback);
    }
    bool isAvailable() override { return Answer("isAvailable()", mLog->available); }
    int getState() override { return Answer("getState()", mLog->state); }
    int getScanMode() override { return Answer("getScanMode()", mLog->scanMode); }
    bool isDiscovering() override { return Answer("isDiscovering()", mLog->discovering); }
    std::string getAddress() override { return Answer("getAddress()", mLog->address); }
    std::string getName() override { return Answer("getName()", mLog->name); }
    void requestEnable() override { Note("requestEnable()"); }
    void requestDiscoverable(int seconds) override { Note("requestDiscoverable(" + std::to_string(seconds) + ")"); }
    void queryPairedDevices() override { Note("queryPairedDevices()"); }
    void discoverDevices() override { Note("discoverDevices()"); }
    void cancelDiscovery() override { Note("cancelDiscovery()"); }
    void startHost() override { Note("startHost()"); }
    void stopAcceptingNewConnectionsOnHost() override { Note("stopAcceptingNewConnectionsOnHost()"); }
    void hostCloseConnection(const std::string& address) override { Note("hostCloseConnection(" + address + ")"); }
    void cancelHost() override { Note("cancelHost()"); }
    void startClient(const std::string& address) override { Note("startClient(" + address + ")"); }
    void cancelClient() override { Note("cancelClient()"); }
    void sendMessageToAll(const std::string& message) override { Note("sendMessageToAll(" + message + ")"); }
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override {
        // Addresses are joined by commas inside brackets, so A and B with the text hi give
        // "sendMessage([A,B],hi)".
        Note("sendMessage([" + Join(addresses) + "]," + message + ")");
    }
    bool doNeedLocationPermission() override {
        return Answer("doNeedLocationPermission()", mLog->needLocationPermission);
    }
    void requestLocationPermission() override { Note("requestLocationPermission()"); }
    void clear() override {
        // Logged first, for the same locking reason as in initialize. Only the callback is let go;
        // the recorded calls and the answers stay for the test to check.
        Note("clear()");
        std::lock_guard lock(mLog->mutex);
        mLog->callback.reset();
    }

private:
    void Note(std::string call) {
        std::lock_guard lock(mLog->mutex);
        mLog->calls.push_back(std::move(call));
    }
    // Logs a query and copies its answer under one lock. The argument is a reference into the log,
    // so the value is read at the return, while the mutex is still held; a test that changes an
    // answer while other threads run must hold the mutex too. Queries land in the same list as
    // actions, so a comparison of the whole list has to include them.
    template <class T>
    T Answer(std::string call, const T& answer) {
        std::lock_guard lock(mLog->mutex);
        mLog->calls.push_back(std::move(call));
        return answer;
    }
    std::shared_ptr<Log> mLog;
};

}  // namespace gsd::test
