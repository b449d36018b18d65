#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

// Posts scores to the game service's leaderboards and keeps the last score this device posted to
// each; a request that fails is logged as an analytics event. Completions are handled on the frame
// thread.
class Leaderboard : public Component {
public:
    static constexpr const char* LEADERBOARD_SINGLEPLAYER = "leaderboard_singleplayer";
    static constexpr const char* LEADERBOARD_MULTIPLAYER = "leaderboard_multiplayer";
    static constexpr const char* PREF_SINGLEPLAYER_SCORE = "singleplayer_leaderboard_score";
    static constexpr const char* PREF_MULTIPLAYER_SCORE = "multiplayer_leaderboard_score";

    Leaderboard();
    ~Leaderboard() override;

    static Leaderboard* Instance() { return CurrentInstance<Leaderboard>(); }
    static const char* Id(LeaderboardKind kind);

    // While signed in: the player's score on the service (or, when it cannot say, the last one
    // posted from here) plus `scoreIncrement`, posted.
    void IncrementLeaderboardScore(const std::string& leaderboardId, int scoreIncrement);
    void PostScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score);

protected:
    void Awake() override;

private:
    static const char* StoredScoreKey(const std::string& leaderboardId);

    // Completions still queued when this object goes find it gone.
    std::shared_ptr<Leaderboard*> mAlive;
};

}  // namespace gsd
