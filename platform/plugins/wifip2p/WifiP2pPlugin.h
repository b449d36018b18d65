#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugins/Plugin.h"

namespace gsd {

// The maker's Wi-Fi Direct plugin, Java class com.varnel.library.wifip2p.WifiP2p: peer discovery,
// group formation and the stream sockets between a group's host and its clients.
//
// Method names keep Java's lower camel case on purpose: they are the Java method names that a
// native bridge calls by name, and an implementation over JNI maps them one to one. Arguments keep
// the Java order. Every call returns at once and gives no result; outcomes arrive later through the
// Callback, on a thread of the implementation, never inside the call. Calls may come from any thread.
class WifiP2pPlugin : public Plugin {
public:
    static constexpr std::string_view CLASS_NAME = "com.varnel.library.wifip2p.WifiP2p";

    // Android's Wi-Fi manager states (onInitialized, onWifiStateChanged).
    static constexpr int WIFI_STATE_DISABLING = 0;
    static constexpr int WIFI_STATE_DISABLED = 1;
    static constexpr int WIFI_STATE_ENABLING = 2;
    static constexpr int WIFI_STATE_ENABLED = 3;
    static constexpr int WIFI_STATE_UNKNOWN = 4;
    // Android's Wi-Fi Direct states (onStateChanged, onDiscoveryChanged).
    static constexpr int WIFI_P2P_STATE_DISABLED = 1;
    static constexpr int WIFI_P2P_STATE_ENABLED = 2;
    static constexpr int WIFI_P2P_DISCOVERY_STOPPED = 1;
    static constexpr int WIFI_P2P_DISCOVERY_STARTED = 2;
    // Android's reasons for a failed Wi-Fi Direct action (onFailure).
    static constexpr int FAILURE_REASON_ERROR = 0;
    static constexpr int FAILURE_REASON_P2P_UNSUPPORTED = 1;
    static constexpr int FAILURE_REASON_BUSY = 2;
    // Android's Wi-Fi Direct device status (onThisDeviceChanged).
    static constexpr int DEVICE_STATUS_CONNECTED = 0;
    static constexpr int DEVICE_STATUS_INVITED = 1;
    static constexpr int DEVICE_STATUS_FAILED = 2;
    static constexpr int DEVICE_STATUS_AVAILABLE = 3;
    static constexpr int DEVICE_STATUS_UNAVAILABLE = 4;
    // The action names that onFailure reports.
    static constexpr std::string_view ACTION_DISCOVER_PEERS = "discoverPeers";
    static constexpr std::string_view ACTION_STOP_PEER_DISCOVERY = "stopPeerDiscovery";
    static constexpr std::string_view ACTION_CONNECT = "connect";
    static constexpr std::string_view ACTION_CREATE_GROUP = "createGroup";
    // The script of an onError that tells of a peer's bad input (a frame broken, too long or left
    // unfinished, a hello missing, late or refused): the plugin has closed that peer's link, and
    // Wi-Fi itself is not at fault.
    static constexpr std::string_view PEER_FAULT_SCRIPT = "WifiP2pPeer";

    // The Java interface com.varnel.library.wifip2p.WifiP2p$Callback, implemented by the bridge.
    // Its methods run on the plugin's threads; an implementation hands them to its frame thread.
    //
    // Addresses: peers found and this device are named by their Wi-Fi Direct device address. Once a
    // group exists, a host is named by the group owner address that onGroupFormed reports, and a
    // client by the local address that its onConnectedToHost reports; the host sees the client under
    // that same address (onPeerConnected, onMessageReceived, onPeerDisconnected), and the client sees
    // the host under the group owner address.
    class Callback {
    public:
        virtual ~Callback() = default;

        virtual void onInitialized(int wifiState) = 0;
        virtual void onInitialized(int wifiState, bool p2pSupported) = 0;
        virtual void onWifiStateChanged(int state, int previousState) = 0;
        virtual void onStateChanged(int state) = 0;
        virtual void onConnectionChanged(bool isAvailable, bool isConnected) = 0;
        virtual void onPeersChanged() = 0;
        virtual void onThisDeviceChanged(int status, const std::string& name, const std::string& address,
                                         bool isGroupOwner) = 0;
        virtual void onDiscoveryChanged(int discoveryState) = 0;
        virtual void onDeviceFound(const std::string& address, const std::string& name) = 0;
        virtual void onGroupFormed(bool isGroupOwner, const std::string& hostAddress) = 0;
        virtual void onPeerConnected(const std::string& address) = 0;
        virtual void onPeerDisconnected(const std::string& address) = 0;
        virtual void onConnectedToHost(const std::string& hostAddress, const std::string& localAddress) = 0;
        virtual void onMessageReceived(const std::string& address, const std::string& message) = 0;
        virtual void onConnectFailed(const std::string& address) = 0;
        virtual void onFailure(const std::string& action, int reason) = 0;
        virtual void onError(const std::string& script, const std::string& method, const std::string& message) = 0;
    };

    // The plugin keeps the callback until clear() or its own destruction. Once either has returned,
    // no callback runs or will run (called from inside a callback, the running one still finishes).
    virtual void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) = 0;
    virtual void enableWifi() = 0;
    virtual void discoverPeers() = 0;
    virtual void stopDiscovery() = 0;
    // Forms a group with the peer of that device address.
    virtual void connect(const std::string& address) = 0;
    // Forms a group with this device as owner.
    virtual void createGroup() = 0;
    virtual void startHost(int port) = 0;
    virtual void stopAcceptingNewConnectionsOnHost() = 0;
    virtual void hostCloseConnection(const std::string& address) = 0;
    virtual void startClient(const std::string& address, int port) = 0;
    // Leaves the group.
    virtual void disconnect() = 0;
    virtual void cancelConnect() = 0;
    virtual void sendMessageToAll(const std::string& message) = 0;
    virtual void sendMessage(const std::vector<std::string>& addresses, const std::string& message) = 0;
    // Switches Wi-Fi off and on again.
    virtual void restartWifi() = 0;
    virtual void onPause() = 0;
    virtual void onResume() = 0;
    virtual void clear() = 0;
};

}  // namespace gsd
