#pragma once

#include <string>

#include "multiplayer/MatchHooks.h"

namespace gsd {

// What the Wi-Fi lobby screen does for the Wi-Fi Direct bridge, beyond the operations every lobby
// offers. The screen registers as MatchLobbyFor<Technology::Wifi>; the bridge reaches these
// operations through that slot and skips them while no such screen is in the scene. Each change
// takes effect one frame after the call.
class WifiP2pLobby : public MatchLobbyFor<MultiplayerMatch::Technology::Wifi> {
public:
    // Whether the lobby's panel is on screen.
    virtual bool IsPanelShown() const = 0;
    virtual void ShowInfoPanel(const std::string& text) = 0;
    virtual void HideInfoPanel() = 0;
    virtual void SetDiscoveryTitle(const std::string& text) = 0;
    virtual void EnableScanButton() = 0;
    virtual void AddFoundDevice(const std::string& name, int index) = 0;
    virtual void HostSetWaitingForPlayers() = 0;
    virtual void HostAddConnectedDevice(const std::string& name) = 0;
    virtual void HostRemoveConnectedDevice(const std::string& name) = 0;
    virtual void HideHostPanel(bool deferred) = 0;
    virtual void HideScanPanel(bool deferred) = 0;
    virtual void ShowClientPanel() = 0;
    virtual void OnDeviceConnectFailed() = 0;
    virtual void ShowProblemPanel() = 0;
};

}  // namespace gsd
