#pragma once

#include <optional>
#include <string>

#include "lobby/LocalLobby.h"
#include "platform/engine/Scene.h"
#include "transport/bluetooth/BluetoothLobby.h"

namespace gsd {

class Bluetooth;
class UiTree;

// Where nearby devices meet before a Bluetooth match. From its menu the player hosts (the device
// becomes visible, players are awaited, then the match starts) or joins (the paired and nearby
// devices are listed and the one tapped is joined). It drives the Bluetooth bridge, which tells it
// back what happened; a dialog asks to make the device visible when hosting needs it.
//
// Registered in its scene as itself and as the Bluetooth lobby (MatchLobbyFor<Bluetooth>).
class BluetoothUI : public LocalLobby, public BluetoothLobby {
public:
    static constexpr const char* PANEL = "BluetoothPanel";
    static constexpr const char* SCRIPT = "BluetoothUI";
    static constexpr const char* BLUETOOTH_DEVICES = "Bluetooth devices";
    // The minimum height of the host panel's list, by screen orientation.
    static constexpr float HOST_LIST_HEIGHT_PORTRAIT = 750.0f;
    static constexpr float HOST_LIST_HEIGHT_LANDSCAPE = 575.0f;

    // "BluetoothPanel" is found under the first child of `sceneObject`, the templates in `tree`.
    BluetoothUI(UiObject& sceneObject, const UiTree& tree);
    ~BluetoothUI() override;

    static BluetoothUI* Instance() { return CurrentInstance<BluetoothUI>(); }

    bool isDiscoverablePanelActive() const { return mDiscoverablePanel.ActiveInHierarchy(); }
    bool isDiscoverableInfoActive() const { return mDiscoverableInfo.ActiveInHierarchy(); }
    float HostListMinHeight() const;
    // The paired list while the scan panel is shown.
    UiObject& PairedDevices() const { return mPairedDevices; }

    // --- MatchLobby and BluetoothLobby
    void Show() override;
    void Show(bool deferred) override;
    bool IsPanelShown() const override { return panel.ActiveInHierarchy(); }
    bool isHostPanelActive() const override { return LocalLobby::isHostPanelActive(); }
    void ShowHostPanel() override;
    void ShowHostDiscoverableInfo() override;
    void HideHostDiscoverableInfo() override;
    void ShowDiscoverablePanel(bool deferred) override;
    void AddPairedDevice(const std::string& name, int index) override;
    void HideClientPanel(bool deferred) override;
    void SetDiscoveryTitle(const std::string& text) override { LocalLobby::SetDiscoveryTitle(text); }
    void EnableScanButton() override { LocalLobby::EnableScanButton(); }
    void AddFoundDevice(const std::string& name, int index) override { LocalLobby::AddFoundDevice(name, index); }
    void OnDeviceConnectFailed() override { LocalLobby::OnDeviceConnectFailed(); }
    void HideScanPanel(bool deferred) override { LocalLobby::HideScanPanel(deferred); }
    void ShowClientPanel() override { LocalLobby::ShowClientPanel(); }
    void HostAddConnectedDevice(const std::string& name) override { LocalLobby::HostAddConnectedDevice(name); }
    void HostRemoveConnectedDevice(const std::string& name) override { LocalLobby::HostRemoveConnectedDevice(name); }
    void HostRenameParticipant(const std::string& oldName, const std::string& name) override {
        LocalLobby::HostRenameParticipant(oldName, name);
    }
    void HostParticipantGreeted() override { LocalLobby::HostParticipantGreeted(); }
    void HostSetParticipantAppVersion(const std::string& name, const std::optional<std::string>& version) override {
        LocalLobby::HostSetParticipantAppVersion(name, version);
    }
    void ClientAddConnectedDevice(const std::string& name) override { LocalLobby::ClientAddConnectedDevice(name); }
    void ClientRemoveConnectedDevice(const std::string& name) override {
        LocalLobby::ClientRemoveConnectedDevice(name);
    }
    void ClientRenameParticipant(const std::string& oldName, const std::string& name) override {
        LocalLobby::ClientRenameParticipant(oldName, name);
    }
    void ShowGameVariant(int variant) override { LocalLobby::ShowGameVariant(variant); }

    // --- the lobby's own operations
    void StartHost();
    void RequestDiscoverable();
    void HostStartGame();
    void ShowDiscoveryPanel();
    void ShowScanPanel();
    void Scan();
    void CancelScan() override;
    void CancelHost() override;
    void CancelClient() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    int FoundDevicesCount() const override;
    std::optional<std::string> DeviceAddress(const UiObject& list, int index) override;
    void ConnectToDevice(const std::string& address) override;
    void ClearTransport() override;

private:
    static Layout FindLayout(UiObject& panel);
    void WireButtons();
    void InitHostPanel();
    void InitScanPanel();
    void SetHostPanelSize();
    Bluetooth* Bridge() const;

    UiObject& mPairedDevices;
    UiObject& mHostScrollView;
    UiObject& mDiscoverableInfo;
    UiObject& mDiscoverablePanel;
    int mOrientationSubscription = 0;
};

}  // namespace gsd
