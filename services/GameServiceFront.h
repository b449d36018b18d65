#pragma once

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"

namespace gsd {

// What the match controller reports to the game service, passed to the scene's Achievements and
// Leaderboard under the service's identifiers. Registered in its scene as the GameServicePort.
class GameServiceFront : public Component, public GameServicePort {
public:
    ~GameServiceFront() override;

    void IncrementAchievement(Achievement achievement) override;
    void UnclockAchievement(Achievement achievement) override;
    void IncrementLeaderboardScore(LeaderboardKind leaderboard, int scoreIncrement) override;

protected:
    void Awake() override;
};

}  // namespace gsd
