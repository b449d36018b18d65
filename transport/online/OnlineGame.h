#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/MatchHooks.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/online/GameServiceClient.h"
#include "platform/plugins/PluginRegistry.h"
#include "transport/PluginCallbackHandOff.h"

namespace gsd {

class Multiplayer;
class OnlineLobby;

// The game's side of the online game service: signs the player in and out, enters two-player rooms
// (quick game, inviting friends, the invitations inbox, an invitation's answer), turns the room's
// events into calls on the match and the online screen, and carries the wire texts as UTF-8 bytes.
// One per scene (device); every callback of the client is handed to this scene's frame thread in
// arrival order and handled there, and so is every completion passed to the Load/Add operations.
//
// Registered in its scene as itself, as the online message transport and the online match
// transport; once it has made its client (at the first frame), also as the room status and its
// client as GameServiceClient for the achievements and the leaderboard. Without a client plugin in
// the registry it is not available: every operation that needs the service does nothing but say so
// ("Online play is not available").
class OnlineGame : public Component,
                   public MessageTransportFor<MultiplayerMatch::Technology::Online>,
                   public MatchTransportFor<MultiplayerMatch::Technology::Online>,
                   public OnlineRoomStatus {
public:
    using Participant = GameServiceClient::Participant;
    using Invitation = GameServiceClient::Invitation;
    using Friend = GameServiceClient::Friend;
    using Account = GameServiceClient::Account;
    using ScorePage = GameServiceClient::ScorePage;
    using AchievementProgress = GameServiceClient::AchievementProgress;
    using Completion = GameServiceClient::Completion;

    static constexpr const char* GOOGLE_PLUS_AUTO_SIGN_IN = "google_plus_auto_sign_in";
    static constexpr const char* NOT_AVAILABLE_TEXT = "Online play is not available";
    static constexpr int MIN_OPPONENTS = 1;
    static constexpr int MAX_OPPONENTS = 1;
    static constexpr int ROOM_VARIANT = 0;

    // The client is made from `registry`, which the caller owns and keeps alive.
    explicit OnlineGame(PluginRegistry& registry);
    ~OnlineGame() override;

    static OnlineGame* Instance() { return CurrentInstance<OnlineGame>(); }

    // Whether a client plugin was made.
    bool IsAvailable() const { return mClient != nullptr; }

    // --- signing in
    bool Authenticated() const;
    bool Authenticating() const { return mAuthenticating; }
    void Authenticate(bool silent);
    // From the sign-in panel: signs in with that account (registering it first when asked).
    void SignIn(const Account& account, bool createAccount);
    void SignOut();
    // Why the last sign-in failed ("not-authorized", "conflict", ...); empty after a success.
    const std::string& LastSignInFailure() const { return mLastSignInFailure; }

    // --- into a room
    void QuickGame();
    void InviteFriends();
    void ShowInvitations();
    // Answers the last invitation received.
    void AcceptInvitation();
    void DeclineInvitation();
    // The friend picker's choice: a room with these players invited.
    void InviteToRoom(const std::vector<std::string>& inviteeIds);
    // A row of the invitations inbox.
    void AcceptInvitation(const std::string& invitationId);
    const std::optional<std::string>& InvitationId() const { return mInvitationId; }

    // --- for our own panels; each completion runs on the frame thread
    void LoadFriends(std::function<void(bool success, std::vector<Friend> friends)> done);
    void AddFriend(const std::string& playerId, Completion done);
    void LoadInvitations(std::function<void(bool success, std::vector<Invitation> invitations)> done);
    void LoadAchievements(std::function<void(bool success, std::vector<AchievementProgress> achievements)> done);
    void LoadTopScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done);
    void LoadPlayerCenteredScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done);

    // --- sending
    void SendMessageToAll(bool reliable, const std::vector<std::uint8_t>& message);
    void SendMessage(bool reliable, const std::string& participantId, const std::vector<std::uint8_t>& message);
    // One call per id, in list order.
    void SendMessage(bool reliable, const std::vector<std::string>& participantIds,
                     const std::vector<std::uint8_t>& message);

    // --- participants
    std::string GetMyId() const;
    std::string GetMyName() const;
    std::optional<Participant> GetSelf() const;
    // The room's connected participants, in the service's order.
    std::vector<Participant> GetConnectedParticipants() const;
    std::optional<Participant> GetParticipant(const std::string& participantId) const;
    int InvitedParticipantsCount() const;
    int JoinedParticipantsCount() const;
    int DeclinedParticipantsCount() const;

    // --- leaving
    // These participants are gone (also the ping time-out's way of declaring a peer gone).
    void OnPeersDisconnected(const std::vector<std::string>& participantIds);
    void LeaveRoom();
    void Clear();

    // --- MatchTransport
    std::string MyId() const override { return GetMyId(); }
    std::string MyName() const override { return GetMyName(); }
    // The ids of the room's connected participants, in the service's order.
    std::vector<std::string> GetParticipants() const override;
    void LeaveMatch() override;
    bool IsInitialized() const override { return IsAvailable(); }

    // --- MessageTransport
    void SendToAll(const std::string& text, bool reliable) override;
    void SendTo(const std::string& participantId, const std::string& text, bool reliable) override;
    void SendTo(const std::vector<std::string>& participantIds, const std::string& text, bool reliable) override;
    void OnPeerLeft(const std::string& participantId) override { OnPeersDisconnected({participantId}); }

    // --- OnlineRoomStatus
    bool IsRoomConnected() const override;
    std::optional<int> ConnectedParticipantsCount() const override;

protected:
    void Awake() override;
    void Start() override;

private:
    class ClientListener;

    // --- the client's callbacks, on the frame thread
    void OnSignInCompleted(bool success, const std::string& reason);
    void OnCredentialsNeeded();
    void OnSignedOut(bool connectionLost);
    void OnInvitationReceived(const Invitation& invitation, bool shouldAutoAccept);
    void OnRoomSetupProgress(float percent);
    void OnRoomConnected(bool success);
    void OnLeftRoom();
    void OnParticipantLeft(const Participant& participant);
    void OnPeersConnected(const std::vector<std::string>& participantIds);
    void OnRealTimeMessageReceived(bool isReliable, const std::string& senderId, const std::vector<std::uint8_t>& data);

    // Hands a call from the client's threads to this scene's frame thread; dropped once this object is gone.
    PluginCallbackHandOff<OnlineGame> Hand() const { return {GetScene().Queue(), mCallbackTarget}; }
    // False (and the player told) without a client.
    bool RequireClient() const;
    void EnterRoomSetup(std::optional<MultiplayerMatch::CommunicationRole> role);
    void TestInternetConnection() const;
    void LogEvent(const char* parameterName, const char* value) const;
    int CountParticipantsWithStatus(int status) const;
    OnlineLobby* Lobby() const;
    Multiplayer* Match() const;

    PluginRegistry& mRegistry;
    std::unique_ptr<GameServiceClient> mClient;
    // What the client's listener hands its calls to; calls still queued when this object goes find
    // nothing.
    std::shared_ptr<OnlineGame*> mCallbackTarget;
    bool mAuthenticating = false;
    bool mSilentAttempt = false;
    std::optional<std::string> mInvitationId;
    bool mWaitingRoomUIShowed = false;
    std::string mLastSignInFailure;
};

}  // namespace gsd
