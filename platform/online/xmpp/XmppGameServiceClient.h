#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/xmpp/XmppAccountStore.h"
#include "platform/online/xmpp/XmppConnection.h"
#include "platform/online/xmpp/XmppGameServiceQueries.h"
#include "platform/online/xmpp/XmppMatchStanzas.h"
#include "platform/online/xmpp/XmppRoom.h"
#include "platform/online/xmpp/XmppRoster.h"

namespace gsd {

// The game service over XMPP (docs/online-protocol.md): the account is an XMPP account kept in the
// data directory, friends are the roster, a room is a multi-user chat room, invitations are direct
// invitations (those sent while this player was offline come from the server's offline storage
// after sign-in), match texts are private messages, and quick match, scores and achievements are
// asked of the game service component. Everything runs on the connection's thread; what queries
// read is copied out under a lock.
class XmppGameServiceClient : public GameServiceClient {
public:
    struct Options {
        xmpp::XmppServer server;  // the service the sign-in panel's default domain stands for
        std::filesystem::path accountFile;
        // Where reports go (refused input, lost connections); never given a password.
        std::function<void(const std::string& message)> report;
        xmpp::XmppTiming timing;
    };

    // A quick-match room whose other player has not come within this time is given up.
    static constexpr std::chrono::seconds QUICK_MATCH_JOIN_TIME_LIMIT{30};
    // A room that was still being set up by its creator is tried again this often, this far apart.
    static constexpr int JOIN_ATTEMPTS = 20;
    static constexpr std::chrono::milliseconds JOIN_RETRY_INTERVAL{500};
    // Invitations kept for the inbox; the oldest goes first.
    static constexpr std::size_t MAX_INVITATIONS = 50;

    explicit XmppGameServiceClient(Options options);
    ~XmppGameServiceClient() override;

    void setListener(std::shared_ptr<Listener> listener) override;

    bool isSignedIn() const override;
    bool hasStoredAccount() const override;
    void authenticate(bool silent) override;
    void signIn(const Account& account, bool createAccount) override;
    void signOut() override;
    std::string playerId() const override;
    std::string playerName() const override;

    void loadFriends(std::function<void(bool success, std::vector<Friend> friends)> done) override;
    void addFriend(const std::string& playerId, Completion done) override;
    void loadInvitations(std::function<void(bool success, std::vector<Invitation> invitations)> done) override;

    void createQuickGame(int minOpponents, int maxOpponents, int variant) override;
    void createWithInvitees(const std::vector<std::string>& inviteeIds, int variant) override;
    void acceptInvitation(const std::string& invitationId) override;
    void declineInvitation(const std::string& invitationId) override;
    void sendMessageToAll(bool reliable, const std::vector<std::uint8_t>& data) override;
    void sendMessage(bool reliable, const std::string& participantId, const std::vector<std::uint8_t>& data) override;
    std::optional<Participant> getSelf() const override;
    std::vector<Participant> getConnectedParticipants() const override;
    std::optional<Participant> getParticipant(const std::string& participantId) const override;
    bool isRoomConnected() const override;
    void leaveRoom() override;

    void incrementAchievement(const std::string& achievementId, int steps, Completion done) override;
    void reportAchievementProgress(const std::string& achievementId, double percent, Completion done) override;
    void loadAchievements(std::function<void(bool success, std::vector<AchievementProgress>)> done) override;
    void loadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                  std::function<void(ScorePage page)> done) override;
    void loadTopScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done) override;
    void submitScore(const std::string& leaderboardId, std::int64_t score, Completion done) override;

private:
    enum class RoomKind { QuickMatch, Inviter, Invitee };

    // What the queries read, copied out on every change.
    struct Snapshot {
        bool signedIn = false;
        std::string self;
        bool roomConnected = false;
        std::vector<Participant> connected;
        std::vector<Participant> members;  // everyone expected in the room, with their status
    };

    // --- on the connection's thread
    void StartSignIn(const Account& account, bool createAccount, bool storeAccount);
    void OnSignInDone(const Account& account, bool storeAccount, bool success, const std::string& reason);
    void OnStanza(xmpp::StanzaView stanza);
    void OnMessage(xmpp::StanzaView message);
    void OnPresence(xmpp::StanzaView presence);
    void OnIq(xmpp::StanzaView iq);
    void OnInvitation(const xmpp::ReceivedInvitation& invitation);
    void OnDeclined(const std::string& from, const std::string& room);
    void OnText(const xmpp::ReceivedText& text, bool groupchat);
    void OnMatched(const xmpp::Matched& matched);
    void OnRoomPresence(xmpp::StanzaView presence);
    void OnRoomCreated();
    void OnConnectionLost();
    void EnterRoom(const std::string& room, std::vector<std::string> players, RoomKind kind, int variant);
    void JoinRoom();
    void JoinRoomLater();  // after JOIN_RETRY_INTERVAL, unless the room is gone or joined by then
    void FailRoomSetup(const std::string& why);
    void ForgetRoom(bool tellServer);
    void SendText(const std::string& participantId, const std::vector<std::uint8_t>& data);
    void Publish();
    void Report(const std::string& message) const;
    std::string ConferenceDomain() const;

    // Runs `call` with the listener, unless none is set.
    void Notify(const std::function<void(Listener&)>& call);
    // Runs a completion, unless setListener(nullptr) closed the client's callbacks.
    void Complete(const std::function<void()>& call);

    Options mOptions;
    xmpp::XmppAccountStore mAccounts;

    // Held while a callback runs, so that setListener(nullptr) from another thread waits for it.
    mutable std::recursive_mutex mCallbackMutex;
    std::shared_ptr<Listener> mListener;
    bool mCallbacksClosed = false;

    mutable std::mutex mSnapshotMutex;
    Snapshot mSnapshot;

    // --- owned by the connection's thread
    bool mSigningIn = false;
    std::string mSelf;
    xmpp::XmppRoster mRoster;
    std::vector<Invitation> mInvitations;
    bool mQueued = false;
    int mQueuedVariant = 0;
    std::optional<xmpp::XmppRoom> mRoom;
    RoomKind mRoomKind = RoomKind::QuickMatch;
    int mRoomVariant = 0;
    bool mRoomConnected = false;
    int mJoinAttemptsLeft = 0;
    std::uint64_t mTextsSent = 0;                         // in this room, the last text's number
    std::map<std::string, std::uint64_t> mTextsReceived;  // in this room, each peer's last text's number
    std::uint64_t mRoomGeneration = 0;                    // tells a room's timers from those of a later one

    // Last: its thread stops first when the client goes.
    std::unique_ptr<xmpp::XmppConnection> mConnection;
    std::unique_ptr<xmpp::XmppGameServiceQueries> mQueries;
};

}  // namespace gsd
