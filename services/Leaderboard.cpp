/*
 * Adds an increment to the player's leaderboard score by reading the current score and submitting
 * the sum. Both answers come back through OnFrameThread, guarded by mAlive, before they touch this
 * object. Each posted score is also saved in Prefs, and that copy is the base for the sum when the
 * service gives no usable score.
 */
#include "services/Leaderboard.h"

#include <algorithm>
#include <limits>

#include "platform/online/GameServiceClient.h"
#include "services/FrameHandOff.h"
#include "services/GameServiceFailures.h"
#include "shell/Prefs.h"

namespace gsd {

// Only the lifetime of this pointer matters: OnFrameThread holds it weakly, so mAlive must stay
// its lasting owner for handlers that capture this to be skipped after destruction.
Leaderboard::Leaderboard() : mAlive(std::make_shared<Leaderboard*>(this)) {}

Leaderboard::~Leaderboard() { GetScene().UnregisterInstance(this); }

void Leaderboard::Awake() { GetScene().RegisterInstance(this); }

const char* Leaderboard::Id(LeaderboardKind kind) {
    return kind == LeaderboardKind::Multiplayer ? LEADERBOARD_MULTIPLAYER : LEADERBOARD_SINGLEPLAYER;
}

const char* Leaderboard::StoredScoreKey(const std::string& leaderboardId) {
    return leaderboardId == LEADERBOARD_MULTIPLAYER ? PREF_MULTIPLAYER_SCORE : PREF_SINGLEPLAYER_SCORE;
}

void Leaderboard::IncrementLeaderboardScore(const std::string& leaderboardId, int scoreIncrement) {
    if (!SignedInToGameService(GetScene())) return;
    // The signed-in check has already proved that the client exists.
    GetScene().Find<GameServiceClient>()->loadPlayerCenteredScores(
        leaderboardId, 1,
        OnFrameThread(GetScene().Queue(), mAlive,
                      [this, leaderboardId, scoreIncrement](const GameServiceClient::ScorePage& page) {
                          // One row was requested, so any other count is treated as a failed load.
                          // With 1200 on the service and an increment of 25, 1225 is posted.
                          if (page.valid && page.scores.size() == 1) {
                              PostScoreToLeaderboard(leaderboardId, page.scores.front().value + scoreIncrement);
                              return;
                          }
                          const std::int64_t stored = Prefs::Load(StoredScoreKey(leaderboardId), 0);
                          PostScoreToLeaderboard(leaderboardId, stored + scoreIncrement);
                          LogGameServiceFailure(GetScene(), "Leaderboard", "LoadScores-failed", true);
                      }));
}

void Leaderboard::PostScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score) {
    if (auto* client = GetScene().Find<GameServiceClient>())
        client->submitScore(leaderboardId, score, OnFrameThread(GetScene().Queue(), mAlive, [this](bool success) {
                                if (!success)
                                    LogGameServiceFailure(GetScene(), "Leaderboard", "PostScore-failed", true);
                            }));
    // The stored preference is an int; a larger score keeps the largest it can hold.
    const std::int64_t kept =
        std::clamp<std::int64_t>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Saved without waiting for the submit's answer. A score of 3000000000 is stored as
    // 2147483647, while the service is sent the full value.
    Prefs::Save(StoredScoreKey(leaderboardId), static_cast<int>(kept));
}

}  // namespace gsd
