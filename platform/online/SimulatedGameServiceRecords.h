#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"

namespace gsd::detail {

// What a simulated game service keeps about its players: accounts, friends, invitations waiting
// for an answer, achievement progress and leaderboard entries. Plain data; the service's lock
// guards it.
class SimulatedGameServiceRecords {
public:
    using Invitation = GameServiceClient::Invitation;

    static constexpr std::int64_t MAX_SCORE = (std::int64_t{1} << 53) - 1;

    explicit SimulatedGameServiceRecords(std::string domain) : mDomain(std::move(domain)) {}

    const std::string& Domain() const { return mDomain; }
    std::string PlayerId(const std::string& user) const { return user + "@" + mDomain; }

    // Empty on success, else the reason: "bad-request" (no name or password), "conflict" (taken).
    std::string Register(const std::string& user, const std::string& password);
    // Empty when the account exists with that password, else "not-authorized".
    std::string CheckPassword(const std::string& user, const std::string& password) const;
    bool Exists(const std::string& playerId) const { return mAccounts.count(playerId) != 0; }
    // The account's name; empty for an unknown id.
    std::string DisplayName(const std::string& playerId) const;

    // Mutual at once; false for an unknown player or oneself.
    bool AddFriend(const std::string& playerId, const std::string& friendId);
    std::vector<std::string> Friends(const std::string& playerId) const;

    void KeepInvitation(const std::string& inviteeId, const Invitation& invitation);
    std::vector<Invitation> Invitations(const std::string& inviteeId) const;
    // Removes and returns that player's invitation.
    std::optional<Invitation> TakeInvitation(const std::string& inviteeId, const std::string& invitationId);
    // The room went away: nobody can answer its invitation any more.
    void WithdrawInvitation(const std::string& invitationId);

    // False for an unknown achievement or a step count below 1.
    bool IncrementAchievement(const std::string& playerId, const std::string& achievementId, int steps);
    // False for an unknown achievement or a percentage outside [0, 100].
    bool ReportAchievementProgress(const std::string& playerId, const std::string& achievementId, double percent);
    // All five, in a fixed order.
    std::vector<GameServiceClient::AchievementProgress> Achievements(const std::string& playerId) const;

    // False for an unknown leaderboard or a value outside [0, MAX_SCORE].
    bool SubmitScore(const std::string& leaderboardId, const std::string& playerId, std::int64_t value);
    GameServiceClient::ScorePage TopScores(const std::string& leaderboardId, int rows) const;
    GameServiceClient::ScorePage PlayerCenteredScores(const std::string& leaderboardId, const std::string& playerId,
                                                      int rows) const;
    std::optional<std::int64_t> Score(const std::string& leaderboardId, const std::string& playerId) const;

private:
    struct Account {
        std::string name;
        std::string password;
        std::set<std::string> friends;
        std::vector<Invitation> invitations;
        std::map<std::string, int> achievementSteps;
    };

    // The leaderboard's entries, best first (ties by player id).
    std::vector<GameServiceClient::Score> Ranked(const std::string& leaderboardId) const;

    std::string mDomain;
    std::map<std::string, Account> mAccounts;                                  // by player id
    std::map<std::string, std::map<std::string, std::int64_t>> mLeaderboards;  // board -> player -> value
};

}  // namespace gsd::detail
