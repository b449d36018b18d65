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
#include "platform/plugins/bluetooth/BluetoothPlugin.h"

namespace gsd {

class BluetoothLobby;
class Multiplayer;

// The game's side of Bluetooth: creates the plugin, calls it, mirrors the adapter's state (on or
// off, scan mode, discovery), keeps the paired and found devices for the lobby, and turns the
// plugin's callbacks into calls on the match, the delivery layer and the lobby. One per scene
// (device); every callback is handed to this scene's frame thread in arrival order and handled
// there.
//
// Registered in its scene as itself, as the Bluetooth message transport and as the Bluetooth match
// transport.
class Bluetooth : public Component,
                  public MessageTransportFor<MultiplayerMatch::Technology::Bluetooth>,
                  public MatchTransportFor<MultiplayerMatch::Technology::Bluetooth> {
public:
    static constexpr int STATE_OFF = BluetoothPlugin::STATE_OFF;
    static constexpr int STATE_TURNING_ON = BluetoothPlugin::STATE_TURNING_ON;
    static constexpr int STATE_ON = BluetoothPlugin::STATE_ON;
    static constexpr int STATE_TURNING_OFF = BluetoothPlugin::STATE_TURNING_OFF;
    static constexpr int SCAN_MODE_NONE = BluetoothPlugin::SCAN_MODE_NONE;
    static constexpr int SCAN_MODE_CONNECTABLE = BluetoothPlugin::SCAN_MODE_CONNECTABLE;
    static constexpr int SCAN_MODE_CONNECTABLE_DISCOVERABLE = BluetoothPlugin::SCAN_MODE_CONNECTABLE_DISCOVERABLE;

    static constexpr const char* SERVICE_NAME = "VarnelGame";
    static constexpr const char* SERVICE_UUID = "a9bc6b9f-687d-497e-b431-4cdda53c977a";
    static constexpr int DISCOVERABLE_SECONDS = 120;
    static constexpr const char* PREF_LAST_GAME_VARIANT = "bluetooth_last_game_variant";
    static constexpr int DEFAULT_GAME_VARIANT = 11;

    struct Device {
        std::string address;
        std::string name;
    };

    // The plugin is made from `registry`, which the caller owns and keeps alive.
    explicit Bluetooth(PluginRegistry& registry);
    ~Bluetooth() override;

    static Bluetooth* Instance() { return CurrentInstance<Bluetooth>(); }

    // --- properties
    bool isInitialized() const { return mInitialized; }
    bool isAvailable() const { return mIsAvailable; }
    bool isEnabled() const { return mState == STATE_ON; }
    bool isConnectable() const {
        return mScanMode == SCAN_MODE_CONNECTABLE || mScanMode == SCAN_MODE_CONNECTABLE_DISCOVERABLE;
    }
    bool isDiscoverable() const { return mScanMode == SCAN_MODE_CONNECTABLE_DISCOVERABLE; }
    bool isDiscovering() const { return mIsDiscovering; }
    int state() const { return mState; }
    int scanMode() const { return mScanMode; }
    const std::string& myAddress() const { return mMyAddress; }
    const std::string& myName() const { return mMyName; }
    int pairedDevicesCount() const;
    int foundDevicesCount() const;

    // --- what the lobby and the match ask of the plugin
    void Initialize();
    void RequestEnable();
    void RequestDiscoverable();
    void QueryPairedDevices();
    void DiscoverDevices();
    void CancelDiscovery();
    void StartHost();
    void StopAcceptingNewConnetionsOnHost();
    void HostCloseConnection(const std::string& address);
    void CancelHost();
    void StartClient(const std::string& address);
    void CancelClient();
    void SendMessageToAll(const std::string& message);
    void SendMessage(const std::string& address, const std::string& message);
    void SendMessage(const std::vector<std::string>& addresses, const std::string& message);
    bool DoNeedLocationPermission();
    void RequestLocationPermission();
    void ClearAll();
    // The address of the device at that place of the list; none (reported) without one.
    std::optional<std::string> GetPairedDeviceAddress(int index);
    std::optional<std::string> GetFoundDeviceAddress(int index);
    // A peer has gone: the host closes its connection, and the match loses the participant.
    void OnDeviceDisconnected(const std::string& address);

    // --- MatchTransport
    std::string MyId() const override { return mMyAddress; }
    std::string MyName() const override { return mMyName; }
    void LeaveMatch() override;
    bool IsInitialized() const override { return mInitialized; }

    // --- MessageTransport
    void SendToAll(const std::string& text, bool reliable) override;
    void SendTo(const std::string& participantId, const std::string& text, bool reliable) override;
    void SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool reliable) override;
    void OnPeerLeft(const std::string& participantId) override { OnDeviceDisconnected(participantId); }

protected:
    void Awake() override;

private:
    class PluginCallback;

    // --- the plugin's callbacks, on the frame thread
    void OnStateChanged(int state);
    void OnScanModeChanged(int scanMode);
    void OnDiscoveryStarted();
    void OnDiscoveryFinished();
    void OnDeviceFound(const std::string& address, const std::string& name);
    void OnQueryPairedDevice(const std::string& address, const std::string& name);
    void OnDeviceConnected(const std::string& address, const std::string& name);
    void OnConnectedToHost(const std::string& address, const std::string& name);
    void OnMessageReceived(const std::string& address, const std::string& message);
    void OnConnectFailed();
    void OnError(const std::string& script, const std::string& method, const std::string& message);

    // Appends the device unless one with its address is listed; false when it was.
    static bool AddDevice(std::optional<std::vector<Device>>& list, const std::string& address, const std::string& name);
    std::optional<std::string> DeviceAddress(const std::optional<std::vector<Device>>& list, int index,
                                             const char* method, const char* listName, const char* countName);
    // A send found no plugin: the match cannot go on.
    void OnPluginMissing(const char* method);
    void ReleasePlugin();
    Routine ShowMainMenuRoutine(std::string toast);
    BluetoothLobby* Lobby() const;
    Multiplayer* Match() const;

    PluginRegistry& mRegistry;
    std::unique_ptr<BluetoothPlugin> mBluetooth;
    // What the current callback hands its calls to; a new one at each Initialize, so calls of a
    // released plugin still waiting in the frame queue find nothing.
    std::shared_ptr<Bluetooth*> mCallbackTarget;
    std::optional<std::vector<Device>> mPairedDevices;  // none before the first Initialize
    std::optional<std::vector<Device>> mFoundDevices;
    bool mWaitingForBTEnable = false;
    bool mWaitingForBTDiscoverable = false;
    bool mWaitingForDiscovery = false;
    bool mInitialized = false;
    bool mIsAvailable = false;
    int mState = STATE_OFF;
    int mScanMode = SCAN_MODE_NONE;
    bool mIsDiscovering = false;
    std::string mMyAddress;
    std::string mMyName;
};

}  // namespace gsd
