#pragma once

#include <optional>
#include <string>

#include "lobby/LocalLobby.h"
#include "platform/engine/Scene.h"
#include "transport/wifip2p/WifiP2pLobby.h"

namespace gsd {

class UiText;
class UiTree;
class WifiP2p;

// Where devices on the same network meet before a Wi-Fi match. From its menu the player hosts
// (a group is created and players are awaited, then the match starts) or joins (the devices found
// are listed and the one tapped is joined). It drives the Wi-Fi Direct bridge, which tells it
// back what happened; an information panel covers the lobby while Wi-Fi is switched on, off or
// restarted, and a problem panel offers to restart Wi-Fi after repeated failures.
//
// Registered in its scene as itself and as the Wi-Fi lobby (MatchLobbyFor<Wifi>).
class WifiP2pUI : public LocalLobby, public WifiP2pLobby {
public:
    static constexpr const char* PANEL = "WifiP2pPanel";
    static constexpr const char* SCRIPT = "WifiP2pUI";
    static constexpr const char* WIFI_DEVICES = "Wi-Fi devices";
    static constexpr const char* CREATING_GROUP = "Creating group...";
    static constexpr const char* WAITING_FOR_PLAYERS = "Waiting for players...";
    static constexpr const char* WIFI_DISABLING = "Wi-Fi is disabling...";

    // "WifiP2pPanel" is found under the first child of `sceneObject`, the templates in `tree`.
    WifiP2pUI(UiObject& sceneObject, const UiTree& tree);
    ~WifiP2pUI() override;

    static WifiP2pUI* Instance() { return CurrentInstance<WifiP2pUI>(); }

    bool isInfoPanelActive() const;
    bool isProblemPanelActive() const;
    // The information panel's text while it is shown.
    std::optional<std::string> InfoText() const;

    // --- MatchLobby and WifiP2pLobby
    void Show() override;
    bool IsPanelShown() const override { return panel.ActiveInHierarchy(); }
    void ShowInfoPanel(const std::string& text) override;
    void HideInfoPanel() override;
    void HostSetWaitingForPlayers() override;
    void HideHostPanel(bool deferred) override;
    void HideClientPanel(bool deferred) override;
    void ShowProblemPanel() override;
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
    void ShowHostPanel();
    void HostSetCreatingGroup();
    void HostStartGame();
    void ShowScanPanel();
    void Scan();
    void HideProblemPanel();
    void RestartWifi();
    // A cancel control of the information panel: the lobby is left while Wi-Fi is coming on.
    void CancelWifiEnabling();
    void CancelScan() override;
    void CancelHost() override;
    void CancelClient() override;

protected:
    void Awake() override;
    int FoundDevicesCount() const override;
    std::optional<std::string> DeviceAddress(const UiObject& list, int index) override;
    void ConnectToDevice(const std::string& address) override;
    void ClearTransport() override;

private:
    static Layout FindLayout(UiObject& panel);
    void WireButtons();
    void InitHostPanel();
    void InitScanPanel();
    void SetHostDialogState(bool creating);
    WifiP2p* Bridge() const;

    UiObject& mInfoPanel;
    UiText& mInfoText;
    UiObject& mProblemPanel;
    UiText& mHostTitle;
    UiObject& mHostSpinner;
    UiObject& mGameVariantChange;
};

}  // namespace gsd
