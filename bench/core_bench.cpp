#include <benchmark/benchmark.h>

#include "app/AutoPlayer.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"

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
