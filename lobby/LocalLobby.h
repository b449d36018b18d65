#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerMatch.h"
#include "platform/engine/Component.h"
#include "platform/ui/UiObject.h"

namespace gsd {

class UiTree;

// What the lobbies of the local technologies (Bluetooth, Wi-Fi) share: a root panel whose
// sub-panels are found by name and shown or hidden, a found list of device buttons, the host's and
// the client's player lists, the game variant lines, and the order in which the back button closes
// them. Changes that the bridge, the match or the dispatcher ask for wait one frame and run in the
// order asked for; the buttons' own actions work at once.
//
// A lobby derives from it, finds its parts of the scene (their places differ between the lobbies)
// and supplies what talks to its bridge.
class LocalLobby : public Component {
public:
    static constexpr const char* PAIRED_DEVICES_TITLE = "<b>Paired devices</b> <size=38>(";
    static constexpr const char* FOUND_DEVICES_TITLE = "<b>Found devices</b> <size=38>(";
    static constexpr const char* CONNECTED_PLAYERS_TITLE = "<b>Connected players</b> <size=38>(";
    static constexpr const char* TITLE_END = ")</size>";
    // The templates, shared by the lobbies: a device button, a row of the host's player list and a
    // row of the client's.
    static constexpr const char* BUTTON_TEMPLATE = "LobbyDeviceButton";
    static constexpr const char* DEVICE_TEMPLATE = "LobbyHostPlayerRow";
    static constexpr const char* TEXT_TEMPLATE = "LobbyClientPlayerRow";
    static constexpr const char* CLIENT_GAME_VARIANT = "Game variant: <b>Classic</b>";

    // A list's title: its label, then the count in brackets.
    static std::string ListTitle(const char* label, int count);

    // Where the lobby's scene keeps the parts the shared model works on.
    struct Layout {
        UiObject& scanPanel;
        UiObject& hostPanel;
        UiObject& clientPanel;
        UiObject& scanTitle;
        UiObject& scanSpinner;
        UiObject& foundDevices;
        UiObject& hostDevices;
        UiObject& hostGameVariantText;
        UiObject& clientDevices;
        UiObject& clientGameVariantText;
    };

    // What happens to the tapped device button when its connection failed.
    enum class FailedDevice { Remembered, Forgotten };

    UiObject& panel;
    const UiObject& buttonTemplate;
    const UiObject& deviceTemplate;
    const UiObject& textTemplate;
    std::string checkCircleSprite = "icon_check_circle";

    bool isScanPanelActive() const { return mLayout.scanPanel.ActiveInHierarchy(); }
    bool isHostPanelActive() const { return mLayout.hostPanel.ActiveInHierarchy(); }
    bool isClientPanelActive() const { return mLayout.clientPanel.ActiveInHierarchy(); }
    // The sub-panel shown ("ScanPanel", "HostPanel" or "ClientPanel") and its list: the devices
    // found or the players; none while the menu shows alone.
    UiObject* ShownSubPanel() const;
    UiObject* ShownList() const;

    // --- what the bridge, the match and the dispatcher ask for; each takes effect a frame later
    void SetDiscoveryTitle(const std::string& text);
    void EnableScanButton();
    void DisableScanButton();
    void AddFoundDevice(const std::string& name, int index);
    void OnDeviceConnectFailed();
    void HideScanPanel(bool deferred);
    void ShowClientPanel();
    void HostAddConnectedDevice(const std::string& name);
    void HostRemoveConnectedDevice(const std::string& name);
    void HostRenameParticipant(const std::string& oldName, const std::string& name);
    // None or empty: the participant runs another application.
    void HostSetParticipantAppVersion(const std::string& name, const std::optional<std::string>& version);
    void ClientAddConnectedDevice(const std::string& name);
    void ClientRemoveConnectedDevice(const std::string& name);
    void ClientRenameParticipant(const std::string& oldName, const std::string& name);
    void ShowGameVariant(int variant);

    // --- the buttons and the back button, at once
    virtual void CancelScan() = 0;
    virtual void CancelHost() = 0;
    virtual void CancelClient() = 0;
    // The back button while the lobby is on screen: the open sub-panel closes, else the lobby.
    void WalkBack();

protected:
    LocalLobby(UiObject& panel, const UiTree& tree, Layout layout, FailedDevice failedDevice);

    void OnApplicationQuit() override { StopAllRoutines(); }

    // Runs `work` one frame later; deferred work runs in the order it was started.
    void Defer(std::function<void()> work);
    // Shows or hides a sub-panel at once, or a frame later.
    void SetPanelActive(UiObject& subPanel, bool active, bool deferred);
    // The first steps of opening (PrepareLobbyShow).
    void PrepareShow(const char* script, MultiplayerMatch::Technology technology);

    void InitHostList();
    void InitClientPanel();
    void InitFoundList();
    void SetHostGameVariantLine();
    // A device button under `list`, named by its place in the bridge's list of that kind.
    UiObject& AddDeviceButton(UiObject& list, const std::string& name, int index);
    // Hides the tapped button's busy indicator; false when none is remembered or its button is gone.
    bool HideTappedDeviceIndicator();
    void ForgetTappedDevice() { mLastDeviceButtonClicked = UiRef(); }
    void SetStartButtonShown(bool shown);
    static void RemoveRows(UiObject& list);
    // The goodbye (type 2) to every peer.
    static void SendGoodbye();

    virtual int FoundDevicesCount() const = 0;
    // The address of the device at that place of the bridge's list behind `list`; none (reported
    // by the bridge) when it has none there.
    virtual std::optional<std::string> DeviceAddress(const UiObject& list, int index) = 0;
    virtual void ConnectToDevice(const std::string& address) = 0;
    // Leaving the lobby from its first screen: the bridge lets its plugin go.
    virtual void ClearTransport() = 0;

    const Layout& Parts() const { return mLayout; }

private:
    Routine DeferredRoutine(std::function<void()> work);
    void OnDeviceButtonClicked(UiObject& button);
    static UiObject* FirstRow(UiObject& list, const std::string& name, const char* textChild);
    void RetitleHostList();
    void RetitleClientList();
    static int ConnectedParticipantsCount();
    static std::string OwnAppVersion();
    static std::string GameVariantLine(int variant);

    Layout mLayout;
    const FailedDevice mFailedDevice;
    UiRef mLastDeviceButtonClicked;  // the busy indicator of the device button last tapped
};

}  // namespace gsd
