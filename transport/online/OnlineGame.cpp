/*
 * Connects the scene's match and online lobby to a game service client created from the plugin
 * registry. Client events arrive on the client's threads, pass through ClientListener into the
 * scene's frame queue, and are handled there by the On... methods, which update the Multiplayer
 * object and the lobby. Requests go the other way: lobby actions first put the match into
 * MatchSetup and then ask the client, while outgoing texts are turned into bytes and sent. Awake
 * has to run before Start, because Start hands the listener a target that Awake creates. The
 * match, lobby, probe and analytics are looked up at each use and may be absent.
 */
#include "transport/online/OnlineGame.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <utility>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "shell/Error.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"
#include "transport/online/OnlineLobby.h"

namespace gsd {

namespace {

// The source name given with error reports and analytics events from here.
constexpr const char* SCRIPT = "OnlineGame";

using Technology = MultiplayerMatch::Technology;
using Role = MultiplayerMatch::CommunicationRole;
using State = MultiplayerMatch::State;

// The readable name of an exception's class ("std::out_of_range"), for the report.
std::string TypeName(const std::exception& exception) {
    // typeid on a reference to a polymorphic class gives the dynamic type, so a caught
    // std::out_of_range is named as itself and not as std::exception.
    const char* mangled = typeid(exception).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the raw name when demangling fails, so the report is never left without a
    // type. With the Itanium ABI "St12out_of_range" becomes "std::out_of_range".
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it must be released with free; on
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    return name;
}

}  // namespace

// The client's listener. It runs on the client's threads and only hands each call, in arrival
// order, to the frame queue of the scene that made it; the bridge handles it there.
class OnlineGame::ClientListener final : public GameServiceClient::Listener {
public:
    explicit ClientListener(PluginCallbackHandOff<OnlineGame> hand) : mHand(std::move(hand)) {}

    void onSignInCompleted(bool success, const std::string& reason) override {
        // The lambda captures copies, since the reference parameters may be gone by the time the
        // frame queue runs it. The same holds for the other callbacks with arguments.
        mHand([success, reason](OnlineGame& bridge) { bridge.OnSignInCompleted(success, reason); });
    }
    void onCredentialsNeeded() override {
        mHand([](OnlineGame& bridge) { bridge.OnCredentialsNeeded(); });
    }
    void onSignedOut(bool connectionLost) override {
        mHand([connectionLost](OnlineGame& bridge) { bridge.OnSignedOut(connectionLost); });
    }
    void onInvitationReceived(const Invitation& invitation, bool shouldAutoAccept) override {
        mHand([invitation, shouldAutoAccept](OnlineGame& bridge) {
            bridge.OnInvitationReceived(invitation, shouldAutoAccept);
        });
    }
    void onRoomSetupProgress(float percent) override {
        mHand([percent](OnlineGame& bridge) { bridge.OnRoomSetupProgress(percent); });
    }
    void onRoomConnected(bool success) override {
        mHand([success](OnlineGame& bridge) { bridge.OnRoomConnected(success); });
    }
    void onLeftRoom() override {
        mHand([](OnlineGame& bridge) { bridge.OnLeftRoom(); });
    }
    void onParticipantLeft(const Participant& participant) override {
        mHand([participant](OnlineGame& bridge) { bridge.OnParticipantLeft(participant); });
    }
    void onPeersConnected(const std::vector<std::string>& participantIds) override {
        mHand([participantIds](OnlineGame& bridge) { bridge.OnPeersConnected(participantIds); });
    }
    void onPeersDisconnected(const std::vector<std::string>& participantIds) override {
        mHand([participantIds](OnlineGame& bridge) { bridge.OnPeersDisconnected(participantIds); });
    }
    void onRealTimeMessageReceived(bool isReliable, const std::string& senderId,
                                   const std::vector<std::uint8_t>& data) override {
        mHand([isReliable, senderId, data](OnlineGame& bridge) {
            bridge.OnRealTimeMessageReceived(isReliable, senderId, data);
        });
    }

private:
    const PluginCallbackHandOff<OnlineGame> mHand;
};

OnlineGame::OnlineGame(PluginRegistry& registry) : mRegistry(registry) {}

// Takes the client out of the scene before destroying it, so no lookup can return a dangling
// pointer. The callback target goes after the client, and the object's own registrations last.
OnlineGame::~OnlineGame() {
    Scene& scene = GetScene();
    if (mClient) {
        scene.UnregisterInstance<GameServiceClient>(mClient.get());
        mClient->setListener(nullptr);  // no callback of it runs once this returns
        mClient.reset();
    }
    mCallbackTarget.reset();
    scene.UnregisterInstance(this);
    scene.UnregisterInstance<MessageTransportFor<Technology::Online>>(this);
    scene.UnregisterInstance<MatchTransportFor<Technology::Online>>(this);
    scene.UnregisterInstance<OnlineRoomStatus>(this);
}

// Registers the transports before any client exists, so other components can find them early;
// until Start has run, IsInitialized answers false.
void OnlineGame::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MessageTransportFor<Technology::Online>>(this);
    scene.RegisterInstance<MatchTransportFor<Technology::Online>>(this);
    // Hand() copies this pointer into each hand-off, so it must be set before the first call to
    // Hand().
    mCallbackTarget = std::make_shared<OnlineGame*>(this);
}

// The client is made at the first frame, so that whoever builds the scene can still register the
// client class (the XMPP client from the settings, a simulator in tests).
void OnlineGame::Start() {
    Scene& scene = GetScene();
    PluginCreation<GameServiceClient> created = mRegistry.Create<GameServiceClient>(GameServiceClient::CLASS_NAME);
    if (created.plugin) {
        mClient = std::move(created.plugin);
        // The listener is attached before the silent sign-in at the end of Start, so the result of
        // that attempt is not missed.
        mClient->setListener(std::make_shared<ClientListener>(Hand()));
        scene.RegisterInstance<GameServiceClient>(mClient.get());
        scene.RegisterInstance<OnlineRoomStatus>(this);  // the status report tells of the room only with a client
    } else {
        // Without a client the component stays in the scene, and its operations take their
        // no-client paths.
        scene.Log().Write(LogType::Log, std::string(NOT_AVAILABLE_TEXT) + ": " + created.error);
    }
    mWaitingRoomUIShowed = false;
    // The preference is 1 only after a successful sign-in and goes back to 0 on a failure or a
    // sign-out. With the default of 0, a first launch makes no attempt by itself.
    if (Prefs::Load(GOOGLE_PLUS_AUTO_SIGN_IN, 0) == 1) Authenticate(true);
}

// Null when no online lobby is found or when it is not an OnlineLobby, so callers test the result
// before using it.
OnlineLobby* OnlineGame::Lobby() const {
    return dynamic_cast<OnlineLobby*>(FindMatchLobby(GetScene(), Technology::Online));
}

Multiplayer* OnlineGame::Match() const { return GetScene().Find<Multiplayer>(); }

bool OnlineGame::RequireClient() const {
    if (mClient) return true;
    ShowToast(NOT_AVAILABLE_TEXT, Toast::DURATION_SHORT);
    return false;
}

// Does nothing in a scene that has no ConnectivityProbe.
void OnlineGame::TestInternetConnection() const {
    if (auto* probe = GetScene().Find<ConnectivityProbe>()) probe->TestInternetConnection(true);
}

void OnlineGame::LogEvent(const char* parameterName, const char* value) const {
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent(SCRIPT, parameterName, value);
}

// --- signing in

bool OnlineGame::Authenticated() const { return mClient && mClient->isSignedIn(); }

void OnlineGame::Authenticate(bool silent) {
    if (!mClient) {
        // A silent attempt, such as the one from Start, ends without a notice; only an attempt the
        // player asked for shows the toast.
        if (!silent) RequireClient();
        return;
    }
    // A request during a running attempt is dropped, which also keeps mSilentAttempt describing
    // the attempt whose result is still to come.
    if (Authenticated() || mAuthenticating) return;
    mAuthenticating = true;
    mSilentAttempt = silent;
    mClient->authenticate(silent);
}

void OnlineGame::SignIn(const Account& account, bool createAccount) {
    // Unlike Authenticate, this does not ask whether someone is already signed in; only a running
    // attempt blocks it.
    if (!RequireClient() || mAuthenticating) return;
    mAuthenticating = true;
    // The player typed these credentials, so a failure also triggers the connectivity test in
    // OnSignInCompleted.
    mSilentAttempt = false;
    mClient->signIn(account, createAccount);
}

// Clears the preference so that the next start does not sign in by itself. Screens are told at
// once, without waiting for the client's signed-out event, and also when there is no client.
void OnlineGame::SignOut() {
    if (mClient) mClient->signOut();
    Prefs::Save(GOOGLE_PLUS_AUTO_SIGN_IN, 0);
    EventHandler::Of(GetScene()).onPlayServicesConnectionChanged.Raise(false);
}

void OnlineGame::OnSignInCompleted(bool success, const std::string& reason) {
    // The flag and the failure reason are updated before the event is raised, so a handler that
    // reads Authenticating() or LastSignInFailure() sees the outcome, and one that calls
    // Authenticate is not turned away as a duplicate.
    mAuthenticating = false;
    if (success) {
        mLastSignInFailure.clear();
        Prefs::Save(GOOGLE_PLUS_AUTO_SIGN_IN, 1);
        EventHandler::Of(GetScene()).onPlayServicesConnectionChanged.Raise(true);
        return;
    }
    mLastSignInFailure = reason;
    ShowToast("Sign in failed", Toast::DURATION_SHORT);
    Prefs::Save(GOOGLE_PLUS_AUTO_SIGN_IN, 0);
    EventHandler::Of(GetScene()).onPlayServicesConnectionChanged.Raise(false);
    // A failed silent attempt does not start the connectivity test, as the player did not ask to
    // sign in.
    if (!mSilentAttempt) TestInternetConnection();
    LogEvent("error", "AuthenticateFailed");
}

void OnlineGame::OnCredentialsNeeded() {
    // The attempt waits for the player now; the panel's SignIn starts the next one.
    mAuthenticating = false;
    // Without an online lobby no panel opens, and the attempt simply counts as ended.
    if (OnlineLobby* lobby = Lobby()) lobby->ShowSignInPanel();
}

void OnlineGame::OnSignedOut(bool connectionLost) {
    // A lost connection leaves the auto sign-in preference as it is, so the next start tries
    // again.
    if (!connectionLost) return;  // SignOut has told the screens already
    EventHandler::Of(GetScene()).onPlayServicesConnectionChanged.Raise(false);
    // A room still being set up has no peer whose loss would end it.
    Multiplayer* match = Match();
    // The failed-room path resets the role, leaves the match and tells the player. It is limited
    // to an online match in MatchSetup, so a match over another technology or one past setup is
    // not touched here.
    if (match && match->technology == Technology::Online && match->state == State::MatchSetup) OnRoomConnected(false);
}

// --- invitations

void OnlineGame::OnInvitationReceived(const Invitation& invitation, bool shouldAutoAccept) {
    // Only the latest invitation is remembered: if A arrives and then B before an answer,
    // accepting or declining answers B.
    mInvitationId = invitation.id;
    if (shouldAutoAccept)
        AcceptInvitation();
    else if (OnlineLobby* lobby = Lobby())
        lobby->ShowInvitationDialog(invitation.inviterName);
    LogEvent("event", "InvitationReceived");
}

void OnlineGame::AcceptInvitation() {
    // The id is tested first, so accepting with nothing pending does nothing and shows no toast.
    if (!mInvitationId || !RequireClient()) return;
    // An invitation is answered once.
    const std::string invitationId = *std::exchange(mInvitationId, std::nullopt);
    // The state is set before the client is asked, so progress events find MatchSetup and are not
    // taken for a room reached from StandBy.
    EnterRoomSetup(Role::None);
    mClient->acceptInvitation(invitationId);
    LogEvent("action", "InvitationAccepted");
}

void OnlineGame::AcceptInvitation(const std::string& invitationId) {
    // Replaces any remembered invitation, so the chosen row is the one answered. Without a client
    // the id stays stored, since the shared path returns before taking it.
    mInvitationId = invitationId;
    AcceptInvitation();
}

// Leaves the match's role and state alone, because declining enters no room; without a client it
// returns without a toast.
void OnlineGame::DeclineInvitation() {
    if (!mInvitationId || !mClient) return;
    mClient->declineInvitation(*std::exchange(mInvitationId, std::nullopt));
    LogEvent("action", "InvitationDeclined");
}

// --- into a room

void OnlineGame::EnterRoomSetup(std::optional<Role> role) {
    Multiplayer* match = Match();
    if (!match) return;
    // An empty role means that it is not decided yet, and the match keeps the one it has. The
    // state changes either way.
    if (role) match->communicationRole = *role;
    match->state = State::MatchSetup;
}

void OnlineGame::QuickGame() {
    if (!RequireClient()) return;
    EnterRoomSetup(Role::None);
    // One opponent at least and at most, so with the player the room holds exactly 1 + 1 = 2.
    mClient->createQuickGame(MIN_OPPONENTS, MAX_OPPONENTS, ROOM_VARIANT);
}

// Creates no room yet: it makes this side the server and opens the picker, whose choice comes back
// through InviteToRoom.
void OnlineGame::InviteFriends() {
    if (!RequireClient()) return;
    EnterRoomSetup(Role::Server);
    if (OnlineLobby* lobby = Lobby()) lobby->ShowFriendPicker();
}

// Relies on InviteFriends having set the role and the setup state; it changes neither itself.
void OnlineGame::InviteToRoom(const std::vector<std::string>& inviteeIds) {
    if (!RequireClient()) return;
    mClient->createWithInvitees(inviteeIds, ROOM_VARIANT);
}

void OnlineGame::ShowInvitations() {
    if (!RequireClient()) return;
    // The role is left open while the player looks through the inbox; accepting a row sets it to
    // None.
    EnterRoomSetup(std::nullopt);
    if (OnlineLobby* lobby = Lobby()) lobby->ShowInvitationsInbox();
}

// --- our own panels

void OnlineGame::LoadFriends(std::function<void(bool success, std::vector<Friend> friends)> done) {
    // The failure is queued too, so `done` does not run inside this call, with or without a
    // client.
    if (!mClient) return Hand()([done](OnlineGame&) { done(false, {}); });
    // The callback holds a copy of the hand-off and not `this`, so a late answer from the client
    // cannot touch a destroyed bridge.
    mClient->loadFriends([hand = Hand(), done](bool success, std::vector<Friend> friends) {
        // The list is moved into the queued lambda to spare a copy. Inside it the capture is
        // const, so `done` receives its own copy.
        hand([done, success, friends = std::move(friends)](OnlineGame&) { done(success, friends); });
    });
}

void OnlineGame::AddFriend(const std::string& playerId, Completion done) {
    // Having no client is reported as a plain failure, with no toast; the calling panel decides
    // what to show.
    if (!mClient) return Hand()([done](OnlineGame&) { done(false); });
    mClient->addFriend(playerId,
                       [hand = Hand(), done](bool success) { hand([done, success](OnlineGame&) { done(success); }); });
}

void OnlineGame::LoadInvitations(std::function<void(bool success, std::vector<Invitation> invitations)> done) {
    if (!mClient) return Hand()([done](OnlineGame&) { done(false, {}); });
    mClient->loadInvitations([hand = Hand(), done](bool success, std::vector<Invitation> invitations) {
        hand([done, success, invitations = std::move(invitations)](OnlineGame&) { done(success, invitations); });
    });
}

void OnlineGame::LoadAchievements(
    std::function<void(bool success, std::vector<AchievementProgress> achievements)> done) {
    if (!mClient) return Hand()([done](OnlineGame&) { done(false, {}); });
    mClient->loadAchievements([hand = Hand(), done](bool success, std::vector<AchievementProgress> achievements) {
        hand([done, success, achievements = std::move(achievements)](OnlineGame&) { done(success, achievements); });
    });
}

void OnlineGame::LoadTopScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done) {
    // A score page comes without a success flag, so a default-constructed page is the answer when
    // there is no client.
    if (!mClient) return Hand()([done](OnlineGame&) { done({}); });
    mClient->loadTopScores(leaderboardId, rows, [hand = Hand(), done](ScorePage page) {
        hand([done, page = std::move(page)](OnlineGame&) { done(page); });
    });
}

void OnlineGame::LoadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                          std::function<void(ScorePage page)> done) {
    if (!mClient) return Hand()([done](OnlineGame&) { done({}); });
    mClient->loadPlayerCenteredScores(leaderboardId, rows, [hand = Hand(), done](ScorePage page) {
        hand([done, page = std::move(page)](OnlineGame&) { done(page); });
    });
}

// --- room events

void OnlineGame::OnRoomSetupProgress(float /*percent*/) {
    // The percentage is not used; the event itself shows that a room is being set up.
    Multiplayer* match = Match();
    OnlineLobby* lobby = Lobby();
    if (match && match->state == State::StandBy) {
        // A room reached through the service's own screens.
        match->state = State::MatchSetup;
        if (lobby) {
            lobby->HideInfoText();
            lobby->ShowConnectingAnimation();
        }
    }
    // Progress arrives repeatedly, but the waiting room opens on the first event only: of three
    // events, two stop here. Start and Clear rearm it.
    if (mWaitingRoomUIShowed) return;
    mWaitingRoomUIShowed = true;
    if (lobby) lobby->ShowWaitingRoom();
}

// On success the order matters: technology, then match setup, then the participants, then the
// start, so that the match knows its peers when it begins. On failure the match is left, and the
// player is told even if no match is in the scene.
void OnlineGame::OnRoomConnected(bool success) {
    Multiplayer* match = Match();
    if (!success) {
        ShowToast("Failed to create a game", Toast::DURATION_SHORT);
        if (match) {
            match->communicationRole = Role::None;
            match->LeaveMatch();
        }
        TestInternetConnection();
        return;
    }
    if (auto* game = GetScene().Find<GameController>()) game->gameType = GameController::GameType::Multiplayer;
    if (!match) return;
    match->technology = Technology::Online;
    // When the match refuses setup, no participant is added and nothing is started.
    if (!match->StartMatchSetup()) return;
    // Asks for the id only with a client, since GetMyId reports an error when there is none.
    const std::string myId = mClient ? GetMyId() : std::string();
    for (const Participant& participant : GetConnectedParticipants()) {
        // The room's list includes the player. With "a" as the own id and "a", "b" in the room,
        // only "b" is reported as connected; for "a" the names are compared, and the match is told
        // to announce its name if the two differ.
        if (participant.id != myId) {
            match->OnParticipantConnected(participant.id, participant.displayName);
        } else if (const MultiplayerParticipant* me = match->MyParticipant();
                   me && me->name != participant.displayName) {
            match->InformAboutMyParticipantName();
        }
    }
    if (OnlineLobby* lobby = Lobby()) lobby->HideConnectingAnimation();
    match->StartMatch();
    match->SendAppVersionMessage("");
}

void OnlineGame::OnLeftRoom() {}

// Only recorded for analytics; the match learns of a lost peer through OnPeersDisconnected.
void OnlineGame::OnParticipantLeft(const Participant& /*participant*/) { LogEvent("event", "ParticipantLeft"); }

// Nothing to do, as OnRoomConnected reads the peers from the participant list.
void OnlineGame::OnPeersConnected(const std::vector<std::string>& /*participantIds*/) {}

// Reached from both the client's event and OnPeerLeft, so a peer declared gone by a time-out takes
// the same path as a real disconnect.
void OnlineGame::OnPeersDisconnected(const std::vector<std::string>& participantIds) {
    Multiplayer* match = Match();
    if (!match) return;
    for (const std::string& id : participantIds) match->OnParticipantDisconnected(id);
}

void OnlineGame::OnRealTimeMessageReceived(bool /*isReliable*/, const std::string& senderId,
                                           const std::vector<std::uint8_t>& data) {
    auto* communication = GetScene().Find<MultiplayerCommunication>();
    if (!communication) return;
    // The text comes from another device, and decoding or handling it may throw. A standard
    // exception is reported and ends the match instead of escaping into the frame queue.
    try {
        communication->OnMessageReceived(senderId, MultiplayerCommunication::GetString(data));
    } catch (const std::exception& exception) {
        Error(SCRIPT, "OnRealTimeMessageReceived", "exception-" + TypeName(exception) + "-" + exception.what());
        if (Multiplayer* match = Match()) match->LeaveMatch();
    }
}

// --- sending

void OnlineGame::SendMessageToAll(bool reliable, const std::vector<std::uint8_t>& message) {
    // Without a client the message is dropped without a report.
    if (mClient) mClient->sendMessageToAll(reliable, message);
}

void OnlineGame::SendMessage(bool reliable, const std::string& participantId,
                             const std::vector<std::uint8_t>& message) {
    if (mClient) mClient->sendMessage(reliable, participantId, message);
}

void OnlineGame::SendMessage(bool reliable, const std::vector<std::string>& participantIds,
                             const std::vector<std::uint8_t>& message) {
    // An empty list sends nothing.
    for (const std::string& id : participantIds) SendMessage(reliable, id, message);
}

void OnlineGame::SendToAll(const std::string& text, bool reliable) {
    SendMessageToAll(reliable, MultiplayerCommunication::GetBytes(text));
}

void OnlineGame::SendTo(const std::string& participantId, const std::string& text, bool reliable) {
    SendMessage(reliable, participantId, MultiplayerCommunication::GetBytes(text));
}

void OnlineGame::SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool reliable) {
    // The text is encoded once, and the same bytes go to each recipient.
    SendMessage(reliable, participantIds, MultiplayerCommunication::GetBytes(text));
}

// --- participants

std::optional<OnlineGame::Participant> OnlineGame::GetSelf() const {
    return mClient ? mClient->getSelf() : std::nullopt;
}

// Returns an empty string on failure. The two reports tell a missing self, which includes having
// no client, from a self without an id.
std::string OnlineGame::GetMyId() const {
    const std::optional<Participant> self = GetSelf();
    if (!self) {
        Error(SCRIPT, "GetMyId", "GetSelf-null");
        return "";
    }
    if (self->id.empty()) {
        Error(SCRIPT, "GetMyId", "ParticipantId-null-or-empty");
        return "";
    }
    return self->id;
}

// Follows the same pattern as GetMyId: an empty result has always been reported as an error first.
std::string OnlineGame::GetMyName() const {
    const std::optional<Participant> self = GetSelf();
    if (!self) {
        Error(SCRIPT, "GetMyName", "GetSelf-null");
        return "";
    }
    if (self->displayName.empty()) {
        Error(SCRIPT, "GetMyName", "DisplayName-null-or-empty");
        return "";
    }
    return self->displayName;
}

// Gives an empty list without a client, so loops and counts built on it need no check of their
// own.
std::vector<OnlineGame::Participant> OnlineGame::GetConnectedParticipants() const {
    return mClient ? mClient->getConnectedParticipants() : std::vector<Participant>{};
}

std::vector<std::string> OnlineGame::GetParticipants() const {
    std::vector<std::string> ids;
    for (const Participant& participant : GetConnectedParticipants()) ids.push_back(participant.id);
    return ids;
}

std::optional<OnlineGame::Participant> OnlineGame::GetParticipant(const std::string& participantId) const {
    return mClient ? mClient->getParticipant(participantId) : std::nullopt;
}

// Counts within the connected participants only. With statuses joined, joined and invited in that
// list, the joined count is 2 and the invited count 1; without a client it is 0.
int OnlineGame::CountParticipantsWithStatus(int status) const {
    const std::vector<Participant> participants = GetConnectedParticipants();
    return static_cast<int>(std::count_if(participants.begin(), participants.end(),
                                          [status](const Participant& p) { return p.status == status; }));
}

int OnlineGame::InvitedParticipantsCount() const {
    return CountParticipantsWithStatus(GameServiceClient::STATUS_INVITED);
}
int OnlineGame::JoinedParticipantsCount() const {
    return CountParticipantsWithStatus(GameServiceClient::STATUS_JOINED);
}
int OnlineGame::DeclinedParticipantsCount() const {
    return CountParticipantsWithStatus(GameServiceClient::STATUS_DECLINED);
}

bool OnlineGame::IsRoomConnected() const { return mClient && mClient->isRoomConnected(); }

std::optional<int> OnlineGame::ConnectedParticipantsCount() const {
    // No value means there is no client, which a caller can tell apart from 0, an empty room.
    if (!mClient) return std::nullopt;
    return static_cast<int>(mClient->getConnectedParticipants().size());
}

// --- leaving

void OnlineGame::LeaveRoom() {
    if (!mClient) {
        Error(SCRIPT, "LeaveRoom", "game-service-client-null");
        return;
    }
    mClient->leaveRoom();
}

// Lets the next room open the waiting room again and a new sign-in attempt begin. The remembered
// invitation and the last failure reason are kept.
void OnlineGame::Clear() {
    mWaitingRoomUIShowed = false;
    mAuthenticating = false;
}

// LeaveRoom returns normally without a client, so the flags are cleared in that case as well.
void OnlineGame::LeaveMatch() {
    LeaveRoom();
    Clear();
}

}  // namespace gsd
