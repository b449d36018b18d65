/*
 * Runs the Wi-Fi lobby, where a player either hosts a group or scans for a device and joins it.
 * The dialogs come from the LocalLobby layout, connection work goes to the WifiP2p component and
 * match work to Multiplayer; both components are looked up when needed and their calls are skipped
 * when absent. Hosting goes from the creating state to waiting for players and then to the match
 * start. Cancelling a hosted or joined game follows a fixed order: goodbye while the link stands,
 * then disconnect, then clear the match.
 */
#include "lobby/wifip2p/WifiP2pUI.h"

#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "transport/wifip2p/WifiP2p.h"

namespace gsd {

namespace {

using Technology = MultiplayerMatch::Technology;

// The text sits on the first child of the panel's first child, so the order of children in the
// scene matters here.
UiText& InfoTextOf(UiObject& infoPanel) { return FirstChild(FirstChild(infoPanel)).Require<UiText>(); }

}  // namespace

// FindLayout runs before the base is built, so it gets the panel as an argument instead of reading
// the `panel` member. The members below may use Parts(), because the base is complete by then.
WifiP2pUI::WifiP2pUI(UiObject& sceneObject, const UiTree& tree)
    : LocalLobby(FindPanel(sceneObject, PANEL), tree, FindLayout(FindPanel(sceneObject, PANEL)),
                 FailedDevice::Forgotten),
      mInfoPanel(panel.Require("InfoPanel")),
      mInfoText(InfoTextOf(mInfoPanel)),
      mProblemPanel(panel.Require("ProblemPanel")),
      mHostTitle(FirstChild(Parts().hostPanel).Require("Title").Require<UiText>()),
      mHostSpinner(FirstChild(Parts().hostPanel).Require("Spinner")),
      mGameVariantChange(FirstChild(Parts().hostPanel).Require("GameVariantChange")) {
    WireButtons();
}

WifiP2pUI::~WifiP2pUI() {
    // Both registrations made in Awake are withdrawn, so the scene keeps no pointer to a destroyed
    // lobby under either type.
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MatchLobbyFor<Technology::Wifi>>(this);
}

void WifiP2pUI::Awake() {
    GetScene().RegisterInstance(this);
    // The second registration lets code that knows only the match technology find this lobby.
    GetScene().RegisterInstance<MatchLobbyFor<Technology::Wifi>>(this);
}

LocalLobby::Layout WifiP2pUI::FindLayout(UiObject& lobbyPanel) {
    UiObject& scan = lobbyPanel.Require("ScanPanel");
    UiObject& host = lobbyPanel.Require("HostPanel");
    UiObject& client = lobbyPanel.Require("ClientPanel");
    UiObject& scanDialog = FirstChild(scan);
    UiObject& hostDialog = FirstChild(host);
    UiObject& clientDialog = FirstChild(client);
    // The values are matched to the layout by position. The host and client entries have the same
    // child names and the same type, so swapping them would compile and yet direct updates to the
    // wrong dialog.
    return Layout{scan,
                  host,
                  client,
                  scanDialog.Require("Title"),
                  scanDialog.Require("ScanSpinner"),
                  scanDialog.Require("FoundDevices"),
                  hostDialog.Require("ConnectedDevices"),
                  hostDialog.Require("GameVariantText"),
                  clientDialog.Require("ConnectedDevices"),
                  clientDialog.Require("GameVariantText")};
}

void WifiP2pUI::WireButtons() {
    WireBackButton(panel);
    OnClick(panel, "Menu/HostButton", [this] { StartHost(); });
    OnClick(panel, "Menu/ClientButton", [this] { ShowScanPanel(); });
    UiObject& scan = FirstChild(Parts().scanPanel);
    OnClick(scan, "Buttons/NegativeButton", [this] { CancelScan(); });
    OnClick(scan, "Buttons/PositiveButton", [this] { Scan(); });
    FirstChild(mGameVariantChange).Require<UiButton>().OnClick().AddListener([this] {
        // The match is looked up at each press, not when the button is wired, so it need not exist
        // yet at construction.
        if (auto* match = GetScene().Find<Multiplayer>()) match->ChangeGameVariant();
    });
    UiObject& host = FirstChild(Parts().hostPanel);
    OnClick(host, "Buttons/NegativeButton", [this] { CancelHost(); });
    OnClick(host, "Buttons/PositiveButton", [this] { HostStartGame(); });
    OnClick(FirstChild(Parts().clientPanel), "Buttons/NegativeButton", [this] { CancelClient(); });
    UiObject& problem = FirstChild(mProblemPanel);
    OnClick(problem, "Buttons/NegativeButton", [this] { HideProblemPanel(); });
    OnClick(problem, "Buttons/PositiveButton", [this] { RestartWifi(); });
    // Without it a player whose Wi-Fi never comes on could only leave with the back key.
    if (FirstChild(mInfoPanel).Find("CancelButton"))
        OnClick(FirstChild(mInfoPanel), "CancelButton", [this] { CancelWifiEnabling(); });
}

// Gives null when the scene has no bridge; callers must test the result.
WifiP2p* WifiP2pUI::Bridge() const { return GetScene().Find<WifiP2p>(); }

bool WifiP2pUI::isInfoPanelActive() const { return mInfoPanel.ActiveInHierarchy(); }

bool WifiP2pUI::isProblemPanelActive() const { return mProblemPanel.ActiveInHierarchy(); }

std::optional<std::string> WifiP2pUI::InfoText() const {
    if (!isInfoPanelActive()) return std::nullopt;
    return mInfoText.Text();
}

// --- opening

void WifiP2pUI::Show() {
    PrepareShow(SCRIPT, Technology::Wifi);
    Parts().scanPanel.SetActive(false);
    Parts().hostPanel.SetActive(false);
    Parts().clientPanel.SetActive(false);
    // Reopened over itself (a cancel clears the match, which opens the lobby again) it keeps what
    // the information panel says of Wi-Fi: a restart under way goes on.
    if (!IsPanelShown()) HideInfoPanel();
    InitHostPanel();
    InitClientPanel();
    // Reopening the lobby does not initialize a bridge that is already initialized.
    if (WifiP2p* wifi = Bridge(); wifi && !wifi->isInitialized()) wifi->Initialize();
    // Wi-Fi that is off is switched on by the bridge, under "Wi-Fi is enabling...".
    if (auto* navigator = GetScene().Find<PanelNavigator>()) navigator->ShowPanel(panel);
}

// The dialog opens in the creating state at once, not in the state a former hosting left it in.
void WifiP2pUI::InitHostPanel() {
    InitHostList();
    SetHostDialogState(true);
}

void WifiP2pUI::InitScanPanel() {
    InitFoundList();
    // The LocalLobby prefix selects the base version even where this class has a method of the
    // same name.
    LocalLobby::SetDiscoveryTitle(WIFI_DEVICES);
    LocalLobby::EnableScanButton();
}

// --- information and problem panels

void WifiP2pUI::ShowInfoPanel(const std::string& text) {
    // The text is captured by value, since the caller's string may be gone when the deferred work
    // runs.
    Defer([this, text] {
        mInfoText.SetText(text);
        mInfoPanel.SetActive(true);
    });
}

void WifiP2pUI::HideInfoPanel() { SetPanelActive(mInfoPanel, false, true); }

void WifiP2pUI::ShowProblemPanel() { SetPanelActive(mProblemPanel, true, true); }

void WifiP2pUI::HideProblemPanel() { SetPanelActive(mProblemPanel, false, true); }

void WifiP2pUI::RestartWifi() {
    // At most one dialog is cancelled, with the host's checked first. This comes before the
    // restart because the cancel still needs the bridge, to say goodbye and disconnect or to stop
    // discovery.
    if (isHostPanelActive())
        CancelHost();
    else if (isClientPanelActive())
        CancelClient();
    else if (isScanPanelActive())
        CancelScan();
    if (WifiP2p* wifi = Bridge()) wifi->RestartWifi();
    // Comes after the cancel, which can reopen the lobby by clearing the match.
    ShowInfoPanel(WIFI_DISABLING);
    HideProblemPanel();
}

void WifiP2pUI::CancelWifiEnabling() {
    // The transport is cleared before the main menu opens, so the pending connection work is
    // dropped and not just hidden.
    if (WifiP2p* wifi = Bridge()) wifi->ClearAll();
    if (auto* menu = GetScene().Find<MainMenuScreen>()) menu->Show();
}

// --- hosting

void WifiP2pUI::StartHost() {
    // The creating state is requested before the group is, so news that the group stands can only
    // follow it and is not overwritten by it.
    ShowHostPanel();
    if (WifiP2p* wifi = Bridge()) wifi->CreateGroup();
}

void WifiP2pUI::ShowHostPanel() {
    InitHostPanel();
    Parts().hostPanel.SetActive(true);
    HostSetCreatingGroup();
}

void WifiP2pUI::HostSetCreatingGroup() {
    Defer([this] { SetHostDialogState(true); });
}

void WifiP2pUI::HostSetWaitingForPlayers() {
    Defer([this] { SetHostDialogState(false); });
}

// While the group is being made there is nobody to list and no variant to offer yet: hosting
// sets the variant once the group stands.
void WifiP2pUI::SetHostDialogState(bool creating) {
    // With `creating` true the title and spinner show and the device list, variant text and change
    // button are hidden; false reverses all but the title, which changes its wording.
    mHostTitle.SetText(creating ? CREATING_GROUP : WAITING_FOR_PLAYERS);
    mHostSpinner.SetActive(creating);
    Parts().hostDevices.SetActive(!creating);
    Parts().hostGameVariantText.SetActive(!creating);
    mGameVariantChange.SetActive(!creating);
}

void WifiP2pUI::HideHostPanel(bool deferred) { SetPanelActive(Parts().hostPanel, false, deferred); }

// The button hides a frame after a newcomer connects; a press in between is too early.
void WifiP2pUI::HostStartGame() {
    if (!HostCanStart()) return;
    Parts().hostPanel.SetActive(false);
    // Discovery and new connections are stopped before the match starts, so the set of players
    // does not change under it.
    if (WifiP2p* wifi = Bridge()) {
        wifi->CancelDiscovery();
        wifi->StopAcceptingNewConnetionsOnHost();
    }
    if (auto* match = GetScene().Find<Multiplayer>()) match->StartMatch();
}

void WifiP2pUI::CancelHost() {
    Parts().hostPanel.SetActive(false);
    Multiplayer* match = GetScene().Find<Multiplayer>();
    // The count has to be read before Clear. With nobody connected there is no one to say goodbye
    // to, as when the group is still being made.
    if (match && match->ConnectedParticipantsCount() > 0) SendGoodbye();
    // Must follow the goodbye, which needs the connection.
    if (WifiP2p* wifi = Bridge()) wifi->Disconnect();
    if (match) match->Clear();
}

// --- joining

void WifiP2pUI::ShowScanPanel() {
    Parts().scanPanel.SetActive(true);
    Scan();
}

void WifiP2pUI::Scan() {
    // Resets the found list and enables the scan button, which is why the button is disabled only
    // at the end of this method.
    InitScanPanel();
    if (WifiP2p* wifi = Bridge()) wifi->DiscoverDevices();
    DisableScanButton();
}

int WifiP2pUI::FoundDevicesCount() const {
    const WifiP2p* wifi = Bridge();
    // Without a bridge the list is simply treated as empty.
    return wifi ? wifi->foundDevicesCount() : 0;
}

// The found list is the only one.
std::optional<std::string> WifiP2pUI::DeviceAddress(const UiObject& /*list*/, int index) {
    WifiP2p* wifi = Bridge();
    return wifi ? wifi->GetFoundDeviceAddress(index) : std::nullopt;
}

void WifiP2pUI::ConnectToDevice(const std::string& address) {
    if (WifiP2p* wifi = Bridge()) wifi->Connect(address);
}

void WifiP2pUI::CancelScan() {
    // Makes a repeated cancel harmless: once the panel is closed, neither discovery nor a
    // connection attempt is touched.
    if (!isScanPanelActive()) return;
    Parts().scanPanel.SetActive(false);
    WifiP2p* wifi = Bridge();
    if (wifi) wifi->CancelDiscovery();
    // The result tells whether a tapped device was being marked. Only then is there a connection
    // attempt to cancel; a plain scan ends with its discovery.
    if (!HideTappedDeviceIndicator()) return;
    ForgetTappedDevice();
    if (wifi) wifi->CancelConnect();
}

void WifiP2pUI::CancelClient() {
    Parts().clientPanel.SetActive(false);
    // Sent without counting participants, unlike in CancelHost, and before the disconnect that
    // would cut it off.
    SendGoodbye();
    if (WifiP2p* wifi = Bridge()) wifi->Disconnect();
    if (auto* match = GetScene().Find<Multiplayer>()) match->Clear();
}

// Closed by the host's start or its departure; opened again, the panel starts empty.
void WifiP2pUI::HideClientPanel(bool deferred) {
    // Hiding and emptying stay in one step, so a deferred close does not show an emptied panel
    // while it waits.
    const auto hide = [this] {
        Parts().clientPanel.SetActive(false);
        InitClientPanel();
    };
    if (deferred)
        Defer(hide);
    else
        hide();
}

void WifiP2pUI::ClearTransport() {
    // Touches the transport alone; the match and the dialogs are left as they are.
    if (WifiP2p* wifi = Bridge()) wifi->ClearAll();
}

}  // namespace gsd
