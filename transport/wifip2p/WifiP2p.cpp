/*
 * Carries a Wi-Fi Direct session from radio to match. Initialize creates the plugin and gives it a
 * PluginCallback, whose calls cross the frame queue into the private On... handlers; until then
 * the plugin calls do nothing and the sends report an error. Once a group forms, its owner goes
 * through StartHost and then OnPeerConnected for its clients, while another device goes through
 * StartClient and then OnConnectedToHost. The waiting, restart and group flags link the two
 * directions: an outgoing call sets or clears one, and a later callback reads it to tell an
 * expected report from an unexpected one.
 */
#include "transport/wifip2p/WifiP2p.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/GameController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "shell/Error.h"
#include "shell/ShellScreens.h"
#include "shell/Prefs.h"
#include "shell/Toast.h"
#include "transport/PluginCallbackHandOff.h"
#include "transport/wifip2p/WifiP2pLobby.h"

namespace gsd {

namespace {

constexpr const char* SCRIPT = "WifiP2p";
constexpr const char* WIFI_ENABLING = "Wi-Fi is enabling...";

using Technology = MultiplayerMatch::Technology;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

// Plugin errors that only say a connection ended or could not be made; the match's own handling
// of a lost peer covers them.
constexpr std::array<std::string_view, 6> CONNECTION_ENDED_ERRORS = {
    "closed", "ECONNREFUSED", "ETIMEDOUT", "Broken pipe", "timed out", "failed to connect"};

// Looks for the fragments anywhere in the message, with case counting: "connect timed out" matches
// through "timed out", while "Timed Out" does not.
bool IsConnectionEndedError(const std::string& message) {
    return std::any_of(CONNECTION_ENDED_ERRORS.begin(), CONNECTION_ENDED_ERRORS.end(),
                       [&](std::string_view part) { return message.find(part) != std::string::npos; });
}

// The default covers both FAILURE_REASON_ERROR and codes not listed here, so the toast in
// OnFailure has a text for each reason.
const char* FailureText(int reason) {
    switch (reason) {
        case WifiP2p::FAILURE_REASON_BUSY: return "Wi-Fi Direct is busy";
        case WifiP2p::FAILURE_REASON_P2P_UNSUPPORTED: return "Wi-Fi Direct not supported";
        default: return "Wi-Fi Direct internal error";
    }
}

}  // namespace

// The plugin's callback interface. It runs on the plugin's threads and only hands each call, in
// arrival order, to the frame queue of the scene that made it; the bridge handles it there.
class WifiP2p::PluginCallback final : public WifiP2pPlugin::Callback {
public:
    // The target is held weakly, so a callback object the plugin still owns cannot keep it alive
    // after ReleasePlugin drops it.
    PluginCallback(MainThreadQueue& queue, std::weak_ptr<WifiP2p*> target) : mHand(queue, std::move(target)) {}

    // This form says nothing about Wi-Fi Direct support. It passes nullopt rather than false, so
    // OnInitialized leaves mP2pSupported as it was.
    void onInitialized(int wifiState) override {
        mHand([wifiState](WifiP2p& bridge) { bridge.OnInitialized(wifiState, std::nullopt); });
    }
    void onInitialized(int wifiState, bool p2pSupported) override {
        mHand([wifiState, p2pSupported](WifiP2p& bridge) { bridge.OnInitialized(wifiState, p2pSupported); });
    }
    void onWifiStateChanged(int state, int /*previousState*/) override {
        mHand([state](WifiP2p& bridge) { bridge.OnWifiStateChanged(state); });
    }
    void onStateChanged(int state) override {
        mHand([state](WifiP2p& bridge) { bridge.OnStateChanged(state); });
    }
    // Nothing is handed on: the bridge follows the connection through the group, peer and host
    // callbacks instead.
    void onConnectionChanged(bool /*isAvailable*/, bool /*isConnected*/) override {}
    void onPeersChanged() override {
        mHand([](WifiP2p& bridge) { bridge.OnPeersChanged(); });
    }
    void onThisDeviceChanged(int /*status*/, const std::string& name, const std::string& address,
                             bool /*isGroupOwner*/) override {
        // Strings are captured by copy here and in the callbacks below, because the lambda runs
        // later on the frame thread, when the plugin's references may no longer be valid.
        mHand([name, address](WifiP2p& bridge) { bridge.OnThisDeviceChanged(name, address); });
    }
    void onDiscoveryChanged(int discoveryState) override {
        mHand([discoveryState](WifiP2p& bridge) { bridge.OnDiscoveryChanged(discoveryState); });
    }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        mHand([address, name](WifiP2p& bridge) { bridge.OnDeviceFound(address, name); });
    }
    void onGroupFormed(bool isGroupOwner, const std::string& hostAddress) override {
        mHand([isGroupOwner, hostAddress](WifiP2p& bridge) { bridge.OnGroupFormed(isGroupOwner, hostAddress); });
    }
    void onPeerConnected(const std::string& address) override {
        mHand([address](WifiP2p& bridge) { bridge.OnPeerConnected(address); });
    }
    void onPeerDisconnected(const std::string& address) override {
        mHand([address](WifiP2p& bridge) { bridge.OnPeerDisconnected(address); });
    }
    void onConnectedToHost(const std::string& hostAddress, const std::string& localAddress) override {
        mHand([hostAddress, localAddress](WifiP2p& bridge) { bridge.OnConnectedToHost(hostAddress, localAddress); });
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        mHand([address, message](WifiP2p& bridge) { bridge.OnMessageReceived(address, message); });
    }
    void onConnectFailed(const std::string& /*address*/) override {
        mHand([](WifiP2p& bridge) { bridge.OnConnectFailed(); });
    }
    void onFailure(const std::string& action, int reason) override {
        mHand([action, reason](WifiP2p& bridge) { bridge.OnFailure(action, reason); });
    }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        mHand([script, method, message](WifiP2p& bridge) { bridge.OnError(script, method, message); });
    }

private:
    const PluginCallbackHandOff<WifiP2p> mHand;
};

WifiP2p::WifiP2p(PluginRegistry& registry) : mRegistry(registry) {}

// The plugin goes first, so no callback can run while the registrations are being taken down. The
// three removals mirror the three registrations in Awake and must be kept in step with them.
WifiP2p::~WifiP2p() {
    ReleasePlugin();
    Scene& scene = GetScene();
    scene.UnregisterInstance(this);
    scene.UnregisterInstance<MessageTransportFor<Technology::Wifi>>(this);
    scene.UnregisterInstance<MatchTransportFor<Technology::Wifi>>(this);
}

void WifiP2p::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MessageTransportFor<Technology::Wifi>>(this);
    scene.RegisterInstance<MatchTransportFor<Technology::Wifi>>(this);
}

// Looked up afresh at each call instead of cached, so a lobby that has left the scene is not kept
// here. The cast gives null for an empty slot and for a lobby of another type, which is why
// callers test the result.
WifiP2pLobby* WifiP2p::Lobby() const {
    return dynamic_cast<WifiP2pLobby*>(FindMatchLobby(GetScene(), Technology::Wifi));
}

Multiplayer* WifiP2p::Match() const { return GetScene().Find<Multiplayer>(); }

// Counts as 0 while there is no list yet. The signed result lets callers compare it with an int
// index without a conversion.
int WifiP2p::foundDevicesCount() const { return mFoundDevices ? static_cast<int>(mFoundDevices->size()) : 0; }

// --- calls into the plugin

void WifiP2p::Initialize() {
    ReleasePlugin();  // a second Initialize starts afresh instead of leaving a radio behind
    // Set before the plugin exists and taken back below if creation fails, so isInitialized() ends
    // up false on that path.
    mInitialized = true;
    // Replaces an earlier list with an empty one, so places handed out in a former run no longer
    // lead to an address.
    mFoundDevices.emplace();
    mWifiState = WIFI_STATE_DISABLED;
    mP2pSupported = false;
    mDiscoveryState = WIFI_P2P_DISCOVERY_STOPPED;
    mGroupFormed = false;
    mWifiProblemsCount = 0;
    mWaitForWifiRestart = false;  // a restart of a released plugin is over
    PluginCreation<WifiP2pPlugin> created = mRegistry.Create<WifiP2pPlugin>(WifiP2pPlugin::CLASS_NAME);
    // On failure mWifi stays empty: later plugin calls are skipped, and a send ends in
    // OnPluginMissing.
    if (!created.plugin) {
        mInitialized = false;
        Error(SCRIPT, "Initialize", "wifi-is-null;\r\n" + created.error);
        return;
    }
    mWifi = std::move(created.plugin);
    // Must be made before the PluginCallback below, which takes its weak reference from it.
    mCallbackTarget = std::make_shared<WifiP2p*>(this);
    // The desktop has no Android activity to hand over.
    mWifi->initialize(nullptr, std::make_shared<PluginCallback>(GetScene().Queue(), mCallbackTarget));
}

// The flag goes up before the plugin is called. While it is up, OnWifiStateChanged does not take a
// DISABLED report for Wi-Fi being lost, and ENABLED hides the info panel.
void WifiP2p::EnableWifi() {
    mWaitingForEnable = true;
    if (mWifi) mWifi->enableWifi();
}

// The list is emptied because the lobby addresses devices by their place in it; a new search
// numbers them from 0 again.
void WifiP2p::DiscoverDevices() {
    mWaitingForDiscovery = true;
    if (mFoundDevices) mFoundDevices->clear();
    if (mWifi) mWifi->discoverPeers();
}

// With the flag already down, the report that discovery stopped is recorded by OnDiscoveryChanged
// but changes neither the title nor the scan button.
void WifiP2p::CancelDiscovery() {
    mWaitingForDiscovery = false;
    if (mWifi) mWifi->stopDiscovery();
}

void WifiP2p::Connect(const std::string& address) {
    if (mWifi) mWifi->connect(address);
}

void WifiP2p::CreateGroup() {
    if (mWifi) mWifi->createGroup();
}

// Technology and role are set before StartMatchSetup, so the setup already runs as a Wi-Fi host.
// The plugin starts hosting even when the scene has no match.
void WifiP2p::StartHost() {
    if (auto* game = GetScene().Find<GameController>()) game->gameType = GameController::GameType::Multiplayer;
    Multiplayer* match = Match();
    if (match) {
        match->technology = Technology::Wifi;
        match->communicationRole = Role::Server;
    }
    if (mWifi) mWifi->startHost(PORT);
    if (!match) return;
    match->StartMatchSetup();
    // Only the hosting path applies the stored variant; OnConnectedToHost does not choose one for
    // a client.
    match->OnChangeGameVariant(Prefs::Load(PREF_LAST_GAME_VARIANT, DEFAULT_GAME_VARIANT));
}

void WifiP2p::StopAcceptingNewConnetionsOnHost() {
    if (mWifi) mWifi->stopAcceptingNewConnectionsOnHost();
}

void WifiP2p::HostCloseConnection(const std::string& address) {
    if (mWifi) mWifi->hostCloseConnection(address);
}

// Only the role is settled here. Technology, match setup and the hello wait for OnConnectedToHost,
// since the connection may still fail.
void WifiP2p::StartClient(const std::string& address) {
    if (Multiplayer* match = Match()) match->communicationRole = Role::Client;
    if (mWifi) mWifi->startClient(address, PORT);
}

// Clearing the flag lets the next onGroupFormed be acted on, and lets OnThisDeviceChanged update
// the name and address again.
void WifiP2p::Disconnect() {
    mGroupFormed = false;
    if (mWifi) mWifi->disconnect();
}

void WifiP2p::CancelConnect() {
    if (mWifi) mWifi->cancelConnect();
}

// Unlike the other plugin calls, a send is not skipped silently without a plugin, because the
// match would go on waiting for a message that never left.
void WifiP2p::SendMessageToAll(const std::string& message) {
    if (!mWifi) return OnPluginMissing("SendMessageToAll");
    mWifi->sendMessageToAll(message);
}

void WifiP2p::SendMessage(const std::string& address, const std::string& message) {
    if (!mWifi) return OnPluginMissing("SendMessage");
    mWifi->sendMessage({address}, message);
}

void WifiP2p::SendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    if (!mWifi) return OnPluginMissing("SendMessage");
    mWifi->sendMessage(addresses, message);
}

// ClearAll drops the flags first, then the player is taken to the main menu and the match is
// cleared. The menu and the match are each optional in the scene.
void WifiP2p::OnPluginMissing(const char* method) {
    Error(SCRIPT, method, "wifi-is-null");
    ClearAll();
    if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
    if (Multiplayer* match = Match()) match->Clear();
}

// A restart is expected to report DISABLED, ENABLING, ENABLED. The first DISABLED is ignored,
// ENABLING sets mWifiRestartSwitchingOn, and ENABLED ends the wait. A DISABLED after ENABLING
// therefore means Wi-Fi did not stay on. The problem count starts again from 0, so the panel can
// be offered once more.
void WifiP2p::RestartWifi() {
    mWaitForWifiRestart = true;
    mWifiRestartSwitchingOn = false;
    mWifiProblemsCount = 0;
    mGroupFormed = false;
    if (mWifi) mWifi->restartWifi();
}

void WifiP2p::OnPauseStatusChanged(bool pauseStatus) {
    if (!mInitialized || !mWifi) return;
    if (pauseStatus)
        mWifi->onPause();
    else
        mWifi->onResume();
}

// The found devices, this device's name and address, and the last Wi-Fi state stay readable
// afterwards; Initialize resets the list and the state.
void WifiP2p::ClearAll() {
    mInitialized = false;
    mWaitingForEnable = false;
    mWaitingForDiscovery = false;
    mGroupFormed = false;
    ReleasePlugin();
}

// Does nothing without a plugin, so Initialize, ClearAll and the destructor can call it in
// whatever state they find. The plugin is silenced before it is destroyed, and dropping the target
// last cuts off calls still queued.
void WifiP2p::ReleasePlugin() {
    if (mWifi) mWifi->clear();  // no callback of it runs once this returns
    mWifi.reset();
    mCallbackTarget.reset();
}

void WifiP2p::OnApplicationQuitHandling() {
    if (mInitialized) ClearAll();
}

// Takes the index that OnDeviceFound gave the lobby. With two devices, 0 and 1 give an address, 2
// is reported as "count-lesser-than-index", and -1 passes that test and is reported as
// "index-null".
std::optional<std::string> WifiP2p::GetFoundDeviceAddress(int index) {
    if (!mFoundDevices) {
        Error(SCRIPT, "GetFoundDeviceAddress", "found-devices-null");
        return std::nullopt;
    }
    const int count = foundDevicesCount();
    if (index >= count) {
        Error(SCRIPT, "GetFoundDeviceAddress",
              "count-lesser-than-index;\r\nfoundDevicesCount-" + std::to_string(count) + ";index-" +
                  std::to_string(index));
        return std::nullopt;
    }
    if (index < 0) {
        Error(SCRIPT, "GetFoundDeviceAddress", "index-null");
        return std::nullopt;
    }
    return (*mFoundDevices)[static_cast<std::size_t>(index)].address;
}

// Reached both from the plugin and from the delivery layer through OnPeerLeft, so the same peer
// may be reported twice. The host closes the connection in either case; the rest is skipped for an
// address the match does not know.
void WifiP2p::OnPeerDisconnected(const std::string& address) {
    Multiplayer* match = Match();
    if (!match) return;
    if (match->communicationRole == Role::Server) HostCloseConnection(address);
    const MultiplayerParticipant* participant = match->GetParticipant(address);
    if (!participant) return;
    // Copied before the next call, which may remove the participant the pointer refers to.
    const std::string name = participant->name;
    match->OnParticipantDisconnected(address);
    // The lobby is touched only during setup. There the host drops one row and keeps waiting,
    // while a client that lost its peer has its whole panel closed.
    if (match->state != State::MatchSetup) return;
    WifiP2pLobby* lobby = Lobby();
    if (!lobby) return;
    if (match->communicationRole == Role::Server)
        lobby->HostRemoveConnectedDevice(name);
    else
        lobby->HideClientPanel(true);
}

// --- MessageTransport: the delivery layer's sends

void WifiP2p::SendToAll(const std::string& text, bool /*reliable*/) { SendMessageToAll(text); }

// The reliable flag makes no difference on this transport: both values go through the same plugin
// send.
void WifiP2p::SendTo(const std::string& participantId, const std::string& text, bool /*reliable*/) {
    SendMessage(participantId, text);
}

void WifiP2p::SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool /*reliable*/) {
    SendMessage(participantIds, text);
}

// --- the plugin's callbacks

void WifiP2p::OnInitialized(int wifiState, std::optional<bool> p2pSupported) {
    mWifiState = wifiState;
    if (p2pSupported) mP2pSupported = *p2pSupported;
    if (wifiState == WIFI_STATE_ENABLED) return;
    // Any state but ENABLED leads here, ENABLING included. EnableWifi raises mWaitingForEnable,
    // and through it the later ENABLED report hides the panel shown next.
    EnableWifi();
    if (WifiP2pLobby* lobby = Lobby()) lobby->ShowInfoPanel(WIFI_ENABLING);
}

void WifiP2p::OnWifiStateChanged(int state) {
    mWifiState = state;
    WifiP2pLobby* lobby = Lobby();
    switch (state) {
        case WIFI_STATE_DISABLING:
            // Wi-Fi going down cancels the wait for it to come up, so the DISABLED that follows
            // counts as a real loss unless a restart is under way.
            mWaitingForEnable = false;
            break;
        case WIFI_STATE_DISABLED: {
            // Off again after the restart switched it on: no network came, so Wi-Fi is simply off.
            if (mWaitForWifiRestart && mWifiRestartSwitchingOn) mWaitForWifiRestart = false;
            // Off is expected during the first half of a restart, and before a requested enable
            // has taken effect.
            if (mWaitForWifiRestart || mWaitingForEnable) break;
            Multiplayer* match = Match();
            const bool playing = match && match->state == State::Connected;
            // A loss matters only to a connected match or an open lobby panel; elsewhere the
            // player is not sent to the menu.
            if (!playing && !(lobby && lobby->IsPanelShown())) break;
            // Leaving comes before ClearAll, which releases the plugin: after that neither a send
            // nor Disconnect could reach the peers.
            if (playing) match->LeaveMatch();
            ClearAll();
            StartRoutine(ShowMainMenuRoutine("Wi-Fi disabled"));
            break;
        }
        case WIFI_STATE_ENABLING:
            if (!mWaitForWifiRestart) break;
            mWifiRestartSwitchingOn = true;
            if (lobby) lobby->ShowInfoPanel(WIFI_ENABLING);
            break;
        case WIFI_STATE_ENABLED:
            // Both waits may be pending at once, for instance when a restart is asked for while an
            // enable is outstanding, so each is settled on its own.
            if (mWaitForWifiRestart) {
                mWaitForWifiRestart = false;
                if (lobby) lobby->HideInfoPanel();
            }
            if (mWaitingForEnable) {
                if (lobby) lobby->HideInfoPanel();
                mWaitingForEnable = false;
            }
            break;
        default:
            break;
    }
}

// The main menu one frame later, with the reason as a long notice.
Routine WifiP2p::ShowMainMenuRoutine(std::string toast) {
    // The text is a by-value parameter because the coroutine resumes after the caller's string may
    // be gone.
    co_await NextFrame{};
    if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
    ShowToast(std::move(toast), Toast::DURATION_LONG);
}

// Support can only be withdrawn here; OnInitialized is the one place that can set mP2pSupported to
// true.
void WifiP2p::OnStateChanged(int state) {
    if (state == WIFI_P2P_STATE_ENABLED) return;
    if (state == WIFI_P2P_STATE_DISABLED) {
        mP2pSupported = false;
        return;
    }
    Error(SCRIPT, "onStateChanged", "unknown-state");
}

// The callback does not say which peer changed, so a ping check is started to find out who still
// answers. It is skipped with no connected participants or while the host's connection info panel
// is active.
void WifiP2p::OnPeersChanged() {
    const Multiplayer* match = Match();
    if (!match || match->ConnectedParticipantsCount() <= 0 || match->isHostConnectionInfoPanelActive()) return;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>()) communication->StartPingConnectionCheck();
}

void WifiP2p::OnThisDeviceChanged(const std::string& name, const std::string& address) {
    if (mGroupFormed) return;  // by then the address is the one the group gave
    mMyName = name;
    mMyAddress = address;
}

void WifiP2p::OnDiscoveryChanged(int discoveryState) {
    mDiscoveryState = discoveryState;
    WifiP2pLobby* lobby = Lobby();
    if (discoveryState == WIFI_P2P_DISCOVERY_STARTED && mWaitingForDiscovery) {
        if (lobby) lobby->SetDiscoveryTitle("Searching...");
        return;
    }
    // While a search is awaited, any report other than STARTED counts as its end. Without one,
    // only mDiscoveryState changes, as after CancelDiscovery.
    if (!mWaitingForDiscovery) return;
    mWaitingForDiscovery = false;
    if (!lobby) return;
    lobby->SetDiscoveryTitle(foundDevicesCount() == 0 ? "No device found" : "Search finished");
    lobby->EnableScanButton();
}

void WifiP2p::OnDeviceFound(const std::string& address, const std::string& name) {
    if (!mFoundDevices) mFoundDevices.emplace();
    // The address alone identifies a device: a repeated report is dropped even if its name has
    // changed, and two devices sharing a name are both kept.
    const bool known = std::any_of(mFoundDevices->begin(), mFoundDevices->end(),
                                   [&](const Device& device) { return device.address == address; });
    if (known) return;
    mFoundDevices->push_back({address, name});
    // The index is taken after the push: the first device gets 0, the third gets 3 - 1 = 2. It is
    // the value GetFoundDeviceAddress expects back.
    if (WifiP2pLobby* lobby = Lobby()) lobby->AddFoundDevice(name, foundDevicesCount() - 1);
}

void WifiP2p::OnGroupFormed(bool isGroupOwner, const std::string& hostAddress) {
    if (mGroupFormed) return;  // a group is acted on once
    mGroupFormed = true;
    if (!isGroupOwner) {
        StartClient(hostAddress);
        return;
    }
    // For the owner, hostAddress is this device's own address. It is stored before StartHost
    // because MyId returns it, and match setup may ask for it.
    mMyAddress = hostAddress;
    StartHost();
    if (WifiP2pLobby* lobby = Lobby()) lobby->HostSetWaitingForPlayers();
}

// Only a host adds its peers here; a client adds its host in OnConnectedToHost.
void WifiP2p::OnPeerConnected(const std::string& address) {
    Multiplayer* match = Match();
    if (!match || match->communicationRole != Role::Server) return;
    // The address stands as the name until the client's hello brings its own.
    match->OnParticipantConnected(address, address);
    if (WifiP2pLobby* lobby = Lobby()) lobby->HostAddConnectedDevice(address);
}

void WifiP2p::OnConnectedToHost(const std::string& hostAddress, const std::string& localAddress) {
    mMyAddress = localAddress;
    // Ends the search and lowers its flag, so a late stop report cannot alter the scan panel that
    // is about to be hidden.
    CancelDiscovery();
    if (auto* game = GetScene().Find<GameController>()) game->gameType = GameController::GameType::Multiplayer;
    Multiplayer* match = Match();
    if (!match) return;
    match->technology = Technology::Wifi;
    match->communicationRole = Role::Client;
    // If setup is refused, no participant is added, no hello is sent and the lobby stays as it is.
    if (!match->StartMatchSetup()) return;
    // The host is entered as a participant before the hello is sent to it, with its address
    // standing in for a name.
    match->OnParticipantConnected(hostAddress, hostAddress);
    match->SendHelloMessage(hostAddress);
    WifiP2pLobby* lobby = Lobby();
    if (!lobby) return;
    lobby->HideScanPanel(true);
    lobby->ShowClientPanel();
    lobby->ClientAddConnectedDevice("You");
    lobby->ClientAddConnectedDevice(hostAddress);
}

void WifiP2p::OnMessageReceived(const std::string& address, const std::string& message) {
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->OnMessageReceived(address, message);
}

void WifiP2p::OnConnectFailed() {
    if (WifiP2pLobby* lobby = Lobby()) lobby->OnDeviceConnectFailed();
}

void WifiP2p::OnFailure(const std::string& action, int reason) {
    WifiP2pLobby* lobby = Lobby();
    if (action == WifiP2pPlugin::ACTION_DISCOVER_PEERS) {
        if (lobby) lobby->HideScanPanel(true);
    } else if (action == WifiP2pPlugin::ACTION_CONNECT) {
        if (lobby) lobby->OnDeviceConnectFailed();
    } else if (action == WifiP2pPlugin::ACTION_CREATE_GROUP) {
        // No group came about, so the flag is lowered for the next onGroupFormed to be acted on.
        mGroupFormed = false;
        if (lobby) lobby->HideHostPanel(true);
    }
    // Runs for actions not named above as well: each failure shows a toast and counts towards the
    // problem panel.
    ShowToast(FailureText(reason), Toast::DURATION_SHORT, false);
    CountProblem();
}

void WifiP2p::OnError(const std::string& script, const std::string& method, const std::string& message) {
    // Tested first, so an ordinary connection end is neither reported nor counted, nor does it
    // make the match leave.
    if (IsConnectionEndedError(message)) return;
    Multiplayer* match = Match();
    // In StandBy, or with no match, there is nothing to leave, so the same message falls through
    // to be reported and counted.
    if (message == "thread-is-null" && match && match->state != State::StandBy) {
        ShowToast("Connection was closed", Toast::DURATION_LONG, false);
        match->LeaveMatch();
        return;
    }
    Error(script, method, message);
    // A peer's bad input closed that peer's link only; restarting Wi-Fi would not mend it.
    if (script != WifiP2pPlugin::PEER_FAULT_SCRIPT) CountProblem();
}

void WifiP2p::CountProblem() {
    // Comparing for equality shows the panel once: problems 1 and 2 pass, 3 shows it, and 4
    // onwards pass until Initialize or RestartWifi sets the count back to 0.
    if (++mWifiProblemsCount != PROBLEMS_FOR_PROBLEM_PANEL) return;
    if (WifiP2pLobby* lobby = Lobby()) lobby->ShowProblemPanel();
}

}  // namespace gsd
