#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugins/Plugin.h"

namespace gsd {

// The online game service's client: sign-in, friends, invitations, two-player rooms whose byte
// messages arrive reliably and in order, achievements and leaderboards. Created by CLASS_NAME from
// a PluginRegistry (the XMPP client in the game, an in-process simulator in tests).
//
// Queries answer at once from any thread. Every other call returns at once; its outcome arrives
// later on a thread of the implementation, never inside the call, through the Listener or through
// the completion passed with the call. Once setListener(nullptr) or the destructor has returned, no
// listener method or completion runs or will run (called from inside a callback, the running one
// still finishes).
class GameServiceClient : public Plugin {
public:
    static constexpr std::string_view CLASS_NAME = "gsd.online.GameServiceClient";

    // A room member's status as the service reports it.
    static constexpr int STATUS_INVITED = 1;
    static constexpr int STATUS_JOINED = 2;
    static constexpr int STATUS_DECLINED = 3;

    // A room member. The id is stable for the room (the account's bare address online) and every
    // device lists the connected participants in the same order.
    struct Participant {
        std::string id;
        std::string displayName;
        int status = STATUS_JOINED;
    };

    struct Invitation {
        std::string id;  // what acceptInvitation and declineInvitation take
        std::string inviterId;
        std::string inviterName;
        int variant = 0;
    };

    struct Friend {
        std::string id;
        std::string displayName;
        bool online = false;
    };

    // What the sign-in panel asks for. The password is a secret: never logged, shown or stored in
    // the clear outside the account file.
    struct Account {
        std::string server;   // the service's domain
        std::string user;     // the account name on that server
        std::string password;
    };

    struct Score {
        std::int64_t rank = 0;  // 1 = best
        std::string playerId;
        std::string displayName;
        std::int64_t value = 0;
    };

    struct ScorePage {
        bool valid = false;  // false: the service could not answer
        std::vector<Score> scores;
    };

    struct AchievementProgress {
        std::string id;
        int currentSteps = 0;
        int totalSteps = 1;  // 1 for an achievement that is only unlocked
        bool unlocked = false;
    };

    using Completion = std::function<void(bool success)>;

    // The service's events, on the client's thread; the game hands each to its frame thread.
    class Listener {
    public:
        virtual ~Listener() = default;

        // authenticate or signIn finished. `reason` is a short text for the log and the panel
        // ("not-authorized", "conflict", "connection-failed", ...), empty on success.
        virtual void onSignInCompleted(bool success, const std::string& reason) = 0;
        // A non-silent authenticate found no stored account: the game shows its sign-in panel,
        // which then calls signIn.
        virtual void onCredentialsNeeded() = 0;
        // Signed out by signOut, or the connection was lost and could not be resumed (a room in
        // progress first gets onPeersDisconnected for every other participant, then onLeftRoom).
        virtual void onSignedOut(bool connectionLost) = 0;

        // Also for invitations kept by the service while this player was offline, after sign-in.
        virtual void onInvitationReceived(const Invitation& invitation, bool shouldAutoAccept) = 0;

        // The room listener, in the order the service reports a room's life.
        virtual void onRoomSetupProgress(float percent) = 0;
        virtual void onRoomConnected(bool success) = 0;
        virtual void onLeftRoom() = 0;
        // Also a participant who declined the invitation (status STATUS_DECLINED).
        virtual void onParticipantLeft(const Participant& participant) = 0;
        virtual void onPeersConnected(const std::vector<std::string>& participantIds) = 0;
        virtual void onPeersDisconnected(const std::vector<std::string>& participantIds) = 0;
        virtual void onRealTimeMessageReceived(bool isReliable, const std::string& senderId,
                                               const std::vector<std::uint8_t>& data) = 0;
    };

    // Keeps the listener until it is replaced, cleared with null, or the client is destroyed.
    virtual void setListener(std::shared_ptr<Listener> listener) = 0;

    // --- signing in
    virtual bool isSignedIn() const = 0;
    virtual bool hasStoredAccount() const = 0;
    // Signs in with the stored account. Without one: silent → onSignInCompleted(false, "no-account"),
    // otherwise onCredentialsNeeded.
    virtual void authenticate(bool silent) = 0;
    // Signs in with what the sign-in panel gathered, first registering the account when
    // `createAccount`; on success the account is stored for the next authenticate.
    virtual void signIn(const Account& account, bool createAccount) = 0;
    virtual void signOut() = 0;
    // The signed-in player's id and display name; empty when signed out.
    virtual std::string playerId() const = 0;
    virtual std::string playerName() const = 0;

    // --- friends and invitations
    virtual void loadFriends(std::function<void(bool success, std::vector<Friend> friends)> done) = 0;
    // Asks that player to become a friend (they appear in loadFriends once they agree).
    virtual void addFriend(const std::string& playerId, Completion done) = 0;
    // Invitations waiting for an answer, including those received while offline.
    virtual void loadInvitations(std::function<void(bool success, std::vector<Invitation> invitations)> done) = 0;

    // --- rooms (this device takes part in at most one)
    virtual void createQuickGame(int minOpponents, int maxOpponents, int variant) = 0;
    virtual void createWithInvitees(const std::vector<std::string>& inviteeIds, int variant) = 0;
    virtual void acceptInvitation(const std::string& invitationId) = 0;
    // Tells the inviter; no room events follow here.
    virtual void declineInvitation(const std::string& invitationId) = 0;
    virtual void sendMessageToAll(bool reliable, const std::vector<std::uint8_t>& data) = 0;
    virtual void sendMessage(bool reliable, const std::string& participantId, const std::vector<std::uint8_t>& data) = 0;
    virtual std::optional<Participant> getSelf() const = 0;
    // The room's connected participants, this player included, in the service's order.
    virtual std::vector<Participant> getConnectedParticipants() const = 0;
    virtual std::optional<Participant> getParticipant(const std::string& participantId) const = 0;
    virtual bool isRoomConnected() const = 0;
    virtual void leaveRoom() = 0;

    // --- achievements and leaderboards (ids are the game's achievement and leaderboard names)
    virtual void incrementAchievement(const std::string& achievementId, int steps, Completion done) = 0;
    // 100.0 unlocks.
    virtual void reportAchievementProgress(const std::string& achievementId, double percent, Completion done) = 0;
    virtual void loadAchievements(std::function<void(bool success, std::vector<AchievementProgress>)> done) = 0;
    // The rows around this player's own entry (rows = 1: only that entry; none when it has no score).
    virtual void loadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                          std::function<void(ScorePage page)> done) = 0;
    virtual void loadTopScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done) = 0;
    // Posts the player's score; the service keeps it as the player's entry.
    virtual void submitScore(const std::string& leaderboardId, std::int64_t score, Completion done) = 0;
};

}  // namespace gsd
