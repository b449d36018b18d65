#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "app/AutoPlayer.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

// Counts every allocation of the program, so a benchmark can show that its step allocates nothing.
// (The replacements pair malloc with free, which the compiler cannot see through.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace gsd {
namespace {

struct StartedMatchScene {
    StartedMatchScene() : scene(Options()), active(scene), gc(scene.AddComponent<GameController>()) {
        scene.Log().SetEcho(false);
        scene.Step(0.0f);
    }
    static Scene::Options Options() {
        Scene::Options options;
        options.seed = 3;
        return options;
    }
    Scene scene;
    Scene::Activation active;
    GameController& gc;
};

// A whole single-player match through the frame loop at 20 frames per second, set-up included.
void BM_HeadlessMatch(benchmark::State& state) {
    StartedMatchScene s;
    auto& player = s.scene.AddComponent<AutoPlayer>();
    long long frames = 0;
    for (auto _ : state) {
        s.gc.Clear();
        s.gc.gameState = GameController::GameState::Setup;
        s.gc.DeployRandomShipsPosition();
        player.NewMatch();
        s.gc.StartGame();
        while (s.gc.gameState == GameController::GameState::Running) {
            s.scene.Step(0.05f);
            ++frames;
        }
    }
    state.counters["frames_per_match"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeadlessMatch)->Unit(benchmark::kMicrosecond);

// One computer shot: choosing the square and resolving it (a fresh fleet every 60 shots).
void BM_ComputerShot(benchmark::State& state) {
    StartedMatchScene s;
    int shots = 60;
    for (auto _ : state) {
        if (shots == 60) {
            state.PauseTiming();
            s.gc.Clear();
            s.gc.DeployRandomShipsPosition();
            s.gc.gameState = GameController::GameState::Running;
            s.gc.currentPlayer = 2;
            shots = 0;
            state.ResumeTiming();
        }
        s.gc.AI();
        ++shots;
    }
}
BENCHMARK(BM_ComputerShot);

// One choice of the hard level, over the positions of whole matches against random fleets.
void BM_HardDecision(benchmark::State& state) {
    StartedMatchScene s;
    s.gc.computerLevel = GameController::ComputerLevel::Hard;
    std::vector<std::pair<SquareGrid, ProbabilityOpponent>> positions;
    for (int fleet = 0; fleet < 20; ++fleet) {
        s.gc.Clear();
        s.gc.DeployRandomShipsPosition();
        s.gc.gameState = GameController::GameState::Running;
        s.gc.currentPlayer = 2;
        while (s.gc.OpponentShotHitCount() < 19) {
            positions.emplace_back(s.gc.mySquareState, s.gc.hardAi);
            s.gc.AI();
        }
    }
    Random random(5);
    std::size_t next = 0;
    const long long allocationsBefore = gAllocations;
    for (auto _ : state) {
        auto& [grid, opponent] = positions[next];
        benchmark::DoNotOptimize(opponent.ChooseTarget(grid, random));
        next = (next + 1) % positions.size();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(gAllocations - allocationsBefore),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HardDecision)->Unit(benchmark::kMicrosecond);

// One random deployment of a whole fleet.
void BM_RandomDeployment(benchmark::State& state) {
    StartedMatchScene s;
    for (auto _ : state) {
        s.gc.DeployRandomShipsPosition();
        benchmark::DoNotOptimize(s.gc.ships.data());
    }
}
BENCHMARK(BM_RandomDeployment);

}  // namespace
}  // namespace gsd
