#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace gsd::gameservice {

// The leaderboards and achievements the service keeps; clients name them by these ids.
inline constexpr std::array<std::string_view, 2> LEADERBOARDS = {"leaderboard_singleplayer",
                                                                 "leaderboard_multiplayer"};

struct AchievementKind {
    std::string_view id;
    std::int64_t totalSteps;  // 1: unlocked at once
};

inline constexpr std::array<AchievementKind, 5> ACHIEVEMENTS = {{
    {"achievement_destroyer", 100},
    {"achievement_recon", 1},
    {"achievement_no_hesitations", 1},
    {"achievement_admiral", 1},
    {"achievement_admiral_of_the_fleet", 10},
}};

// Scores are integers a double holds exactly, as clients may keep them in one.
inline constexpr std::int64_t MAX_SCORE = (std::int64_t{1} << 53) - 1;

inline bool IsLeaderboard(std::string_view id) {
    for (const auto board : LEADERBOARDS)
        if (board == id) return true;
    return false;
}

inline const AchievementKind* FindAchievement(std::string_view id) {
    for (const auto& kind : ACHIEVEMENTS)
        if (kind.id == id) return &kind;
    return nullptr;
}

}  // namespace gsd::gameservice
