/*
 * Keeps accounts, friendships, invitations, achievement steps and scores in memory and hands them
 * out as copies. A player id is the key that ties it together: Register creates the account under
 * that id, and nothing is stored for an id without one. Friends, invitations and achievement steps
 * live inside the account, while scores sit in a separate map by board and player. Scores are kept
 * without a rank; both page queries rank the whole board again on each call through Ranked.
 */
#include "platform/online/SimulatedGameServiceRecords.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gsd::detail {

namespace {

// totalSteps is the count at which the achievement is complete; with 1, a single step does it.
struct AchievementDefinition {
    const char* id;
    int totalSteps;
};

// The order of the entries is the order in which Achievements() lists them. The size is written
// out, so it has to change with the list: a size larger than the list would leave an entry with a
// null id, which the comparison in FindAchievement cannot take.
constexpr std::array<AchievementDefinition, 5> ACHIEVEMENTS = {{{"achievement_destroyer", 100},
                                                                {"achievement_recon", 1},
                                                                {"achievement_no_hesitations", 1},
                                                                {"achievement_admiral", 1},
                                                                {"achievement_admiral_of_the_fleet", 10}}};

// SubmitScore turns away ids that are not listed here before it touches mLeaderboards, so no other
// board comes into being.
constexpr std::array<const char*, 2> LEADERBOARDS = {"leaderboard_singleplayer", "leaderboard_multiplayer"};

// Gives a pointer into the constant table, which stays valid for the whole run, or null for an
// unknown id. The match is exact, case included.
const AchievementDefinition* FindAchievement(const std::string& id) {
    const auto it = std::find_if(ACHIEVEMENTS.begin(), ACHIEVEMENTS.end(),
                                 [&id](const AchievementDefinition& a) { return id == a.id; });
    return it == ACHIEVEMENTS.end() ? nullptr : &*it;
}

bool KnownLeaderboard(const std::string& id) {
    return std::any_of(LEADERBOARDS.begin(), LEADERBOARDS.end(), [&id](const char* board) { return id == board; });
}

}  // namespace

std::string SimulatedGameServiceRecords::Register(const std::string& user, const std::string& password) {
    // PlayerId joins name and domain with an '@', so a name with its own '@' would give an id that
    // cannot be split clearly.
    if (user.empty() || password.empty() || user.find('@') != std::string::npos) return "bad-request";
    // try_emplace leaves an existing account as it is, so registering a taken name cannot replace
    // its password.
    const auto [it, added] = mAccounts.try_emplace(PlayerId(user));
    if (!added) return "conflict";
    it->second.name = user;
    it->second.password = password;
    return "";
}

// A wrong password and an unknown name give the same answer, so the caller cannot tell the two
// apart.
std::string SimulatedGameServiceRecords::CheckPassword(const std::string& user, const std::string& password) const {
    const auto it = mAccounts.find(PlayerId(user));
    return it != mAccounts.end() && it->second.password == password ? "" : "not-authorized";
}

std::string SimulatedGameServiceRecords::DisplayName(const std::string& playerId) const {
    const auto it = mAccounts.find(playerId);
    return it == mAccounts.end() ? "" : it->second.name;
}

bool SimulatedGameServiceRecords::AddFriend(const std::string& playerId, const std::string& friendId) {
    const auto player = mAccounts.find(playerId);
    const auto other = mAccounts.find(friendId);
    // Both accounts are looked up before either is changed, so an unknown id on one side cannot
    // leave a one-sided friendship.
    if (player == mAccounts.end() || other == mAccounts.end() || player == other) return false;
    // The friends are sets: adding the same friend again changes nothing and still returns true.
    player->second.friends.insert(friendId);
    other->second.friends.insert(playerId);
    return true;
}

std::vector<std::string> SimulatedGameServiceRecords::Friends(const std::string& playerId) const {
    const auto it = mAccounts.find(playerId);
    if (it == mAccounts.end()) return {};
    return {it->second.friends.begin(), it->second.friends.end()};
}

// An unknown invitee is ignored without a sign to the caller. Ids are not compared, so one kept
// twice is listed twice, and TakeInvitation removes the older first.
void SimulatedGameServiceRecords::KeepInvitation(const std::string& inviteeId, const Invitation& invitation) {
    const auto it = mAccounts.find(inviteeId);
    if (it != mAccounts.end()) it->second.invitations.push_back(invitation);
}

std::vector<SimulatedGameServiceRecords::Invitation> SimulatedGameServiceRecords::Invitations(
    const std::string& inviteeId) const {
    const auto it = mAccounts.find(inviteeId);
    return it == mAccounts.end() ? std::vector<Invitation>{} : it->second.invitations;
}

std::optional<SimulatedGameServiceRecords::Invitation> SimulatedGameServiceRecords::TakeInvitation(
    const std::string& inviteeId, const std::string& invitationId) {
    const auto account = mAccounts.find(inviteeId);
    if (account == mAccounts.end()) return std::nullopt;
    std::vector<Invitation>& invitations = account->second.invitations;
    const auto it = std::find_if(invitations.begin(), invitations.end(),
                                 [&invitationId](const Invitation& i) { return i.id == invitationId; });
    if (it == invitations.end()) return std::nullopt;
    // Copied out before the erase, which ends the life of the element the iterator points at.
    Invitation taken = *it;
    invitations.erase(it);
    return taken;
}

// The invitee is not given, so all accounts are searched; an invitation that went to several
// players under one id disappears for each of them.
void SimulatedGameServiceRecords::WithdrawInvitation(const std::string& invitationId) {
    for (auto& [id, account] : mAccounts)
        std::erase_if(account.invitations, [&invitationId](const Invitation& i) { return i.id == invitationId; });
}

bool SimulatedGameServiceRecords::IncrementAchievement(const std::string& playerId, const std::string& achievementId,
                                                       int steps) {
    const AchievementDefinition* definition = FindAchievement(achievementId);
    const auto account = mAccounts.find(playerId);
    if (!definition || account == mAccounts.end() || steps < 1) return false;
    // Creates the entry at 0 on first use. It comes after the checks, so a refused call leaves no
    // entry behind.
    int& current = account->second.achievementSteps[achievementId];
    // The steps are capped before they are added, so a huge count cannot overflow the int. With a
    // total of 100, 95 done and 2147483647 more, the inner min gives 100, the sum is 195 and 100
    // is stored.
    current = std::min(definition->totalSteps, current + std::min(steps, definition->totalSteps));
    return true;
}

bool SimulatedGameServiceRecords::ReportAchievementProgress(const std::string& playerId,
                                                            const std::string& achievementId, double percent) {
    const AchievementDefinition* definition = FindAchievement(achievementId);
    const auto account = mAccounts.find(playerId);
    // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
    // as well.
    if (!definition || account == mAccounts.end() || !(percent >= 0.0 && percent <= 100.0)) return false;
    // Rounded down, so a step begun does not count: 55 percent of 10 steps is 5.5 and gives 5, and
    // a one-step achievement stays at 0 until 100 percent.
    const int steps = static_cast<int>(std::floor(percent / 100.0 * definition->totalSteps));
    int& current = account->second.achievementSteps[achievementId];
    // Progress does not go back: a report worth 30 steps after one worth 50 leaves 50.
    current = std::max(current, steps);
    return true;
}

// Walks the table rather than the stored steps, so achievements without progress appear with 0
// steps, and an unknown player gets the full list at 0.
std::vector<GameServiceClient::AchievementProgress> SimulatedGameServiceRecords::Achievements(
    const std::string& playerId) const {
    const auto account = mAccounts.find(playerId);
    std::vector<GameServiceClient::AchievementProgress> progress;
    for (const AchievementDefinition& definition : ACHIEVEMENTS) {
        int steps = 0;
        if (account != mAccounts.end())
            if (const auto it = account->second.achievementSteps.find(definition.id);
                it != account->second.achievementSteps.end())
                steps = it->second;
        progress.push_back({definition.id, steps, definition.totalSteps, steps >= definition.totalSteps});
    }
    return progress;
}

// The latest value replaces the one before, even a higher one. The player must have an account, so
// Ranked can find a name for each entry.
bool SimulatedGameServiceRecords::SubmitScore(const std::string& leaderboardId, const std::string& playerId,
                                              std::int64_t value) {
    if (!KnownLeaderboard(leaderboardId) || !Exists(playerId) || value < 0 || value > MAX_SCORE) return false;
    mLeaderboards[leaderboardId][playerId] = value;
    return true;
}

std::vector<GameServiceClient::Score> SimulatedGameServiceRecords::Ranked(const std::string& leaderboardId) const {
    std::vector<GameServiceClient::Score> scores;
    const auto board = mLeaderboards.find(leaderboardId);
    if (board == mLeaderboards.end()) return scores;
    for (const auto& [playerId, value] : board->second) scores.push_back({0, playerId, DisplayName(playerId), value});
    // The map hands out entries by player id and the stable sort keeps that order among equal
    // values. Two players with 500 points each therefore get ranks 1 and 2 by id, not a shared
    // rank.
    std::stable_sort(
        scores.begin(), scores.end(),
        [](const GameServiceClient::Score& a, const GameServiceClient::Score& b) { return a.value > b.value; });
    for (std::size_t i = 0; i < scores.size(); ++i) scores[i].rank = static_cast<std::int64_t>(i) + 1;
    return scores;
}

// An unknown board or fewer than one row gives a default page; a known board without scores gives
// a page marked true with no rows.
GameServiceClient::ScorePage SimulatedGameServiceRecords::TopScores(const std::string& leaderboardId, int rows) const {
    if (!KnownLeaderboard(leaderboardId) || rows < 1) return {};
    std::vector<GameServiceClient::Score> scores = Ranked(leaderboardId);
    if (scores.size() > static_cast<std::size_t>(rows)) scores.resize(static_cast<std::size_t>(rows));
    return {true, std::move(scores)};
}

GameServiceClient::ScorePage SimulatedGameServiceRecords::PlayerCenteredScores(const std::string& leaderboardId,
                                                                               const std::string& playerId,
                                                                               int rows) const {
    if (!KnownLeaderboard(leaderboardId) || rows < 1) return {};
    const std::vector<GameServiceClient::Score> scores = Ranked(leaderboardId);
    const auto own = std::find_if(scores.begin(), scores.end(),
                                  [&playerId](const GameServiceClient::Score& s) { return s.playerId == playerId; });
    if (own == scores.end()) return {true, {}};
    const auto ownIndex = static_cast<std::ptrdiff_t>(own - scores.begin());
    const auto count = static_cast<std::ptrdiff_t>(scores.size());
    // Puts the player in the middle and then shifts the window to stay on the board. With 10
    // scores and 5 rows, index 4 starts at 2, index 0 would start at -2 and is moved to 0, and
    // index 9 would start at 7 and is moved to 5. With an even row count the extra row falls below
    // the player. The inner max keeps the upper limit at 0 or more when the board is shorter than
    // the page, because clamp needs its limits in order.
    const std::ptrdiff_t first =
        std::clamp<std::ptrdiff_t>(ownIndex - (rows - 1) / 2, 0, std::max<std::ptrdiff_t>(0, count - rows));
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>(count, first + rows);
    return {true, {scores.begin() + first, scores.begin() + last}};
}

// No board entry yet, an unknown board and an unknown player all give nullopt; a submitted 0 comes
// back as a value.
std::optional<std::int64_t> SimulatedGameServiceRecords::Score(const std::string& leaderboardId,
                                                               const std::string& playerId) const {
    const auto board = mLeaderboards.find(leaderboardId);
    if (board == mLeaderboards.end()) return std::nullopt;
    const auto entry = board->second.find(playerId);
    return entry == board->second.end() ? std::nullopt : std::optional<std::int64_t>(entry->second);
}

}  // namespace gsd::detail
