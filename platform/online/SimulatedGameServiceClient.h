/*
 * Declares the client that a simulated device's registry hands out as a GameServiceClient. An
 * object is no more than a handle: a reference to the shared core, a device number and a token,
 * all set at construction. Sign-in, room and listener state stay in the core, so a new override
 * should forward there rather than keep a copy that could go stale.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/SimulatedGameServiceCore.h"

namespace gsd {

// One simulated device's game service client, made by the registry of that device's scene. It only
// forwards to the service; what each call does is described at SimulatedGameService. Destroying it
// takes the device offline: no callback of it runs afterwards.
class SimulatedGameServiceClient final : public GameServiceClient {
public:
    // Meant for the factory that SimulatedGameService::AddDevice registers, which attaches the
    // device first and passes the token it got.
    SimulatedGameServiceClient(std::shared_ptr<detail::SimulatedGameServiceCore> service, int device,
                               std::uint64_t token);
    ~SimulatedGameServiceClient() override;

    void setListener(std::shared_ptr<Listener> listener) override;
    bool isSignedIn() const override;
    // The one query answered for the device rather than for this client.
    bool hasStoredAccount() const override;
    void authenticate(bool silent) override;
    void signIn(const Account& account, bool createAccount) override;
    void signOut() override;
    std::string playerId() const override;
    // Derived from playerId, so the two agree and both are empty when signed out.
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
    // Shared ownership: the core outlives the SimulatedGameService while a client still holds it,
    // so late calls and the destructor reach a live object.
    std::shared_ptr<detail::SimulatedGameServiceCore> mService;
    int mDevice;
    // Tells this client from others made for the same device; never 0 when it comes from the
    // factory, which makes no client for that value.
    std::uint64_t mToken;
};

}  // namespace gsd
