#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugins/Plugin.h"

namespace gsd {

// The maker's Bluetooth plugin, Java class com.varnel.library.bluetooth.Bluetooth: the adapter's
// state, visibility and device search, the paired devices, and the stream sockets between a host
// and its clients under the game's service name and UUID.
//
// Method names keep Java's lower camel case on purpose: they are the Java method names that a
// native bridge calls by name, and an implementation over JNI maps them one to one. Arguments keep
// the Java order. The queries (isAvailable, getState, ...) answer at once; every other call returns
// at once with no result, and its outcome arrives later through the Callback, on a thread of the
// implementation, never inside the call. Calls may come from any thread.
class BluetoothPlugin : public Plugin {
public:
    static constexpr std::string_view CLASS_NAME = "com.varnel.library.bluetooth.Bluetooth";

    // Android's Bluetooth adapter states (getState, onStateChanged); -1 from getState: no adapter.
    static constexpr int STATE_OFF = 10;
    static constexpr int STATE_TURNING_ON = 11;
    static constexpr int STATE_ON = 12;
    static constexpr int STATE_TURNING_OFF = 13;
    // Android's scan modes (getScanMode, onScanModeChanged); -1 from getScanMode: no adapter.
    static constexpr int SCAN_MODE_NONE = 20;
    static constexpr int SCAN_MODE_CONNECTABLE = 21;
    static constexpr int SCAN_MODE_CONNECTABLE_DISCOVERABLE = 23;
    static constexpr int NO_ADAPTER = -1;
    // Android's connection states (onConnectionStateChanged).
    static constexpr int CONNECTION_STATE_DISCONNECTED = 0;
    static constexpr int CONNECTION_STATE_CONNECTING = 1;
    static constexpr int CONNECTION_STATE_CONNECTED = 2;
    static constexpr int CONNECTION_STATE_DISCONNECTING = 3;

    // The Java interface com.varnel.library.bluetooth.Bluetooth$Callback, implemented by the bridge.
    // Its methods run on the plugin's threads; an implementation hands them to its frame thread.
    // Devices are named by their Bluetooth address; a host sees each client, and a client its host,
    // under that device's own address.
    class Callback {
    public:
        virtual ~Callback() = default;

        virtual void onStateChanged(int state, int previousState) = 0;
        virtual void onScanModeChanged(int scanMode, int previousScanMode) = 0;
        virtual void onConnectionStateChanged(int connectionState, int previousConnectionState) = 0;
        virtual void onDiscoveryStarted() = 0;
        virtual void onDiscoveryFinished() = 0;
        virtual void onDeviceFound(const std::string& address, const std::string& name) = 0;
        virtual void onQueryPairedDevice(const std::string& address, const std::string& name) = 0;
        // Host side: a client connected.
        virtual void onDeviceConnected(const std::string& address, const std::string& name) = 0;
        virtual void onDeviceDisconnected(const std::string& address) = 0;
        // Client side: startClient reached its host.
        virtual void onConnectedToHost(const std::string& address, const std::string& name) = 0;
        virtual void onMessageReceived(const std::string& address, const std::string& message) = 0;
        virtual void onConnectFailed(const std::string& address) = 0;
        virtual void onError(const std::string& script, const std::string& method, const std::string& message) = 0;
    };

    // The plugin keeps the callback until clear() or its own destruction. Once either has returned,
    // no callback runs or will run (called from inside a callback, the running one still finishes).
    virtual void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback,
                            const std::string& serviceName, const std::string& serviceUuid) = 0;
    virtual bool isAvailable() = 0;
    virtual int getState() = 0;
    virtual int getScanMode() = 0;
    virtual bool isDiscovering() = 0;
    virtual std::string getAddress() = 0;
    virtual std::string getName() = 0;
    // Asks the user to switch Bluetooth on; the answer comes as onStateChanged.
    virtual void requestEnable() = 0;
    // Asks the user to make the device visible for that many seconds; the answer comes as
    // onScanModeChanged, whatever the user chose.
    virtual void requestDiscoverable(int seconds) = 0;
    virtual void queryPairedDevices() = 0;
    virtual void discoverDevices() = 0;
    virtual void cancelDiscovery() = 0;
    virtual void startHost() = 0;
    virtual void stopAcceptingNewConnectionsOnHost() = 0;
    virtual void hostCloseConnection(const std::string& address) = 0;
    virtual void cancelHost() = 0;
    virtual void startClient(const std::string& address) = 0;
    virtual void cancelClient() = 0;
    virtual void sendMessageToAll(const std::string& message) = 0;
    virtual void sendMessage(const std::vector<std::string>& addresses, const std::string& message) = 0;
    virtual bool doNeedLocationPermission() = 0;
    virtual void requestLocationPermission() = 0;
    virtual void clear() = 0;
};

}  // namespace gsd
