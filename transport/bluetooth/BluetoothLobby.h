#pragma once

#include <string>

#include "multiplayer/MatchHooks.h"

namespace gsd {

// What the Bluetooth lobby screen does for the Bluetooth bridge, beyond the operations every lobby
// offers. The screen registers as MatchLobbyFor<Technology::Bluetooth>; the bridge reaches these
// operations through that slot and skips them while no such screen is in the scene. All but
// ShowHostPanel and the reads take effect one frame after the call.
class BluetoothLobby : public MatchLobbyFor<MultiplayerMatch::Technology::Bluetooth> {
public:
    using MatchLobby::Show;
    // Opens the lobby a frame later (Bluetooth has just come on).
    virtual void Show(bool deferred) = 0;
    // Whether the lobby's panel is on screen.
    virtual bool IsPanelShown() const = 0;
    virtual bool isHostPanelActive() const = 0;
    // At once: the host panel, reset.
    virtual void ShowHostPanel() = 0;
    // The notice that the device cannot be found by others.
    virtual void ShowHostDiscoverableInfo() = 0;
    virtual void HideHostDiscoverableInfo() = 0;
    virtual void ShowDiscoverablePanel(bool deferred) = 0;
    virtual void SetDiscoveryTitle(const std::string& text) = 0;
    virtual void EnableScanButton() = 0;
    virtual void AddFoundDevice(const std::string& name, int index) = 0;
    virtual void AddPairedDevice(const std::string& name, int index) = 0;
    virtual void HostAddConnectedDevice(const std::string& name) = 0;
    virtual void HostRemoveConnectedDevice(const std::string& name) = 0;
    virtual void HideScanPanel(bool deferred) = 0;
    virtual void ShowClientPanel() = 0;
    virtual void OnDeviceConnectFailed() = 0;
};

}  // namespace gsd
