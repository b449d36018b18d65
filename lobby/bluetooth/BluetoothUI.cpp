/*
 * Runs the panels of the Bluetooth lobby: hosting, searching for devices, joining one, and the
 * dialog about visibility. Button presses become calls to the Bluetooth bridge, and its news comes
 * back through the overridden lobby methods, which update lists and panels. Show comes first and
 * closes the sub-panels; from there StartHost leads to HostStartGame or CancelHost, and
 * ShowDiscoveryPanel leads through Scan to a connection or CancelScan. The bridge and the match
 * are looked up in the scene at the moment of use, and either may be absent.
 */
#include "lobby/bluetooth/BluetoothUI.h"

#include "board_ui/ScreenUtil.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"
#include "transport/bluetooth/Bluetooth.h"

namespace gsd {

namespace {

using Technology = MultiplayerMatch::Technology;

// The host's scrolled content: "ScrollView"/"Viewport"/its first child.
UiObject& HostContent(UiObject& hostPanel) {
    return FirstChild(FirstChild(hostPanel).Require("ScrollView").Require("Viewport"));
}

}  // namespace

// The base class is built first, so Parts() can already be used to find the members below. The
// panel is searched for again in the base's arguments because `panel` does not exist until the
// base is built.
BluetoothUI::BluetoothUI(UiObject& sceneObject, const UiTree& tree)
    : LocalLobby(FindPanel(sceneObject, PANEL), tree, FindLayout(FindPanel(sceneObject, PANEL)),
                 FailedDevice::Remembered),
      mPairedDevices(FirstChild(Parts().scanPanel).Require("PairedDevices")),
      mHostScrollView(FirstChild(Parts().hostPanel).Require("ScrollView")),
      mDiscoverableInfo(HostContent(Parts().hostPanel).Require("DiscoverableInfo")),
      mDiscoverablePanel(panel.Require("DiscoverablePanel")) {
    // The results are dropped on purpose: asking here ties construction to the components that
    // InitScanPanel and SetHostPanelSize need later.
    mPairedDevices.Require<UiText>();
    mHostScrollView.Require<UiLayoutElement>();
    WireButtons();
}

BluetoothUI::~BluetoothUI() {
    // Awake registers the object under two types, so both entries have to go, or a lookup could
    // still yield a destroyed lobby.
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MatchLobbyFor<Technology::Bluetooth>>(this);
}

void BluetoothUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<MatchLobbyFor<Technology::Bluetooth>>(this);
}

void BluetoothUI::OnEnable() {
    // The lambda holds `this`, so the subscription number is kept for OnDisable to end it. A
    // closed host panel needs no resize here, because ShowHostPanel sets the height again on
    // opening.
    mOrientationSubscription =
        EventHandler::Of(GetScene()).onScreenOrientationChanged.Subscribe([this](ScreenUtil::Orientation) {
            if (IsPanelShown() && isHostPanelActive()) SetHostPanelSize();
        });
}

void BluetoothUI::OnDisable() {
    EventHandler::Of(GetScene()).onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
}

// Static because it runs while the base class is still waiting for its arguments, so no member can
// be used. The scan and client parts sit in the dialog that is their panel's first child, while
// the host's parts sit inside the scrolled content.
LocalLobby::Layout BluetoothUI::FindLayout(UiObject& lobbyPanel) {
    UiObject& scan = lobbyPanel.Require("ScanPanel");
    UiObject& host = lobbyPanel.Require("HostPanel");
    UiObject& client = lobbyPanel.Require("ClientPanel");
    UiObject& scanDialog = FirstChild(scan);
    UiObject& hostContent = HostContent(host);
    UiObject& clientDialog = FirstChild(client);
    // The parts are matched by position, so this order must follow Layout's own; two swapped
    // entries of the same type would still compile.
    return Layout{scan,
                  host,
                  client,
                  scanDialog.Require("Title"),
                  scanDialog.Require("ScanSpinner"),
                  scanDialog.Require("FoundDevices"),
                  hostContent.Require("ConnectedDevices"),
                  hostContent.Require("GameVariant/Text"),
                  clientDialog.Require("ConnectedDevices"),
                  clientDialog.Require("GameVariantText")};
}

void BluetoothUI::WireButtons() {
    WireBackButton(panel);
    OnClick(panel, "Menu/HostButton", [this] { StartHost(); });
    OnClick(panel, "Menu/ClientButton", [this] { ShowDiscoveryPanel(); });
    UiObject& scan = FirstChild(Parts().scanPanel);
    OnClick(scan, "Buttons/NegativeButton", [this] { CancelScan(); });
    OnClick(scan, "Buttons/PositiveButton", [this] { Scan(); });
    // This button inside the host panel and the positive button of the separate dialog both end in
    // RequestDiscoverable.
    FirstChild(mDiscoverableInfo.Require("Discoverable")).Require<UiButton>().OnClick().AddListener([this] {
        RequestDiscoverable();
    });
    FirstChild(HostContent(Parts().hostPanel).Require("GameVariant/GameVariantChange"))
        .Require<UiButton>()
        .OnClick()
        .AddListener([this] {
            if (auto* match = GetScene().Find<Multiplayer>()) match->ChangeGameVariant();
        });
    UiObject& host = FirstChild(Parts().hostPanel);
    OnClick(host, "Buttons/NegativeButton", [this] { CancelHost(); });
    OnClick(host, "Buttons/PositiveButton", [this] { HostStartGame(); });
    OnClick(FirstChild(Parts().clientPanel), "Buttons/NegativeButton", [this] { CancelClient(); });
    UiObject& discoverable = FirstChild(mDiscoverablePanel);
    // Refusing to become visible gives up hosting as a whole, so it shares the handler of the host
    // panel's negative button.
    OnClick(discoverable, "Buttons/NegativeButton", [this] { CancelHost(); });
    OnClick(discoverable, "Buttons/PositiveButton", [this] { RequestDiscoverable(); });
}

Bluetooth* BluetoothUI::Bridge() const { return GetScene().Find<Bluetooth>(); }

// --- opening

void BluetoothUI::Show() {
    PrepareShow(SCRIPT, Technology::Bluetooth);
    // The sub-panels close before the bridge is consulted, so the early returns below leave none
    // of them open from a former visit.
    Parts().scanPanel.SetActive(false);
    Parts().hostPanel.SetActive(false);
    Parts().clientPanel.SetActive(false);
    mDiscoverablePanel.SetActive(false);
    InitHostPanel();
    InitClientPanel();
    Bluetooth* bluetooth = Bridge();
    // Initialising comes before isAvailable is asked, so the answer reflects the initialised
    // bridge.
    if (bluetooth && !bluetooth->isInitialized()) bluetooth->Initialize();
    // A missing bridge counts as unavailable. The player gets a toast and the navigator is not
    // asked to show this panel.
    if (!bluetooth || !bluetooth->isAvailable()) {
        ShowToast("Bluetooth not available", Toast::DURATION_SHORT, true);
        return;
    }
    // The lobby opens once the bridge hears that Bluetooth came on.
    if (!bluetooth->isEnabled()) return bluetooth->RequestEnable();
    if (auto* navigator = GetScene().Find<PanelNavigator>()) navigator->ShowPanel(panel);
}

void BluetoothUI::Show(bool deferred) {
    // The whole opening is deferred, so the bridge's state is read when it runs and not when it
    // was requested.
    if (!deferred) return Show();
    Defer([this] { Show(); });
}

void BluetoothUI::InitHostPanel() {
    SetHostPanelSize();
    InitHostList();
}

void BluetoothUI::SetHostPanelSize() {
    mHostScrollView.Require<UiLayoutElement>().minHeight = HostListMinHeight();
}

// Any orientation other than portrait gets the landscape height, 575 instead of 750.
float BluetoothUI::HostListMinHeight() const {
    return ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait ? HOST_LIST_HEIGHT_PORTRAIT
                                                                               : HOST_LIST_HEIGHT_LANDSCAPE;
}

void BluetoothUI::InitScanPanel() {
    // The paired list starts at zero with no rows; AddPairedDevice fills it again as devices are
    // reported.
    mPairedDevices.Require<UiText>().SetText(ListTitle(PAIRED_DEVICES_TITLE, 0));
    RemoveRows(mPairedDevices);
    InitFoundList();
    LocalLobby::SetDiscoveryTitle(BLUETOOTH_DEVICES);
}

// --- hosting

void BluetoothUI::StartHost() {
    Bluetooth* bluetooth = Bridge();
    // Without a bridge, or while others cannot connect to this device, hosting stops at the
    // dialog: the host panel stays closed and the bridge is not told to host.
    if (!bluetooth || !bluetooth->isConnectable()) {
        mDiscoverablePanel.SetActive(true);
        return;
    }
    // The panel and its list are reset before the bridge starts hosting, so a newcomer's row is
    // not wiped by the reset.
    ShowHostPanel();
    mDiscoverableInfo.SetActive(!bluetooth->isDiscoverable());
    bluetooth->StartHost();
}

void BluetoothUI::ShowHostPanel() {
    InitHostPanel();
    Parts().hostPanel.SetActive(true);
}

void BluetoothUI::ShowHostDiscoverableInfo() { SetPanelActive(mDiscoverableInfo, true, true); }

void BluetoothUI::HideHostDiscoverableInfo() { SetPanelActive(mDiscoverableInfo, false, true); }

void BluetoothUI::ShowDiscoverablePanel(bool deferred) { SetPanelActive(mDiscoverablePanel, true, deferred); }

void BluetoothUI::RequestDiscoverable() {
    // The request can also come from the button in the host panel, when this dialog is not open.
    if (isDiscoverablePanelActive()) mDiscoverablePanel.SetActive(false);
    if (Bluetooth* bluetooth = Bridge()) bluetooth->RequestDiscoverable();
}

// The button hides a frame after a newcomer connects; a press in between is too early.
void BluetoothUI::HostStartGame() {
    if (!HostCanStart()) return;
    Parts().hostPanel.SetActive(false);
    // Newcomers are shut out before the match starts, so the group cannot grow while it is
    // starting.
    if (Bluetooth* bluetooth = Bridge()) bluetooth->StopAcceptingNewConnetionsOnHost();
    if (auto* match = GetScene().Find<Multiplayer>()) match->StartMatch();
}

// Serves both the host panel and the visibility dialog, hence closes both whichever was open.
void BluetoothUI::CancelHost() {
    Parts().hostPanel.SetActive(false);
    mDiscoverablePanel.SetActive(false);
    Multiplayer* match = GetScene().Find<Multiplayer>();
    // The goodbye must go out before the bridge cancels hosting, while there are still connections
    // to carry it. With no participants there is nobody to tell.
    if (match && match->ConnectedParticipantsCount() > 0) SendGoodbye();
    if (Bluetooth* bluetooth = Bridge()) bluetooth->CancelHost();
    if (match) match->Clear();
}

// --- joining

void BluetoothUI::ShowDiscoveryPanel() {
    Bluetooth* bluetooth = Bridge();
    // The search starts at once; the answer to the request is not awaited.
    if (bluetooth && bluetooth->DoNeedLocationPermission()) bluetooth->RequestLocationPermission();
    // ShowScanPanel empties the paired list, so the query has to follow it, or rows reported at
    // once would be lost.
    ShowScanPanel();
    if (bluetooth) bluetooth->QueryPairedDevices();
}

void BluetoothUI::ShowScanPanel() {
    // Opening includes a first scan, so the search runs without a press on the scan button.
    InitScanPanel();
    Parts().scanPanel.SetActive(true);
    Scan();
}

void BluetoothUI::Scan() {
    // Each scan begins with an empty found list and leaves the paired list alone. The button stays
    // disabled until EnableScanButton is called.
    InitFoundList();
    if (Bluetooth* bluetooth = Bridge()) bluetooth->DiscoverDevices();
    DisableScanButton();
}

void BluetoothUI::AddPairedDevice(const std::string& name, int index) {
    // Name and index are copied into the lambda, since the caller's string may be gone when it
    // runs.
    Defer([this, name, index] {
        AddDeviceButton(mPairedDevices, name, index);
        const Bluetooth* bluetooth = Bridge();
        // The number in the title is the bridge's total at this moment, not a count of the rows
        // added so far.
        mPairedDevices.Require<UiText>().SetText(
            ListTitle(PAIRED_DEVICES_TITLE, bluetooth ? bluetooth->pairedDevicesCount() : 0));
    });
}

int BluetoothUI::FoundDevicesCount() const {
    const Bluetooth* bluetooth = Bridge();
    return bluetooth ? bluetooth->foundDevicesCount() : 0;
}

// The two lists are numbered separately, so index 0 can mean a different device in each. The list
// is recognised by its address in memory, and one that is not the paired list is treated as the
// found list.
std::optional<std::string> BluetoothUI::DeviceAddress(const UiObject& list, int index) {
    Bluetooth* bluetooth = Bridge();
    if (!bluetooth) return std::nullopt;
    return &list == &mPairedDevices ? bluetooth->GetPairedDeviceAddress(index)
                                    : bluetooth->GetFoundDeviceAddress(index);
}

void BluetoothUI::ConnectToDevice(const std::string& address) {
    if (Bluetooth* bluetooth = Bridge()) bluetooth->StartClient(address);
}

void BluetoothUI::CancelScan() {
    // A cancel that arrives after the panel has closed does nothing, so it does not reach the
    // bridge's discovery.
    if (!isScanPanelActive()) return;
    Parts().scanPanel.SetActive(false);
    if (Bluetooth* bluetooth = Bridge()) bluetooth->CancelDiscovery();
}

void BluetoothUI::CancelClient() {
    Parts().clientPanel.SetActive(false);
    // As in CancelHost, the goodbye precedes the bridge's cancel, and the match is cleared last.
    SendGoodbye();
    if (Bluetooth* bluetooth = Bridge()) bluetooth->CancelClient();
    if (auto* match = GetScene().Find<Multiplayer>()) match->Clear();
}

void BluetoothUI::HideClientPanel(bool deferred) { SetPanelActive(Parts().clientPanel, false, deferred); }

void BluetoothUI::ClearTransport() {
    if (Bluetooth* bluetooth = Bridge()) bluetooth->ClearAll();
}

}  // namespace gsd
