/*
 * Plays the game without a window to measure it in bulk, either as whole matches or as the
 * computer's shooting alone. Both runs build a scene with a GameController and step it once with
 * zero time so the components start, then reuse that scene for every round. Matches go through the
 * frame loop with an AutoPlayer on the local side, whereas the shooting run calls the computer's
 * move directly and never steps again. Each run carries a limit that turns an endless round into
 * an exception. The format functions then turn the totals into one line of text each.
 */
#include "app/Simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "app/AutoPlayer.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"
#include "shell/Prefs.h"

namespace gsd {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A match lasts a few minutes of game time; far beyond that something is stuck.
constexpr long long kMaxFramesPerMatch = 1'000'000;

// An empty fleet counts as sunk, because all_of is true for no elements. Ships must therefore be
// deployed before this is asked.
bool FleetSunk(const std::vector<Ship>& fleet) {
    return std::all_of(fleet.begin(), fleet.end(), [](const Ship& ship) { return ship.Destroyed(); });
}

// Picks the smallest value that has at least the given fraction of the list at or below it. With
// 10 values, 0.5 gives rank 5 and index 4, while 0.95 gives 9.5, rounded up to rank 10 and index
// 9. The list must be sorted and not empty. Raising the rank to 1 keeps a fraction of 0 from
// wrapping below index 0.
int NearestRank(const std::vector<int>& sorted, double fraction) {
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// A run too short for the clock to measure gives a rate of 0 rather than a division by zero.
double PerSecond(int count, double seconds) { return seconds > 0.0 ? count / seconds : 0.0; }

}  // namespace

MatchSimulationResult SimulateMatches(int matches, std::uint64_t seed, ComputerLevel level, float frameTime) {
    Scene::Options options;
    options.seed = seed;
    Scene scene(std::move(options));
    auto& controller = scene.AddComponent<GameController>();
    auto& player = scene.AddComponent<AutoPlayer>();
    scene.Step(0.0f);  // starts the components: fleets built, the computer's deployed
    {
        Scene::Activation active(scene);  // the scene's own store: each match starts at this level
        Prefs::Save(GameController::PREF_COMPUTER_LEVEL, static_cast<int>(level));
    }

    MatchSimulationResult result;
    const auto started = Clock::now();
    for (int i = 0; i < matches; ++i) {
        {
            Scene::Activation active(scene);
            // The first match uses the state that the initial step has just built; later ones must
            // first clear away the match before.
            if (i > 0) controller.Clear();
            controller.gameState = GameController::GameState::Setup;
            controller.DeployRandomShipsPosition();
            player.NewMatch();
            controller.StartGame();
        }
        long long frames = 0;
        while (controller.gameState == GameController::GameState::Running) {
            scene.Step(frameTime);
            // At the default frame time of 0.05 the limit stands for 50,000 seconds of game time.
            // Throwing gives up the whole run, including the matches already played.
            if (++frames > kMaxFramesPerMatch) throw std::runtime_error("a simulated match did not end");
        }
        ++result.matches;
        const bool localWon = controller.GameResult() == GameController::GameResultType::Win;
        // Wins are booked by player number, not by side. If the local side is player 2 and loses,
        // both comparisons are false, so they are equal and the win goes to player 1. Any result
        // other than Win counts as a loss for the local side.
        ++((localWon == (controller.MyPlayer() == 1)) ? result.p1Wins : result.p2Wins);
        result.shots += controller.ShotHitCount() + controller.ShotMissCount() + controller.OpponentShotHitCount() +
                        controller.OpponentShotMissCount();
        result.frames += frames;
    }
    result.seconds = SecondsSince(started);
    return result;
}

ComputerSimulationResult SimulateComputerShots(int fleets, std::uint64_t seed, ComputerLevel level) {
    Scene::Options options;
    options.seed = seed ^ 0x9e3779b97f4a7c15u;  // not the matches' sequence
    Scene scene(std::move(options));
    auto& controller = scene.AddComponent<GameController>();
    scene.Step(0.0f);

    ComputerSimulationResult result;
    std::vector<int> shots;
    // A negative count would turn into a huge size_t and make reserve throw, so it is raised to 0.
    // The loop below then runs no rounds.
    shots.reserve(static_cast<std::size_t>(std::max(fleets, 0)));
    const int squares = controller.GridSize() * controller.GridSize();
    const auto started = Clock::now();
    // Stays active to the end of the function, as the controller is called directly throughout and
    // not through Step.
    Scene::Activation active(scene);
    controller.computerLevel = level;  // no match is started, so nothing reads the preference
    for (int i = 0; i < fleets; ++i) {
        controller.Clear();
        controller.DeployRandomShipsPosition();
        // StartGame is not called here, so the running state and the computer's turn are set by
        // hand, afresh for each fleet.
        controller.gameState = GameController::GameState::Running;
        controller.currentPlayer = 2;
        int fired = 0;
        while (!FleetSunk(controller.ships)) {
            // Counted before the shot is fired. On a grid of 10 by 10, say, the 100th shot is
            // still allowed and the 101st throws.
            if (++fired > squares) throw std::runtime_error("the computer fired more shots than the grid has squares");
            controller.AI();
        }
        shots.push_back(fired);
    }
    result.seconds = SecondsSince(started);
    result.fleets = fleets;
    // Without a single fleet the statistics keep their zeros; NearestRank and back need at least
    // one value.
    if (shots.empty()) return result;
    std::sort(shots.begin(), shots.end());
    long long total = 0;
    for (int s : shots) total += s;
    result.meanShots = static_cast<double>(total) / static_cast<double>(shots.size());
    // The median is a value that really occurred, not an average of two: for 40 and 50 shots it is
    // 40.
    result.median = NearestRank(shots, 0.5);
    result.p95 = NearestRank(shots, 0.95);
    result.max = shots.back();
    return result;
}

std::string FormatMatchLine(const MatchSimulationResult& r) {
    // snprintf cuts off anything beyond 255 characters and still ends the text with a null.
    char line[256];
    const double avgShots = r.matches > 0 ? static_cast<double>(r.shots) / r.matches : 0.0;
    std::snprintf(line, sizeof line, "match: matches=%d p1_wins=%d p2_wins=%d avg_shots=%.2f matches_per_s=%.1f",
                  r.matches, r.p1Wins, r.p2Wins, avgShots, PerSecond(r.matches, r.seconds));
    return line;
}

std::string FormatComputerLine(const ComputerSimulationResult& r) {
    char line[256];
    std::snprintf(line, sizeof line, "ai: fleets=%d mean_shots=%.2f median=%d p95=%d max=%d fleets_per_s=%.1f",
                  r.fleets, r.meanShots, r.median, r.p95, r.max, PerSecond(r.fleets, r.seconds));
    return line;
}

}  // namespace gsd
