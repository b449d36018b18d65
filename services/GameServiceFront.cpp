/*
 * Forwards achievement and leaderboard calls made through GameServicePort to the scene's
 * Achievements and Leaderboard, translating each enum value to the service's id on the way.
 */
#include "services/GameServiceFront.h"

#include "platform/engine/Scene.h"
#include "services/Achievements.h"
#include "services/Leaderboard.h"

namespace gsd {

GameServiceFront::~GameServiceFront() { GetScene().UnregisterInstance<GameServicePort>(this); }

void GameServiceFront::Awake() { GetScene().RegisterInstance<GameServicePort>(this); }

void GameServiceFront::IncrementAchievement(Achievement achievement) {
    // Looked up on each call, so a scene without Achievements drops the report silently and no
    // pointer is held here that could outlive it.
    if (auto* achievements = GetScene().Find<Achievements>())
        achievements->IncrementAchievement(Achievements::Id(achievement));
}

void GameServiceFront::UnclockAchievement(Achievement achievement) {
    if (auto* achievements = GetScene().Find<Achievements>())
        achievements->UnclockAchievement(Achievements::Id(achievement));
}

void GameServiceFront::IncrementLeaderboardScore(LeaderboardKind leaderboard, int scoreIncrement) {
    if (auto* board = GetScene().Find<Leaderboard>())
        board->IncrementLeaderboardScore(Leaderboard::Id(leaderboard), scoreIncrement);
}

}  // namespace gsd
