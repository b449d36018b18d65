// The match's lifetime, its participants, player slots, readiness and the messages of the game.

#include "multiplayer/Multiplayer.h"

#include <algorithm>

#include "core/GameController.h"
#include "multiplayer/GameMessageDispatcher.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMessageProcessing.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTree.h"
#include "shell/Error.h"
#include "shell/ShellScreens.h"
#include "shell/Prefs.h"
#include "shell/Toast.h"

namespace gsd {

namespace {

constexpr const char* SCRIPT = "Multiplayer";

using Status = MultiplayerParticipant::Status;
using MessageKeys = MultiplayerMessage;

// Separates Bluetooth and Wifi, where StartMatchSetup picks the client-server architecture and one
// device is the host, from Online, which is peer to peer. The lobby handling below, such as
// removing leavers and renaming entries, depends on this split.
bool IsDeviceTechnology(MultiplayerMatch::Technology technology) {
    return technology == MultiplayerMatch::Technology::Bluetooth || technology == MultiplayerMatch::Technology::Wifi;
}

}  // namespace

// StartGameWhenAllReady builds its analytics event name from this text, for example
// "Multiplayer-Wifi", so changing a string here renames the event.
const char* ToString(MultiplayerMatch::Technology technology) {
    switch (technology) {
        case MultiplayerMatch::Technology::Online: return "Online";
        case MultiplayerMatch::Technology::Bluetooth: return "Bluetooth";
        case MultiplayerMatch::Technology::Wifi: return "Wifi";
    }
    // Reached only when the value matches no enumerator, for example after a cast from an integer.
    // Without a default case, a compiler can still warn when a new enumerator is not handled
    // above.
    return "Online";
}

const char* ToString(MultiplayerMatch::CommunicationArchitecture architecture) {
    return architecture == MultiplayerMatch::CommunicationArchitecture::PeerToPeer ? "PeerToPeer" : "ClientServer";
}

const char* ToString(MultiplayerMatch::CommunicationRole role) {
    switch (role) {
        case MultiplayerMatch::CommunicationRole::Client: return "Client";
        case MultiplayerMatch::CommunicationRole::Server: return "Server";
        case MultiplayerMatch::CommunicationRole::None: return "None";
    }
    return "None";
}

const char* ToString(MultiplayerMatch::State state) {
    switch (state) {
        case MultiplayerMatch::State::StandBy: return "StandBy";
        case MultiplayerMatch::State::Connected: return "Connected";
        case MultiplayerMatch::State::MatchSetup: return "MatchSetup";
        case MultiplayerMatch::State::LeavingMatch: return "LeavingMatch";
    }
    return "StandBy";
}

const char* ToString(MultiplayerParticipant::Status status) {
    // Any value other than Disconnected reads as "Connected".
    return status == MultiplayerParticipant::Status::Disconnected ? "Disconnected" : "Connected";
}

// The three panels are looked up below the first child of the scene object, so the layout must
// keep them there. The participant info template comes from the tree instead. Nothing is
// registered with the scene yet; that waits for Awake.
Multiplayer::Multiplayer(UiObject& sceneObject, UiTree& tree)
    : connectionProblemPanel(sceneObject.Child(0).Require(CONNECTION_PROBLEM_PANEL)),
      hostConnectionInfoPanel(sceneObject.Child(0).Require(HOST_CONNECTION_INFO_PANEL)),
      differentAppVersionPanel(sceneObject.Child(0).Require(DIFFERENT_APP_VERSION_PANEL)),
      participantInfoTemplate(tree.RequireTemplate(PARTICIPANT_INFO_TEMPLATE)),
      mSceneObject(sceneObject),
      mAppInfo(ApplicationInfo::Current()) {}

// Mirrors Awake: each interface registered there is unregistered here, so the scene keeps no
// pointer to a destroyed object. A registration added to one needs its counterpart in the other.
// The message processing instance is not owned here; only its registration is dropped.
Multiplayer::~Multiplayer() {
    Scene& scene = GetScene();
    scene.UnregisterInstance(this);
    scene.UnregisterInstance<MultiplayerMatch>(this);
    scene.UnregisterInstance<ConnectionProblemDialog>(this);
    scene.UnregisterInstance<HostConnectionInfoPanel>(this);
    scene.UnregisterInstance<MultiplayerPort>(this);
    scene.UnregisterInstance<MultiplayerInformationSource>(this);
    scene.UnregisterInstance<GameMessageDispatcher>(&MultiplayerMessageProcessing::Instance());
}

// Registers the same object once per interface, so that other code can find it by the role it
// needs and not by the concrete class. The match fields are then put in their idle values: no own
// participant, no role, state StandBy.
void Multiplayer::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MultiplayerMatch>(this);
    scene.RegisterInstance<ConnectionProblemDialog>(this);
    scene.RegisterInstance<HostConnectionInfoPanel>(this);
    scene.RegisterInstance<MultiplayerPort>(this);
    scene.RegisterInstance<MultiplayerInformationSource>(this);
    scene.RegisterInstance<GameMessageDispatcher>(&MultiplayerMessageProcessing::Instance());
    mParticipants.clear();
    mMyParticipant.reset();
    mConnectedParticipantsCount = 0;
    communicationRole = CommunicationRole::None;
    state = State::StandBy;
    MyIdChecked = false;
    AppVersionChecked = false;
}

void Multiplayer::Start() { WireButtons(); }

// The pause goes to the Wifi transport whatever the technology of the current match is, provided
// that transport exists in the scene and has been initialised.
void Multiplayer::OnApplicationPause(bool paused) {
    if (MatchTransport* wifi = FindMatchTransport(GetScene(), Technology::Wifi); wifi && wifi->IsInitialized())
        wifi->OnPauseStatusChanged(paused);
}

// Stopping the routines also stops a leave or clear that is still waiting for its next frame, so
// after this call neither of them finishes. The Wifi transport therefore gets its own quit call
// first.
void Multiplayer::OnApplicationQuit() {
    if (MatchTransport* wifi = FindMatchTransport(GetScene(), Technology::Wifi)) wifi->OnApplicationQuitHandling();
    StopAllRoutines();
}

// Null outside a match: CreateMyParticipant fills the value and ClearRoutine empties it. The
// pointer refers to the stored value, so it must not be kept across a clear.
MultiplayerParticipant* Multiplayer::MyParticipant() { return mMyParticipant ? &*mMyParticipant : nullptr; }
const MultiplayerParticipant* Multiplayer::MyParticipant() const { return mMyParticipant ? &*mMyParticipant : nullptr; }

// A server is its own host. Any other role takes the first entry of the participant list as the
// host, so the answer depends on the order of that list and changes once the first entry is
// erased.
std::optional<std::string> Multiplayer::HostId() const {
    if (communicationRole == CommunicationRole::Server)
        return mMyParticipant ? std::optional<std::string>(mMyParticipant->id) : std::nullopt;
    if (!mParticipants.empty()) return mParticipants.front().id;
    return std::nullopt;
}

// True only when this device is ready and at least one connected participant with a slot exists
// and none of those is unready. Example: this device and A are ready, B holds a slot but is not
// ready, so the result is false; once B is marked Disconnected it is skipped and the result
// becomes true.
bool Multiplayer::allParticipantsReadyToPlay() const {
    if (!mMyParticipant || !mMyParticipant->readyToPlay) return false;
    // A participant without a player slot only watches: nobody waits for it, and without a player
    // still connected there is nobody to play.
    bool opponent = false;
    for (const MultiplayerParticipant& p : mParticipants) {
        if (p.status != Status::Connected || p.selectedPlayerId <= 0) continue;
        if (!p.readyToPlay) return false;
        opponent = true;
    }
    return opponent;
}

// --- match lifetime

bool Multiplayer::StartMatchSetup() {
    // An own participant still present means that the previous match was never cleared. This call
    // then only starts the cleanup and returns false; no new match is set up.
    if (mMyParticipant) {
        Error(SCRIPT, "StartMatchSetup", "previous-game-not-cleared", false);
        // LeaveMatch returns at once in StandBy, so leftovers found in that state have to be
        // cleared directly. In another state the transport must leave first, and its routine
        // starts the clear afterwards.
        if (state != State::StandBy)
            LeaveMatch();
        else
            StartClearRoutine();
        if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
        ShowToast("Previous game not properly finished, finishing now", Toast::DURATION_LONG);
        return false;
    }
    state = State::MatchSetup;
    MultiplayerCommunication* communication = GetScene().Find<MultiplayerCommunication>();
    if (communication) {
        communication->SetReliable(true);
        communication->SetRequestMessageConfirmation(true);
        communication->SetEnabled(true);
    }
    // The technology field must already be set when setup begins, because it selects the
    // transport, the architecture and, later on, the lobby.
    MatchTransport* transport = FindMatchTransport(GetScene(), technology);
    communicationArchitecture =
        technology == Technology::Online ? CommunicationArchitecture::PeerToPeer : CommunicationArchitecture::ClientServer;
    if (technology == Technology::Online) MyIdChecked = true;
    if (!transport) {
        Error(SCRIPT, "StartMatch", "unknown-game-type");
        return true;
    }
    CreateMyParticipant(transport->MyId(), transport->MyName());
    return true;
}

// Fills in this device's own participant, which is kept apart from the participant list. A name
// stored in the preferences wins over the one passed in, and the id stands in when both are
// missing: with id "p7", an empty name and nothing stored, the name becomes "p7".
void Multiplayer::CreateMyParticipant(const std::string& id, const std::string& name) {
    if (id.empty()) {
        Error(SCRIPT, "CreateMyParticipant", "myParticipantId-empty");
        LeaveMatch();
        return;
    }
    const std::string defaultName = name.empty() ? id : name;
    mMyParticipant.emplace(id, Prefs::Load(PREF_MY_PARTICIPANT_NAME, defaultName), Status::Connected);
    // Slot 0 means that no player slot is held; real slots start at 1. The colour index of -1
    // marks that no colour has been chosen yet.
    mMyParticipant->selectedPlayerId = 0;
    mMyParticipant->colorIndex = -1;
}

// Moves from setup into the match: announce it, show the setup screen and chat, assign slots, then
// pass the names to the board. When a check fails, the screens are already showing, and LeaveMatch
// takes the match down over the next frames.
void Multiplayer::StartMatch() {
    state = State::Connected;
    if (communicationRole == CommunicationRole::Server)
        if (auto* communication = GetScene().Find<MultiplayerCommunication>())
            communication->SendMessageToAll(MessageKeys::TYPE_HOST_STARTS_MATCH);
    if (auto* setup = GetScene().Find<MultiplayerGameSetupScreen>()) setup->Show();
    if (auto* chat = GetScene().Find<MatchChat>()) chat->SetPanelVisibility(true);
    // Nobody to play against, or no place for this device in the room: the match cannot go on.
    if (mParticipants.empty()) {
        Error(SCRIPT, "StartMatch", "participants-count-zero");
        LeaveMatch();
        return;
    }
    // The list was checked for being empty just above, which AssignPlayerSlots relies on when it
    // takes the first participant.
    AssignPlayerSlots();
    // A slot still at 0 is caught here, for example when the online transport is absent or its
    // participant order does not contain this device's id.
    if (!mMyParticipant || mMyParticipant->selectedPlayerId <= 0) {
        Error(SCRIPT, "StartMatch", "online-game-participant-order-error");
        LeaveMatch();
        return;
    }
    // Only the first participant is treated as the opponent here, matching AssignPlayerSlots,
    // which gives a slot only to that one and to this device.
    if (GameController* game = GetScene().Find<GameController>()) {
        const MultiplayerParticipant& opponent = mParticipants.front();
        game->SetMyPlayer(mMyParticipant->selectedPlayerId);
        game->SetPlayerName(mMyParticipant->selectedPlayerId, mMyParticipant->name);
        game->SetPlayerName(opponent.selectedPlayerId, opponent.name);
    }
}

// Gives slots to this device and the first participant. The participant list must not be empty.
void Multiplayer::AssignPlayerSlots() {
    if (!mMyParticipant) return;
    MultiplayerParticipant& first = mParticipants.front();
    if (technology == Technology::Online) {
        const MatchTransport* online = FindMatchTransport(GetScene(), Technology::Online);
        const std::vector<std::string> order = online ? online->GetParticipants() : std::vector<std::string>{};
        // The slot is the position in the transport's order plus one, so both devices agree on it
        // if they see the same order. Example: with the order {"a", "b"}, device "b" sets the
        // opponent's slot to 1 and its own to 2, while device "a" sets its own to 1 and the
        // opponent's to 2.
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int slot = static_cast<int>(i) + 1;
            if (order[i] == mMyParticipant->id)
                mMyParticipant->selectedPlayerId = slot;
            else
                first.selectedPlayerId = slot;
        }
        return;
    }
    // No shared order is needed here: the host takes slot 1 and the client slot 2, and each side
    // gives the other slot to its opponent.
    const bool host = communicationRole == CommunicationRole::Server;
    mMyParticipant->selectedPlayerId = host ? 1 : 2;
    first.selectedPlayerId = host ? 2 : 1;
}

// Only requests the exit. The work runs in LeaveMatchRoutine from the next frame on, so a caller
// such as OnParticipantDisconnected can finish with the participants it is still using before they
// are cleared.
void Multiplayer::LeaveMatch() {
    if (state == State::StandBy || state == State::LeavingMatch) return;
    // Several ways out may be asked for in one frame; the match goes down once.
    if (RoutinePending(mLeaveRoutine) || RoutinePending(mClearRoutine)) return;
    mLeaveRoutine = StartRoutine(LeaveMatchRoutine());
}

// Id 0 stands for a routine that was never started. An id left over from a finished routine counts
// as not pending, so the stored ids need no reset.
bool Multiplayer::RoutinePending(RoutineId id) const { return id != 0 && GetScene().Routines().IsRunning(id); }

// First half of the exit: one frame after the request the transport leaves, and the clear follows
// a further frame later. Without a transport the error is reported, but the clear still runs, so
// the match does not stay half open.
Routine Multiplayer::LeaveMatchRoutine() {
    co_await NextFrame{};
    if (MatchTransport* transport = FindMatchTransport(GetScene(), technology))
        transport->LeaveMatch();
    else
        Error(SCRIPT, "LeaveMatch", "unknown-game-type");
    // Until ClearRoutine resets the state, LeavingMatch makes OnParticipantDisconnected ignore
    // departures and LeaveMatch ignore further requests.
    state = State::LeavingMatch;
    StartClearRoutine();
}

void Multiplayer::Clear() { StartClearRoutine(); }

// Shared by Clear, LeaveMatchRoutine and StartMatchSetup. While one clear is pending, further
// requests fold into it.
void Multiplayer::StartClearRoutine() {
    if (!RoutinePending(mClearRoutine)) mClearRoutine = StartRoutine(ClearRoutine());
}

// Second half of the exit, also usable alone through Clear. It empties the communication, the
// board and the chat, drops the participants and closes open dialogs before the fields return to
// the idle values set in Awake. It does not tell the transport to leave; that is the job of
// LeaveMatchRoutine.
Routine Multiplayer::ClearRoutine() {
    co_await NextFrame{};
    Scene& scene = GetScene();
    if (auto* communication = scene.Find<MultiplayerCommunication>()) communication->Clear();
    if (auto* game = scene.Find<GameController>()) game->Clear();
    if (auto* chat = scene.Find<MatchChat>()) chat->Clear();
    mMyParticipant.reset();
    mParticipants.clear();
    mConnectedParticipantsCount = 0;
    mGreetedParticipants.clear();
    if (auto* picker = scene.Find<MatchColorPicker>(); picker && picker->IsShown()) picker->Cancel();
    if (isConnectionProblemDialogActive()) HideConnectionProblemDialog();
    if (isHostConnectionInfoPanelActive()) HideHostConnectionInfoPanel();
    communicationRole = CommunicationRole::None;
    state = State::StandBy;
    MyIdChecked = false;
    AppVersionChecked = false;
    // The technology field is not reset above, so ShowLobby can still find the lobby of the match
    // that just ended.
    ShowLobby();
}

// If the player is already on the main menu, it stays there and no lobby is opened over it.
void Multiplayer::ShowLobby() {
    if (const auto* menu = CurrentInstance<MainMenuScreen>(); menu && menu->IsShown()) return;
    if (MatchLobby* lobby = FindMatchLobby(GetScene(), technology)) lobby->Show();
}

// --- connections

void Multiplayer::OnParticipantConnected(const std::string& participantId, const std::string& name) {
    OnParticipantConnected(participantId, name, 0);
}

// Adds a device to the list and counts it. The count covers only other devices whose status is
// Connected, never this one, and has to move together with that status.
void Multiplayer::OnParticipantConnected(const std::string& participantId, const std::string& name,
                                         int lastMessageId) {
    // A returning device's old Disconnected entry must go before the new one is appended.
    // Otherwise GetParticipant, which returns the first match, would keep finding the old entry.
    RemoveDisconnectedParticipantIfExists(participantId);
    std::erase(mGreetedParticipants, participantId);  // a reconnecting device is greeted anew
    MultiplayerParticipant& participant = mParticipants.emplace_back(participantId, name, Status::Connected);
    participant.lastMessageId = lastMessageId;
    ++mConnectedParticipantsCount;
}

// Removes the entry only if it is marked Disconnected; one that is still connected is kept and
// reported as an error. The count stays untouched, because OnParticipantDisconnected already
// lowered it when the device left.
void Multiplayer::RemoveDisconnectedParticipantIfExists(const std::string& participantId) {
    for (std::size_t i = mParticipants.size(); i-- > 0;) {
        const MultiplayerParticipant& participant = mParticipants[i];
        if (participant.id != participantId) continue;
        if (participant.status == Status::Disconnected) {
            // Comparing addresses removes exactly the entry found by the loop, not others that
            // happen to share its id.
            mParticipants.EraseIf([&](const MultiplayerParticipant& p) { return &p == &participant; });
            return;
        }
        Error(SCRIPT, "RemoveDisconnectedParticipantIfExists",
              "participant-still-connected;\r\nparticipantId-" + participantId);
        return;
    }
}

// Looks through the other devices first and then at this one, so a caller that wants only others
// has to rule out MyParticipant itself, as OnParticipantDisconnected does.
MultiplayerParticipant* Multiplayer::GetParticipant(const std::string& participantId) {
    for (MultiplayerParticipant& participant : mParticipants)
        if (participant.id == participantId) return &participant;
    if (mMyParticipant && mMyParticipant->id == participantId) return &*mMyParticipant;
    return nullptr;
}

// Marks the participant as gone, tells the remaining clients if this device is the host, and then
// decides whether the match can continue. A second report for the same device is ignored, so the
// count drops once per departure.
void Multiplayer::OnParticipantDisconnected(const std::string& participantId) {
    if (state == State::StandBy || state == State::LeavingMatch) return;
    MultiplayerParticipant* participant = GetParticipant(participantId);
    if (!participant || participant == MyParticipant() || participant->status == Status::Disconnected) return;
    const bool deviceHost = IsDeviceTechnology(technology) && communicationRole == CommunicationRole::Server;
    // Tested before the decrement below, so it applies when the number of other connected devices
    // goes from 4 to 3.
    if (deviceHost && state == State::MatchSetup && mConnectedParticipantsCount == 4) SetGameVariantChangeActive(true);

    participant->status = Status::Disconnected;
    --mConnectedParticipantsCount;
    // Copied now because the entry may be erased further down.
    const int slot = participant->selectedPlayerId;
    ShowToast(participant->name + " has left", Toast::DURATION_SHORT);
    MultiplayerCommunication* communication = GetScene().Find<MultiplayerCommunication>();
    if (communication) communication->ClearDisconnectedParticipantMessageQueue(participantId);
    const bool clientServer = communicationArchitecture == CommunicationArchitecture::ClientServer;
    // In the client-server case it is the host that passes the departure on to its clients. With a
    // count of 0 nobody is left to tell.
    if (clientServer && communicationRole == CommunicationRole::Server && mConnectedParticipantsCount > 0 &&
        communication)
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_DISCONNECTED,
                                        {{MessageKeys::PARTICIPANT_ID, participantId}});

    // Without its host a client has no match left, in the lobby as in a game.
    const bool hostLeft = clientServer && HostId() == participantId;
    const bool inDeviceLobby = state == State::MatchSetup && IsDeviceTechnology(technology);
    // The host test above has to come before this erase: HostId reads the first entry, and after
    // the erase that would be another participant or none. Outside the device lobby the entry
    // stays in the list as Disconnected, keeping its slot and name.
    if (inDeviceLobby)
        mParticipants.EraseIf([&](const MultiplayerParticipant& p) { return p.id == participantId; });
    if (hostLeft) {
        LeaveMatch();
        return;
    }
    // A device host may wait alone in its lobby, so the minimum count below is not applied there.
    if (inDeviceLobby) return;
    if (!CheckMinParticipantsCount()) return;
    GameController* game = GetScene().Find<GameController>();
    if (!game) return;
    if (game->gameState == GameController::GameState::Running) game->MultiplayerPlayerDisconneted(std::to_string(slot));
    // The one who left may have been the only one not ready. Being Disconnected it no longer
    // counts, so the others could now be complete and the game can start.
    if (game->gameState != GameController::GameState::Running && allParticipantsReadyToPlay()) StartGameWhenAllReady();
}

// With nobody else connected the match is left, unless the game has already ended; then the
// players may stay on the finished game. False means that the exit was requested and the caller
// should stop.
bool Multiplayer::CheckMinParticipantsCount() {
    const GameController* game = GetScene().Find<GameController>();
    if ((game && game->gameState == GameController::GameState::Ended) || mConnectedParticipantsCount > 0) return true;
    LeaveMatch();
    return false;
}

// Entries of departed devices stay in the list during a match, so the two numbers differ as long
// as one of them is Disconnected. With an empty list the result is true.
bool Multiplayer::AreAllPlayersConnected() const {
    return mConnectedParticipantsCount == static_cast<int>(mParticipants.size());
}

// --- names

void Multiplayer::SetMyParticipantName(const std::string& name) {
    if (!mMyParticipant) return;
    mMyParticipant->name = name;
    Prefs::Save(PREF_MY_PARTICIPANT_NAME, name);
    InformAboutMyParticipantName();
}

void Multiplayer::InformAboutMyParticipantName() {
    if (!mMyParticipant) return;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_NAME,
                                        {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id},
                                         {MessageKeys::PARTICIPANT_NAME, mMyParticipant->name}});
}

void Multiplayer::SetParticipantName(const std::string& participantId, const std::string& name) {
    MultiplayerParticipant* participant = GetParticipant(participantId);
    if (!participant) {
        Error(SCRIPT, "SetParticipantName", "participant-null");
        return;
    }
    // The lobby finds its row by the old name, so that name must be copied before it is
    // overwritten.
    const std::string oldName = participant->name;
    participant->name = name;
    // A participant with a slot is shown on the board, so the new name goes there and the lobby is
    // left alone.
    if (participant->selectedPlayerId > 0) {
        if (auto* game = GetScene().Find<GameController>()) game->SetPlayerName(participant->selectedPlayerId, name);
        return;
    }
    if (state != State::MatchSetup || !IsDeviceTechnology(technology)) return;
    if (MatchLobby* lobby = FindMatchLobby(GetScene(), technology)) {
        if (communicationRole == CommunicationRole::Server)
            lobby->HostRenameParticipant(oldName, name);
        else
            lobby->ClientRenameParticipant(oldName, name);
    }
}

// --- player slots

void Multiplayer::SetMyParticipantSelectedId(int id) {
    if (!mMyParticipant) return;
    mMyParticipant->selectedPlayerId = id;
    MessagePairs pairs = {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id},
                          {MessageKeys::PARTICIPANT_SELECTED_PLAYER_ID, std::to_string(id)}};
    if (id > 0) pairs.push_back({MessageKeys::PARTICIPANT_COLOR_INDEX, std::to_string(mMyParticipant->colorIndex)});
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_SELECTED_PLAYER_ID, pairs);
}

void Multiplayer::SetParticipantSelectedPlayer(const std::string& participantId, int /*selectedPlayerId*/) {
    if (!GetParticipant(participantId)) Error(SCRIPT, "SetParticipantSelectedPlayer", "participant-null");
}

// Resolves a clash by yielding: this device first releases its own slot, which sends one message,
// and then sends a second one naming the participant and the contested slot.
void Multiplayer::ParticipantSelectedPlayerConflict(const std::string& participantId, int selectedPlayerId) {
    SetMyParticipantSelectedId(0);
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_SELECTED_PLAYER_ID_CONFLICT,
                                        {{MessageKeys::PARTICIPANT_ID, participantId},
                                         {MessageKeys::PARTICIPANT_SELECTED_PLAYER_ID, std::to_string(selectedPlayerId)}});
}

// --- colours

void Multiplayer::SetMyParticipantColor(int colorIndex, bool informOthers) {
    if (!mMyParticipant) return;
    // A colour belongs to a player slot, so one must be chosen first; otherwise nothing is changed
    // or sent.
    if (mMyParticipant->selectedPlayerId == 0) {
        Error(SCRIPT, "SetMyParticipantColor", "selectedPlayerId-zero");
        return;
    }
    mMyParticipant->colorIndex = colorIndex;
    if (auto* picker = GetScene().Find<MatchColorPicker>()) {
        picker->SetSelectedIndex(colorIndex);
        mMyParticipant->color = picker->GetColorOnIndex(colorIndex);
    }
    if (informOthers) InformAboutMyParticipantColor();
}

void Multiplayer::InformAboutMyParticipantColor() {
    if (!mMyParticipant) return;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(
            MessageKeys::TYPE_PARTICIPANT_COLOR,
            {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id},
             {MessageKeys::PARTICIPANT_SELECTED_PLAYER_ID, std::to_string(mMyParticipant->selectedPlayerId)},
             {MessageKeys::PARTICIPANT_COLOR_INDEX, std::to_string(mMyParticipant->colorIndex)}});
}

void Multiplayer::SetParticipantColorIndex(const std::string& participantId, int selectedPlayerId, int index) {
    MultiplayerParticipant* participant = GetParticipant(participantId);
    if (!participant) {
        Error(SCRIPT, "SetParticipantColorIndex", "participant-null");
        return;
    }
    if (participant->selectedPlayerId == 0) {
        Error(SCRIPT, "SetParticipantColorIndex",
              "participant-selectedPlayerId-zero;\r\nparticipantId-" + participantId + ";selectedPlayerId-" +
                  std::to_string(selectedPlayerId) + ";index-" + std::to_string(index));
        if (selectedPlayerId <= 0) {
            Error(SCRIPT, "SetParticipantColorIndex", "selectedPlayerId-zero");
            return;
        }
        SetParticipantSelectedPlayer(participantId, selectedPlayerId);
    }
    participant->colorIndex = index;
    if (auto* picker = GetScene().Find<MatchColorPicker>()) participant->color = picker->GetColorOnIndex(index);
    // The changed colour may free one row and take another, so the rows of the picker are worked
    // out anew.
    DisableParticipantsColors();
}

void Multiplayer::ParticipantColorConflict(const std::string& participantId) {
    // Sent through the call for everybody, while MESSAGE_TO carries the id of the one participant
    // it is meant for.
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_COLOR_CONFLICT,
                                        {{MessageKeys::PARTICIPANT_ID, participantId},
                                         {MessageKeys::MESSAGE_TO, participantId}});
}

void Multiplayer::DisableParticipantsColors() {
    MatchColorPicker* picker = GetScene().Find<MatchColorPicker>();
    if (!picker) return;
    // Starting from a fully enabled picker frees the rows of participants who changed colour, gave
    // up their slot or left; only the rows in use now are then disabled. This device's own colour
    // is not in the list and so disables nothing.
    picker->EnableAllRows();
    for (const MultiplayerParticipant& participant : mParticipants)
        if (participant.status == Status::Connected && participant.selectedPlayerId > 0)
            picker->DisableRow((participant.colorIndex - 1) / 6);
}

// --- game

void Multiplayer::SendShipsPlacement(const std::vector<Ship>& ships) {
    // Every ship becomes its own pair under the same key, so the pairs form a list and not a map
    // with unique keys. The value is id, row, column and orientation: id 3 at row 2, column 5 with
    // orientation 1 gives "3;2;5;1".
    MessagePairs pairs;
    for (const Ship& ship : ships)
        pairs.push_back({MessageKeys::SHIPS_PLACEMENT_SHIP_DATA, std::to_string(ship.id) + ";" + std::to_string(ship.row) +
                                                                     ";" + std::to_string(ship.col) + ";" +
                                                                     std::to_string(ship.orientation)});
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_SHIPS_PLACEMENT, pairs);
}

void Multiplayer::ShotOnPosition(int row, int col) {
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_SHOT_ON_POSITION,
                                        {{MessageKeys::SHOT_ROW, std::to_string(row)},
                                         {MessageKeys::SHOT_COLUMN, std::to_string(col)}});
}

// Marks this device ready and tells the others. The flag has to be set before the check at the
// end, which starts the game when the opponents were ready earlier.
void Multiplayer::SetMyParticipantReadyToPlay() {
    if (!mMyParticipant) return;
    mMyParticipant->readyToPlay = true;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_PARTICIPANT_READY,
                                        {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id}});
    if (allParticipantsReadyToPlay()) StartGameWhenAllReady();
}

// Does not test readiness itself; both callers in this class check allParticipantsReadyToPlay
// first.
void Multiplayer::StartGameWhenAllReady() {
    if (Toast* toast = GetScene().Find<Toast>()) toast->Clear();
    if (auto* game = GetScene().Find<GameController>()) game->StartGame();
    if (auto* analytics = GetScene().Find<AnalyticsPort>())
        analytics->LogEvent(std::string("Multiplayer-") + ToString(technology), "action", "StartGame");
}

void Multiplayer::OnParticipantReady(const std::string& participantId) {
    MultiplayerParticipant* participant = GetParticipant(participantId);
    // A ready message from an unknown id means that the participant lists no longer agree, so the
    // match is left instead of going on without that player.
    if (!participant) {
        Error(SCRIPT, "OnParticipantReady", "participant-null");
        LeaveMatch();
        return;
    }
    participant->readyToPlay = true;
    ShowToast("Opponent is ready", Toast::DURATION_SHORT);
}

// Uses the same readiness flags as the first start, but ends in Rematch instead of StartGame. The
// flags of the previous game must have been cleared, or the first request would find everybody
// ready.
void Multiplayer::RematchRequest() {
    if (!mMyParticipant) return;
    mMyParticipant->readyToPlay = true;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_REMATCH_REQUEST,
                                        {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id}});
    if (allParticipantsReadyToPlay())
        if (auto* game = GetScene().Find<GameController>()) game->Rematch();
}

// Resets both sides, so that the next start or rematch needs a fresh confirmation from every
// player.
void Multiplayer::ClearReadiness() {
    if (mMyParticipant) mMyParticipant->readyToPlay = false;
    for (MultiplayerParticipant& participant : mParticipants) participant.readyToPlay = false;
}

// --- game variant and rules

void Multiplayer::ChangeGameVariant() {
    if (auto* screen = GetScene().Find<GameVariantScreen>()) screen->Show();
}

// The host's choice: the board keeps it, the lobby shows it, and the clients that joined hear it
// (a newcomer gets it with the host's greeting).
void Multiplayer::OnChangeGameVariant(int gameVariant) {
    if (auto* game = GetScene().Find<GameController>()) game->SetGameVariant(gameVariant);
    if (MatchLobby* lobby = FindMatchLobby(GetScene(), technology)) lobby->ShowGameVariant(gameVariant);
    // The board and lobby of this device are updated in any case; only a host still in setup with
    // at least one connected client sends the choice on.
    if (communicationRole != CommunicationRole::Server || state != State::MatchSetup || mConnectedParticipantsCount == 0)
        return;
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_GAME_VARIANT,
                                        {{MessageKeys::GAME_VARIANT, std::to_string(gameVariant)}});
}

void Multiplayer::ChangeGameRules() {}

void Multiplayer::OnGameRulesChanged() {
    if (auto* communication = GetScene().Find<MultiplayerCommunication>())
        communication->SendMessageToAll(MessageKeys::TYPE_GAME_RULES, GetGameRulesData());
}

MessagePairs Multiplayer::GetGameRulesData() const { return {}; }

// Ignored for Online, so only the Bluetooth and Wifi lobbies have their variant control switched
// from here.
void Multiplayer::SetGameVariantChangeActive(bool value) {
    if (!IsDeviceTechnology(technology)) return;
    if (MatchLobby* lobby = FindMatchLobby(GetScene(), technology)) lobby->SetGameVariantChangeActive(value);
}

}  // namespace gsd
