/*
 * Puts an observer in front of a game service client without the game noticing, since both share
 * one interface. Sign-in, friends, invitations, rooms, achievements and scores are forwarded
 * inline and leave the watch untouched. Only setListener and the two send methods do more than
 * forward, because room texts pass through them. No answer is cached, so each query reflects what
 * the wrapped client says at that moment.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ObservedWifiP2p.h"
#include "platform/online/GameServiceClient.h"

namespace gsd {

// A game service client that passes every call and callback through to another one and keeps a
// RadioWatch up to date with the room's texts. The watch must outlive the client.
class ObservedGameServiceClient final : public GameServiceClient {
public:
    // Takes sole ownership of the client, which must not be null, as no method checks it before
    // use.
    ObservedGameServiceClient(std::unique_ptr<GameServiceClient> client, RadioWatch& watch);

    // Texts received are counted only through the wrapper that this call installs. A listener set
    // directly on the wrapped client would bypass the watch.
    void setListener(std::shared_ptr<Listener> listener) override;
    // The const queries can forward because a const unique_ptr still gives access to a client that
    // is not const. Which overload runs is settled by the interface, not by this class.
    bool isSignedIn() const override { return mClient->isSignedIn(); }
    bool hasStoredAccount() const override { return mClient->hasStoredAccount(); }
    void authenticate(bool silent) override { mClient->authenticate(silent); }
    void signIn(const Account& account, bool createAccount) override { mClient->signIn(account, createAccount); }
    void signOut() override { mClient->signOut(); }
    std::string playerId() const override { return mClient->playerId(); }
    std::string playerName() const override { return mClient->playerName(); }
    // The completion is taken by value and moved on, so the wrapped client calls the caller's own
    // function and this class plays no part in when or on which thread that happens. The other
    // methods that take a completion work the same way.
    void loadFriends(std::function<void(bool success, std::vector<Friend> friends)> done) override {
        mClient->loadFriends(std::move(done));
    }
    void addFriend(const std::string& playerId, Completion done) override {
        mClient->addFriend(playerId, std::move(done));
    }
    void loadInvitations(std::function<void(bool success, std::vector<Invitation> invitations)> done) override {
        mClient->loadInvitations(std::move(done));
    }
    void createQuickGame(int minOpponents, int maxOpponents, int variant) override {
        mClient->createQuickGame(minOpponents, maxOpponents, variant);
    }
    void createWithInvitees(const std::vector<std::string>& inviteeIds, int variant) override {
        mClient->createWithInvitees(inviteeIds, variant);
    }
    void acceptInvitation(const std::string& invitationId) override { mClient->acceptInvitation(invitationId); }
    void declineInvitation(const std::string& invitationId) override { mClient->declineInvitation(invitationId); }
    // The payload is bytes here, while the watch compares strings, so both send methods convert a
    // copy for the watch and pass the original bytes on untouched.
    void sendMessageToAll(bool reliable, const std::vector<std::uint8_t>& data) override;
    void sendMessage(bool reliable, const std::string& participantId, const std::vector<std::uint8_t>& data) override;
    // An empty optional from the wrapped client comes back as it is, and the caller has to check
    // for it.
    std::optional<Participant> getSelf() const override { return mClient->getSelf(); }
    std::vector<Participant> getConnectedParticipants() const override { return mClient->getConnectedParticipants(); }
    std::optional<Participant> getParticipant(const std::string& participantId) const override {
        return mClient->getParticipant(participantId);
    }
    bool isRoomConnected() const override { return mClient->isRoomConnected(); }
    void leaveRoom() override { mClient->leaveRoom(); }
    void incrementAchievement(const std::string& achievementId, int steps, Completion done) override {
        mClient->incrementAchievement(achievementId, steps, std::move(done));
    }
    void reportAchievementProgress(const std::string& achievementId, double percent, Completion done) override {
        mClient->reportAchievementProgress(achievementId, percent, std::move(done));
    }
    void loadAchievements(std::function<void(bool success, std::vector<AchievementProgress>)> done) override {
        mClient->loadAchievements(std::move(done));
    }
    void loadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                  std::function<void(ScorePage page)> done) override {
        mClient->loadPlayerCenteredScores(leaderboardId, rows, std::move(done));
    }
    void loadTopScores(const std::string& leaderboardId, int rows, std::function<void(ScorePage page)> done) override {
        mClient->loadTopScores(leaderboardId, rows, std::move(done));
    }
    void submitScore(const std::string& leaderboardId, std::int64_t score, Completion done) override {
        mClient->submitScore(leaderboardId, score, std::move(done));
    }

private:
    // Owned here, so destroying this object also destroys the wrapped client, along with any
    // reference it holds to the listener wrapper.
    std::unique_ptr<GameServiceClient> mClient;
    // Also handed to each listener wrapper. The watch therefore has to outlive any wrapper that
    // still receives callbacks, not just this object.
    RadioWatch& mWatch;
};

}  // namespace gsd
