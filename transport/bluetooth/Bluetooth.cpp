/*
 * Bridges one scene's match to a Bluetooth plugin, with requests going down and events coming back
 * up. Initialize creates the plugin and reads the adapter's state. After that the lobby's and the
 * match's calls pass straight to the plugin, and its answers arrive later as On... handlers run
 * from the scene's frame queue. Request methods set a waiting flag that the matching handler
 * checks, so adapter changes the game did not ask for leave most screens alone. Peers are known by
 * their Bluetooth address throughout, which doubles as the participant id in the match.
 * ReleasePlugin ends a session, and Initialize has to run again before anything can be sent.
 */
#include "transport/bluetooth/Bluetooth.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/GameController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "shell/Error.h"
#include "shell/Prefs.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"
#include "transport/PluginCallbackHandOff.h"
#include "transport/bluetooth/BluetoothLobby.h"

namespace gsd {

namespace {

// Names this bridge as the source in the errors it reports itself; errors from the plugin carry
// the plugin's own script name instead.
constexpr const char* SCRIPT = "Bluetooth";

using Technology = MultiplayerMatch::Technology;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

// Plugin errors that only say a connection ended or could not be made; the match's own handling
// of a lost peer covers them.
constexpr std::array<std::string_view, 6> CONNECTION_ENDED_ERRORS = {
    "closed", "read failed", "Broken pipe", "timed out", "connection-null-or-not-alive", "failed to connect"};

// Plugin errors the player is shown in the plugin's own words.
constexpr std::array<std::string_view, 3> SHOWN_ERRORS = {
    "Unable to start Service Discovery", "Service discovery failed", "Software caused connection abort"};

// Substring match, case-sensitive, so a plugin error with extra detail around the known words
// still counts: "socket closed" matches "closed".
bool Contains(const std::string& message, std::string_view part) { return message.find(part) != std::string::npos; }

}  // namespace

// The plugin's callback interface. It runs on the plugin's threads and only hands each call, in
// arrival order, to the frame queue of the scene that made it; the bridge handles it there.
class Bluetooth::PluginCallback final : public BluetoothPlugin::Callback {
public:
    // Holds the target only weakly, so a plugin that keeps this callback does not keep the bridge
    // reachable.
    PluginCallback(MainThreadQueue& queue, std::weak_ptr<Bluetooth*> target) : mHand(queue, std::move(target)) {}

    // The previous state is dropped, since the bridge keeps its own copy in mState and acts on the
    // new value alone.
    void onStateChanged(int state, int /*previousState*/) override {
        mHand([state](Bluetooth& bridge) { bridge.OnStateChanged(state); });
    }
    void onScanModeChanged(int scanMode, int /*previousScanMode*/) override {
        mHand([scanMode](Bluetooth& bridge) { bridge.OnScanModeChanged(scanMode); });
    }
    // Left empty because joins and losses reach the match through onDeviceConnected,
    // onConnectedToHost and onDeviceDisconnected.
    void onConnectionStateChanged(int /*connectionState*/, int /*previousConnectionState*/) override {}
    void onDiscoveryStarted() override {
        mHand([](Bluetooth& bridge) { bridge.OnDiscoveryStarted(); });
    }
    void onDiscoveryFinished() override {
        mHand([](Bluetooth& bridge) { bridge.OnDiscoveryFinished(); });
    }
    // The strings are captured by value here and in the callbacks below: the handler runs in a
    // later frame, when the plugin's references may no longer be valid.
    void onDeviceFound(const std::string& address, const std::string& name) override {
        mHand([address, name](Bluetooth& bridge) { bridge.OnDeviceFound(address, name); });
    }
    void onQueryPairedDevice(const std::string& address, const std::string& name) override {
        mHand([address, name](Bluetooth& bridge) { bridge.OnQueryPairedDevice(address, name); });
    }
    void onDeviceConnected(const std::string& address, const std::string& name) override {
        mHand([address, name](Bluetooth& bridge) { bridge.OnDeviceConnected(address, name); });
    }
    void onDeviceDisconnected(const std::string& address) override {
        mHand([address](Bluetooth& bridge) { bridge.OnDeviceDisconnected(address); });
    }
    void onConnectedToHost(const std::string& address, const std::string& name) override {
        mHand([address, name](Bluetooth& bridge) { bridge.OnConnectedToHost(address, name); });
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        mHand([address, message](Bluetooth& bridge) { bridge.OnMessageReceived(address, message); });
    }
    void onConnectFailed(const std::string& /*address*/) override {
        mHand([](Bluetooth& bridge) { bridge.OnConnectFailed(); });
    }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        mHand([script, method, message](Bluetooth& bridge) { bridge.OnError(script, method, message); });
    }

private:
    const PluginCallbackHandOff<Bluetooth> mHand;
};

Bluetooth::Bluetooth(PluginRegistry& registry) : mRegistry(registry) {}

// The plugin goes first, so that no callback can arrive while the bridge is being taken apart. The
// three registrations removed here mirror those made in Awake; one left behind would point to a
// destroyed object.
Bluetooth::~Bluetooth() {
    ReleasePlugin();
    Scene& scene = GetScene();
    scene.UnregisterInstance(this);
    scene.UnregisterInstance<MessageTransportFor<Technology::Bluetooth>>(this);
    scene.UnregisterInstance<MatchTransportFor<Technology::Bluetooth>>(this);
}

void Bluetooth::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MessageTransportFor<Technology::Bluetooth>>(this);
    scene.RegisterInstance<MatchTransportFor<Technology::Bluetooth>>(this);
}

// Looked up at each use rather than stored. The result is null when there is no lobby or it is of
// another type, so callers have to check it.
BluetoothLobby* Bluetooth::Lobby() const {
    return dynamic_cast<BluetoothLobby*>(FindMatchLobby(GetScene(), Technology::Bluetooth));
}

Multiplayer* Bluetooth::Match() const { return GetScene().Find<Multiplayer>(); }

// Zero means either an empty list or no Initialize yet; DeviceAddress is where the two are told
// apart.
int Bluetooth::pairedDevicesCount() const { return mPairedDevices ? static_cast<int>(mPairedDevices->size()) : 0; }

int Bluetooth::foundDevicesCount() const { return mFoundDevices ? static_cast<int>(mFoundDevices->size()) : 0; }

// --- calls into the plugin

void Bluetooth::Initialize() {
    ReleasePlugin();  // a second Initialize starts afresh instead of leaving an adapter behind
    // Set before the plugin exists, so a device without Bluetooth also counts as initialized.
    // Whether it can be used is answered by isAvailable.
    mInitialized = true;
    mPairedDevices.emplace();
    mFoundDevices.emplace();
    mIsAvailable = false;
    PluginCreation<BluetoothPlugin> created = mRegistry.Create<BluetoothPlugin>(BluetoothPlugin::CLASS_NAME);
    if (!created.plugin) {
        // No plugin on this machine is a device without Bluetooth.
        Error(SCRIPT, "Initialize", "bluetooth-not-available;\r\n" + created.error);
        return;
    }
    mBluetooth = std::move(created.plugin);
    // Must exist before initialize below, because the callback takes a weak reference to it and
    // would otherwise drop every call.
    mCallbackTarget = std::make_shared<Bluetooth*>(this);
    // The desktop has no Android activity to hand over.
    mBluetooth->initialize(nullptr, std::make_shared<PluginCallback>(GetScene().Queue(), mCallbackTarget),
                           SERVICE_NAME, SERVICE_UUID);
    // On failure the plugin object is kept but the adapter is not queried, so state, scan mode,
    // address and name keep their earlier values.
    mIsAvailable = mBluetooth->isAvailable();
    if (!mIsAvailable) {
        Error(SCRIPT, "Initialize", "bluetooth-not-available");
        return;
    }
    mState = mBluetooth->getState();
    // A missing adapter is reported here and for the scan mode, but the remaining reads still run.
    if (mState == BluetoothPlugin::NO_ADAPTER) Error(SCRIPT, "Initialize", "getState-adapter-null");
    mScanMode = mBluetooth->getScanMode();
    if (mScanMode == BluetoothPlugin::NO_ADAPTER) Error(SCRIPT, "Initialize", "getScanMode-adapter-null");
    mIsDiscovering = mBluetooth->isDiscovering();
    mMyAddress = mBluetooth->getAddress();
    mMyName = mBluetooth->getName();
}

void Bluetooth::RequestEnable() {
    // Remembered so that OnStateChanged opens the lobby only when the game asked for the adapter
    // to be turned on, not when the user did it elsewhere.
    mWaitingForBTEnable = true;
    if (mBluetooth) mBluetooth->requestEnable();
}

void Bluetooth::RequestDiscoverable() {
    // Read by OnScanModeChanged, which starts hosting once the device has become discoverable.
    mWaitingForBTDiscoverable = true;
    if (mBluetooth) mBluetooth->requestDiscoverable(DISCOVERABLE_SECONDS);
}

void Bluetooth::QueryPairedDevices() {
    // The list has to be emptied first: AddDevice rejects known addresses, so on a repeated query
    // the old entries would never be announced to the lobby again.
    if (mPairedDevices) mPairedDevices->clear();
    if (mBluetooth) mBluetooth->queryPairedDevices();
}

void Bluetooth::DiscoverDevices() {
    // Marks the search as the game's own, so that OnDiscoveryFinished updates the lobby when it
    // ends.
    mWaitingForDiscovery = true;
    if (mFoundDevices) mFoundDevices->clear();
    if (mBluetooth) mBluetooth->discoverDevices();
}

void Bluetooth::CancelDiscovery() {
    if (mBluetooth) mBluetooth->cancelDiscovery();
}

void Bluetooth::StartHost() {
    if (auto* game = GetScene().Find<GameController>()) game->gameType = GameController::GameType::Multiplayer;
    Multiplayer* match = Match();
    // Technology and role are set before the plugin starts hosting and before setup begins, so
    // whatever setup does already sees a Bluetooth server.
    if (match) {
        match->technology = Technology::Bluetooth;
        match->communicationRole = Role::Server;
    }
    if (mBluetooth) mBluetooth->startHost();
    if (!match) return;
    match->StartMatchSetup();
    // A new host begins with the variant saved from an earlier game, or 11 when none is stored. It
    // comes after StartMatchSetup, so it applies to the setup just begun.
    match->OnChangeGameVariant(Prefs::Load(PREF_LAST_GAME_VARIANT, DEFAULT_GAME_VARIANT));
}

void Bluetooth::StopAcceptingNewConnetionsOnHost() {
    if (mBluetooth) mBluetooth->stopAcceptingNewConnectionsOnHost();
}

void Bluetooth::HostCloseConnection(const std::string& address) {
    if (mBluetooth) mBluetooth->hostCloseConnection(address);
}

void Bluetooth::CancelHost() {
    if (mBluetooth) mBluetooth->cancelHost();
}

void Bluetooth::StartClient(const std::string& address) {
    // Only the role is set here. The technology and the match setup wait for OnConnectedToHost, so
    // a failed attempt starts no setup.
    if (Multiplayer* match = Match()) match->communicationRole = Role::Client;
    if (mBluetooth) mBluetooth->startClient(address);
}

void Bluetooth::CancelClient() {
    if (mBluetooth) mBluetooth->cancelClient();
}

void Bluetooth::SendMessageToAll(const std::string& message) {
    // Unlike the requests above, which quietly do nothing without a plugin, a send that cannot go
    // out ends the match through OnPluginMissing.
    if (!mBluetooth) return OnPluginMissing("SendMessageToAll");
    mBluetooth->sendMessageToAll(message);
}

void Bluetooth::SendMessage(const std::string& address, const std::string& message) {
    if (!mBluetooth) return OnPluginMissing("SendMessage");
    // A single receiver is sent as a list of one address.
    mBluetooth->sendMessage({address}, message);
}

void Bluetooth::SendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    if (!mBluetooth) return OnPluginMissing("SendMessage");
    mBluetooth->sendMessage(addresses, message);
}

// Reports the failed send under the caller's method name, resets the bridge, brings back the main
// menu and clears the match. Menu and match are both optional.
void Bluetooth::OnPluginMissing(const char* method) {
    Error(SCRIPT, method, "bluetooth-is-null");
    ClearAll();
    if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
    if (Multiplayer* match = Match()) match->Clear();
}

bool Bluetooth::DoNeedLocationPermission() { return mBluetooth && mBluetooth->doNeedLocationPermission(); }

void Bluetooth::RequestLocationPermission() {
    if (mBluetooth) mBluetooth->requestLocationPermission();
}

// Ends the session but keeps the device lists, the device's own address and name and the last
// known adapter state, so MyId and the counts still answer afterwards. Sends after this end in
// OnPluginMissing until Initialize runs again.
void Bluetooth::ClearAll() {
    mWaitingForBTEnable = false;
    mWaitingForBTDiscoverable = false;
    mWaitingForDiscovery = false;
    mInitialized = false;
    ReleasePlugin();
}

// Can be called repeatedly or with no plugin. The plugin is silenced before it is destroyed, and
// dropping the target then makes calls already waiting in the frame queue find nothing.
void Bluetooth::ReleasePlugin() {
    if (mBluetooth) mBluetooth->clear();  // no callback of it runs once this returns
    mBluetooth.reset();
    mCallbackTarget.reset();
}

void Bluetooth::LeaveMatch() {
    const Multiplayer* match = Match();
    // Without a match, or with any role other than server, the device is treated as a client.
    if (match && match->communicationRole == Role::Server)
        CancelHost();
    else
        CancelClient();
}

std::optional<std::string> Bluetooth::GetPairedDeviceAddress(int index) {
    return DeviceAddress(mPairedDevices, index, "GetPairedDeviceAddress", "paired-devices-null", "pairedDevicesCount-");
}

std::optional<std::string> Bluetooth::GetFoundDeviceAddress(int index) {
    return DeviceAddress(mFoundDevices, index, "GetFoundDeviceAddress", "found-devices-null", "foundDevicesCount-");
}

// Shared lookup behind both address getters; the two name arguments only shape the error text.
// With two paired devices, index 1 gives the second address, while index 2 gives none and reports
// "pairedDevicesCount-2;index-2".
std::optional<std::string> Bluetooth::DeviceAddress(const std::optional<std::vector<Device>>& list, int index,
                                                    const char* method, const char* listName,
                                                    const char* countName) {
    if (!list) {
        Error(SCRIPT, method, listName);
        return std::nullopt;
    }
    const int count = static_cast<int>(list->size());
    if (index >= count) {
        Error(SCRIPT, method,
              std::string("count-lesser-than-index;\r\n") + countName + std::to_string(count) + ";index-" +
                  std::to_string(index));
        return std::nullopt;
    }
    // Checked after the upper bound, which a negative index always passes, even with an empty
    // list. The cast to an unsigned size below depends on this check.
    if (index < 0) {
        Error(SCRIPT, method, "index-null");
        return std::nullopt;
    }
    return (*list)[static_cast<std::size_t>(index)].address;
}

// Reached both from the plugin's callback and from OnPeerLeft, so the same loss may be reported
// twice. A peer the match no longer lists stops at the participant check.
void Bluetooth::OnDeviceDisconnected(const std::string& address) {
    Multiplayer* match = Match();
    if (!match) return;
    // Comes before the participant lookup, so the host also closes a connection whose peer never
    // became a participant.
    if (match->communicationRole == Role::Server) HostCloseConnection(address);
    const MultiplayerParticipant* participant = match->GetParticipant(address);
    if (!participant) return;
    // Copied because the match is about to remove the participant, while the lobby still needs the
    // name afterwards.
    const std::string name = participant->name;
    match->OnParticipantDisconnected(address);
    // The lobby lists peers only during setup, so a loss in any other state changes no screen
    // here.
    if (match->state != State::MatchSetup) return;
    BluetoothLobby* lobby = Lobby();
    if (!lobby) return;
    if (match->communicationRole == Role::Server)
        lobby->HostRemoveConnectedDevice(name);
    else
        lobby->HideClientPanel(true);
}

// --- MessageTransport: the delivery layer's sends

void Bluetooth::SendToAll(const std::string& text, bool /*reliable*/) { SendMessageToAll(text); }

// Participant ids are Bluetooth addresses in this transport, so they pass through unchanged. The
// reliable flag is ignored in all three sends.
void Bluetooth::SendTo(const std::string& participantId, const std::string& text, bool /*reliable*/) {
    SendMessage(participantId, text);
}

void Bluetooth::SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool /*reliable*/) {
    SendMessage(participantIds, text);
}

// --- the plugin's callbacks

void Bluetooth::OnStateChanged(int state) {
    mState = state;
    if (state == STATE_TURNING_OFF) {
        mWaitingForBTEnable = false;
        Multiplayer* match = Match();
        const bool playing = match && match->state == State::Connected;
        const BluetoothLobby* lobby = Lobby();
        // With no running match and no open Bluetooth panel, the shutdown does not concern the
        // player, and the plugin stays in place.
        if (!playing && !(lobby && lobby->IsPanelShown())) return;
        // Has to come before ClearAll, which releases the plugin: leaving afterwards could no
        // longer reach it.
        if (playing) match->LeaveMatch();
        ClearAll();
        StartRoutine(ShowMainMenuRoutine("Bluetooth disabled"));
    } else if (state == STATE_ON && mWaitingForBTEnable) {
        if (BluetoothLobby* lobby = Lobby()) lobby->Show(true);
        mWaitingForBTEnable = false;
    }
}

// The main menu one frame later, with the reason as a long notice.
Routine Bluetooth::ShowMainMenuRoutine(std::string toast) {
    co_await NextFrame{};
    if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
    // The text is the routine's own copy, taken by value, because the caller's temporary does not
    // last across the frame wait.
    ShowToast(std::move(toast), Toast::DURATION_LONG);
}

// Two cases matter. The device became discoverable at the game's request: an open host panel just
// loses its hint, otherwise hosting starts now. Or an open host panel lost discoverability: the
// player is asked again if the mode is none, or sees a hint if the device is still connectable, as
// when the 120 seconds run out.
void Bluetooth::OnScanModeChanged(int scanMode) {
    mScanMode = scanMode;
    BluetoothLobby* lobby = Lobby();
    const bool hostShown = lobby && lobby->isHostPanelActive();
    if (scanMode == SCAN_MODE_CONNECTABLE_DISCOVERABLE && mWaitingForBTDiscoverable) {
        // The user has just let the device be found.
        if (hostShown) {
            lobby->HideHostDiscoverableInfo();
        } else {
            if (lobby) {
                lobby->ShowHostPanel();
                lobby->HideHostDiscoverableInfo();
            }
            StartHost();
        }
    } else if (hostShown && scanMode != SCAN_MODE_CONNECTABLE_DISCOVERABLE) {
        // The lobby needs no check here, since hostShown is true only when there is one.
        if (scanMode == SCAN_MODE_NONE)
            lobby->ShowDiscoverablePanel(true);
        else
            lobby->ShowHostDiscoverableInfo();
    }
    // Any scan mode change ends the wait, including one that is not discoverable, so a later
    // unrelated change cannot start hosting.
    mWaitingForBTDiscoverable = false;
}

void Bluetooth::OnDiscoveryStarted() {
    mIsDiscovering = true;
    if (BluetoothLobby* lobby = Lobby()) lobby->SetDiscoveryTitle("Searching...");
}

void Bluetooth::OnDiscoveryFinished() {
    // Follows every search, the game's own or not, so that isDiscovering stays true to the
    // adapter.
    mIsDiscovering = false;
    if (!mWaitingForDiscovery) return;  // a search the game did not start changes no screen
    mWaitingForDiscovery = false;
    BluetoothLobby* lobby = Lobby();
    if (!lobby) return;
    lobby->SetDiscoveryTitle(foundDevicesCount() == 0 ? "No device found" : "Search finished");
    lobby->EnableScanButton();
}

bool Bluetooth::AddDevice(std::optional<std::vector<Device>>& list, const std::string& address,
                          const std::string& name) {
    if (!list) list.emplace();
    // Devices are matched by address alone, because names can repeat. A known device keeps the
    // name it was first listed with.
    const bool known =
        std::any_of(list->begin(), list->end(), [&](const Device& device) { return device.address == address; });
    if (known) return false;
    list->push_back({address, name});
    return true;
}

void Bluetooth::OnDeviceFound(const std::string& address, const std::string& name) {
    if (!AddDevice(mFoundDevices, address, name)) return;
    // The lobby gets the new device's place in the list, the same index GetFoundDeviceAddress
    // takes: the first device is 0, the second 1. A device seen twice adds no second row.
    if (BluetoothLobby* lobby = Lobby()) lobby->AddFoundDevice(name, foundDevicesCount() - 1);
}

void Bluetooth::OnQueryPairedDevice(const std::string& address, const std::string& name) {
    if (!AddDevice(mPairedDevices, address, name)) return;
    if (BluetoothLobby* lobby = Lobby()) lobby->AddPairedDevice(name, pairedDevicesCount() - 1);
}

void Bluetooth::OnDeviceConnected(const std::string& address, const std::string& name) {
    Multiplayer* match = Match();
    if (!match) return;
    // Host side: the peer joins under its address, the id that later sends, messages and its
    // disconnect will use.
    match->OnParticipantConnected(address, name);
    if (BluetoothLobby* lobby = Lobby()) lobby->HostAddConnectedDevice(name);
}

void Bluetooth::OnConnectedToHost(const std::string& address, const std::string& name) {
    if (auto* game = GetScene().Find<GameController>()) game->gameType = GameController::GameType::Multiplayer;
    Multiplayer* match = Match();
    if (!match) return;
    match->technology = Technology::Bluetooth;
    match->communicationRole = Role::Client;
    // If the match refuses setup, the host is not added, no hello is sent and the lobby stays as
    // it was.
    if (!match->StartMatchSetup()) return;
    match->OnParticipantConnected(address, name);
    // Sent only after the host has been added as a participant, so the match knows the receiver.
    match->SendHelloMessage(address);
    BluetoothLobby* lobby = Lobby();
    if (!lobby) return;
    // The scan panel gives way to the client panel, which starts with this player as "You",
    // followed by the host's name.
    lobby->HideScanPanel(true);
    lobby->ShowClientPanel();
    lobby->ClientAddConnectedDevice("You");
    lobby->ClientAddConnectedDevice(name);
}

void Bluetooth::OnMessageReceived(const std::string& address, const std::string& message) {
    // Handed on unread; without a delivery layer in the scene the message is dropped.
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->OnMessageReceived(address, message);
}

void Bluetooth::OnConnectFailed() {
    if (BluetoothLobby* lobby = Lobby()) lobby->OnDeviceConnectFailed();
}

void Bluetooth::OnError(const std::string& script, const std::string& method, const std::string& message) {
    const auto contained = [&](std::string_view part) { return Contains(message, part); };
    // Tested first, so an error that mentions an ended connection stays silent even if it also
    // matches one of the cases below.
    if (std::any_of(CONNECTION_ENDED_ERRORS.begin(), CONNECTION_ENDED_ERRORS.end(), contained)) return;
    Multiplayer* match = Match();
    // Needs the exact text, unlike the substring tests around it, and a match in progress. In
    // standby or without a match it falls through to the ordinary error report.
    if (message == "thread-is-null" && match && match->state != State::StandBy) {
        ShowToast("Connection was closed", Toast::DURATION_LONG);
        match->LeaveMatch();
        return;
    }
    for (std::string_view shown : SHOWN_ERRORS) {
        if (!contained(shown)) continue;
        // Shows the known phrase rather than the full message, so any detail around it stays out
        // of the notice.
        ShowToast(std::string(shown), Toast::DURATION_LONG);
        return;
    }
    Error(script, method, message);
}

}  // namespace gsd
