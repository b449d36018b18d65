// The match controller's statistics, achievements and leaderboard score, and its game information.
#include <algorithm>
#include <cstdio>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "shell/Prefs.h"

namespace gsd {

namespace {

// snprintf cuts the text to 63 characters plus the terminator, so even a huge value cannot overrun
// the buffer.
std::string TwoDecimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

void GameController::SaveStats() {
    // Multiplayer counters have their own keys: a lost multiplayer match adds to
    // internet_game_lose, a lost single-player one to lose.
    const std::string prefix = IsMultiplayer() ? "internet_game_" : "";
    // Any result other than Lose is counted as a win below, so gameResult must be settled before
    // this runs.
    const bool lost = gameResult == GameResultType::Lose;
    const auto destroyed = std::count_if(opponentShips.begin(), opponentShips.end(),
                                         [](const Ship& ship) { return ship.Destroyed(); });
    {
        // The match's counters are kept together or not at all: a win never without its shots.
        Prefs::Batch batch;
        Prefs::Add(prefix + (lost ? "lose" : "win"), 1);
        Prefs::Add(prefix + "shot_miss_count", shotMissCount);
        Prefs::Add(prefix + "shot_hit_count", shotHitCount);
        Prefs::Add(prefix + "destroyed_ships_count", static_cast<int>(destroyed));
        batch.Commit();
    }

    auto* service = GetScene().Find<GameServicePort>();
    const int shots = shotHitCount + shotMissCount;
    // Requiring shots above zero keeps the division defined. The threshold is strict: 5 hits in 10
    // shots give 50.0 and fall short, 6 in 11 give about 54.5 and pass. The test stands before the
    // return for a lost match, so the loser can earn this one too.
    if (service && shots > 0 && static_cast<double>(shotHitCount) / shots * 100.0 > 50.0)
        service->UnclockAchievement(Achievement::Admiral);
    // The rest is for wins: a leaderboard point, a step towards AdmiralOfTheFleet, and
    // NoHesitations when time is below 120.
    if (lost) return;
    UpdateLeaderboard(1);
    if (!service) return;
    service->IncrementAchievement(Achievement::AdmiralOfTheFleet);
    if (time < 120.0f) service->UnclockAchievement(Achievement::NoHesitations);
}

void GameController::UpdateLeaderboard(int points) {
    // Zero or negative points stop here, so this path cannot lower a score.
    if (points <= 0) return;
    if (auto* service = GetScene().Find<GameServicePort>())
        service->IncrementLeaderboardScore(IsMultiplayer() ? LeaderboardKind::Multiplayer : LeaderboardKind::Singleplayer,
                                           points);
}

std::string GameController::GetGameInformation() const {
    std::string info;
    info += std::string("gameType: ") + ToString(gameType) + "\n";
    info += std::string("gameState: ") + ToString(gameState) + "\n";
    info += "timeSinceStartup: " + TwoDecimals(GetScene().RealTime()) + "\n";
    info += "startedSingleplayerGamesCount: " + std::to_string(mStartedSingleplayerGamesCount) + "\n";
    info += "startedMultiplayerGamesCount: " + std::to_string(mStartedMultiplayerGamesCount) + "\n";
    if (gameState == GameState::Running) {
        info += "---\n";
        info += "elapsedTime: " + TwoDecimals(mElapsedTime) + "\n";
        info += std::string("gameLoaded: ") + TrueFalse(mGameLoaded) + "\n";
        info += std::string("sound: ") + TrueFalse(mSound) + "\n";
    }
    return info;
}

}  // namespace gsd
