#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/MatchHooks.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {

class Multiplayer;
class WifiP2pLobby;

// The game's side of Wi-Fi Direct: creates the plugin, calls it, mirrors the state of Wi-Fi and
// Wi-Fi Direct, keeps the peers found for the lobby, counts Wi-Fi Direct problems, and turns the
// plugin's callbacks into calls on the match, the delivery layer and the lobby. One per scene
// (device); every callback is handed to this scene's frame thread in arrival order and handled
// there.
//
// Registered in its scene as itself, as the Wi-Fi message transport and as the Wi-Fi match
// transport.
class WifiP2p : public Component,
                public MessageTransportFor<MultiplayerMatch::Technology::Wifi>,
                public MatchTransportFor<MultiplayerMatch::Technology::Wifi> {
public:
    static constexpr int WIFI_STATE_DISABLING = WifiP2pPlugin::WIFI_STATE_DISABLING;
    static constexpr int WIFI_STATE_DISABLED = WifiP2pPlugin::WIFI_STATE_DISABLED;
    static constexpr int WIFI_STATE_ENABLING = WifiP2pPlugin::WIFI_STATE_ENABLING;
    static constexpr int WIFI_STATE_ENABLED = WifiP2pPlugin::WIFI_STATE_ENABLED;
    static constexpr int WIFI_STATE_UNKNOWN = WifiP2pPlugin::WIFI_STATE_UNKNOWN;
    static constexpr int WIFI_P2P_STATE_DISABLED = WifiP2pPlugin::WIFI_P2P_STATE_DISABLED;
    static constexpr int WIFI_P2P_STATE_ENABLED = WifiP2pPlugin::WIFI_P2P_STATE_ENABLED;
    static constexpr int WIFI_P2P_DISCOVERY_STOPPED = WifiP2pPlugin::WIFI_P2P_DISCOVERY_STOPPED;
    static constexpr int WIFI_P2P_DISCOVERY_STARTED = WifiP2pPlugin::WIFI_P2P_DISCOVERY_STARTED;
    static constexpr int FAILURE_REASON_ERROR = WifiP2pPlugin::FAILURE_REASON_ERROR;
    static constexpr int FAILURE_REASON_P2P_UNSUPPORTED = WifiP2pPlugin::FAILURE_REASON_P2P_UNSUPPORTED;
    static constexpr int FAILURE_REASON_BUSY = WifiP2pPlugin::FAILURE_REASON_BUSY;

    // The game's port for the connections between a host and its clients.
    static constexpr int PORT = 28363;
    static constexpr const char* PREF_LAST_GAME_VARIANT = "wifip2p_last_game_variant";
    static constexpr int DEFAULT_GAME_VARIANT = 11;
    // The problem that brings up the lobby's offer to restart Wi-Fi.
    static constexpr int PROBLEMS_FOR_PROBLEM_PANEL = 3;

    struct Device {
        std::string address;
        std::string name;
    };

    // The plugin is made from `registry`, which the caller owns and keeps alive.
    explicit WifiP2p(PluginRegistry& registry);
    ~WifiP2p() override;

    static WifiP2p* Instance() { return CurrentInstance<WifiP2p>(); }

    // --- properties
    bool isInitialized() const { return mInitialized; }
    bool p2pSupported() const { return mP2pSupported; }
    bool isEnabled() const { return mWifiState == WIFI_STATE_ENABLED; }
    bool isDiscovering() const { return mDiscoveryState == WIFI_P2P_DISCOVERY_STARTED; }
    const std::string& myAddress() const { return mMyAddress; }
    const std::string& myName() const { return mMyName; }
    int foundDevicesCount() const;

    // --- what the lobby and the match ask of the plugin
    void Initialize();
    void EnableWifi();
    void DiscoverDevices();
    void CancelDiscovery();
    void Connect(const std::string& address);
    void CreateGroup();
    void StartHost();
    void StopAcceptingNewConnetionsOnHost();
    void HostCloseConnection(const std::string& address);
    void StartClient(const std::string& address);
    void Disconnect();
    void CancelConnect();
    void SendMessageToAll(const std::string& message);
    void SendMessage(const std::string& address, const std::string& message);
    void SendMessage(const std::vector<std::string>& addresses, const std::string& message);
    void RestartWifi();
    void OnPauseStatusChanged(bool pauseStatus) override;
    void ClearAll();
    // The address of the peer at that place of the found list; none (reported) without one.
    std::optional<std::string> GetFoundDeviceAddress(int index);
    // A peer has gone: the host closes its connection, and the match loses the participant.
    void OnPeerDisconnected(const std::string& address);

    // --- MatchTransport
    std::string MyId() const override { return mMyAddress; }
    std::string MyName() const override { return mMyName; }
    void LeaveMatch() override { Disconnect(); }
    bool IsInitialized() const override { return mInitialized; }
    void OnApplicationQuitHandling() override;

    // --- MessageTransport
    void SendToAll(const std::string& text, bool reliable) override;
    void SendTo(const std::string& participantId, const std::string& text, bool reliable) override;
    void SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool reliable) override;
    void OnPeerLeft(const std::string& participantId) override { OnPeerDisconnected(participantId); }

protected:
    void Awake() override;

private:
    class PluginCallback;

    // --- the plugin's callbacks, on the frame thread
    void OnInitialized(int wifiState, std::optional<bool> p2pSupported);
    void OnWifiStateChanged(int state);
    void OnStateChanged(int state);
    void OnPeersChanged();
    void OnThisDeviceChanged(const std::string& name, const std::string& address);
    void OnDiscoveryChanged(int discoveryState);
    void OnDeviceFound(const std::string& address, const std::string& name);
    void OnGroupFormed(bool isGroupOwner, const std::string& hostAddress);
    void OnPeerConnected(const std::string& address);
    void OnConnectedToHost(const std::string& hostAddress, const std::string& localAddress);
    void OnMessageReceived(const std::string& address, const std::string& message);
    void OnConnectFailed();
    void OnFailure(const std::string& action, int reason);
    void OnError(const std::string& script, const std::string& method, const std::string& message);

    void CountProblem();
    // A send found no plugin: the match cannot go on.
    void OnPluginMissing(const char* method);
    void ReleasePlugin();
    Routine ShowMainMenuRoutine(std::string toast);
    WifiP2pLobby* Lobby() const;
    Multiplayer* Match() const;

    PluginRegistry& mRegistry;
    std::unique_ptr<WifiP2pPlugin> mWifi;
    // What the current callback hands its calls to; a new one at each Initialize, so calls of a
    // released plugin still waiting in the frame queue find nothing.
    std::shared_ptr<WifiP2p*> mCallbackTarget;
    std::optional<std::vector<Device>> mFoundDevices;  // none before the first Initialize
    bool mWaitingForEnable = false;
    bool mWaitingForDiscovery = false;
    bool mInitialized = false;
    int mWifiState = WIFI_STATE_DISABLED;
    bool mP2pSupported = false;
    int mDiscoveryState = WIFI_P2P_DISCOVERY_STOPPED;
    bool mGroupFormed = false;
    std::string mMyAddress;
    std::string mMyName;
    int mWifiProblemsCount = 0;
    bool mWaitForWifiRestart = false;
    bool mWifiRestartSwitchingOn = false;  // the restart has switched Wi-Fi off and is bringing it back
};

}  // namespace gsd
