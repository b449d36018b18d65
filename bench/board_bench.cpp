#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board_ui/BoardRenderer.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"

namespace gsd {
namespace {

// A running single-player match some thirty shots in, on the given screen, with every picture set.
struct RunningMatch {
    RunningMatch(int width, int height)
        : scene(Options(width, height)),
          active(scene),
          gc(scene.AddComponent<GameController>()),
          board(scene.AddComponent<BoardRenderer>(gc)) {
        scene.Log().SetEcho(false);
        for (int i = 0; i < 19; ++i) pictures.push_back(Texture{"picture" + std::to_string(i), 64, 64});
        gc.ship5HTex = {&pictures[0], &pictures[1]};
        gc.ship5VTex = {&pictures[2], &pictures[3]};
        gc.ship4HTex = {&pictures[4], &pictures[5]};
        gc.ship4VTex = {&pictures[6], &pictures[7]};
        gc.ship3HTex = {&pictures[8], &pictures[9]};
        gc.ship3VTex = {&pictures[10], &pictures[11]};
        gc.ship2HTex = {&pictures[12], &pictures[13]};
        gc.ship2VTex = {&pictures[14], &pictures[15]};
        board.squareTex = board.highlightTex = board.targetTex = &pictures[16];
        board.hitTex = board.destroyedTex = &pictures[17];
        board.missTex = {&pictures[18], &pictures[18], &pictures[18]};
        board.themeSwitchTex = &pictures[16];
        scene.Step(0.0f);
        gc.gameState = GameController::GameState::Setup;
        gc.DeployRandomShipsPosition();
        gc.StartGame();
        // Every third square of both grids fired at: misses, hits and sunk ships on screen.
        for (int cell = 0; cell < 100 && gc.gameState == GameController::GameState::Running; cell += 3) {
            gc.FireOnPosition(cell / 10, cell % 10, gc.opponentShips, gc.opponentSquareState, gc.MyPlayer());
            gc.AIFireOnPosition(cell % 10, cell / 10);
        }
        // Held in the local player's turn: no hand-over or computer shot pending.
        gc.nextPlayerCountdown.Stop();
        gc.execAICountdown.Stop();
        gc.currentPlayer = gc.MyPlayer();
        gc.clickEnabled = true;
    }
    static Scene::Options Options(int width, int height) {
        Scene::Options options;
        options.seed = 7;
        options.screen.width = width;
        options.screen.height = height;
        return options;
    }
    std::vector<Texture> pictures;
    Scene scene;
    Scene::Activation active;
    GameController& gc;
    BoardRenderer& board;
};

// One GUI pass of the board during the local player's turn.
void BM_BoardPass(benchmark::State& state) {
    RunningMatch match(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Gui& gui = match.scene.GetGui();
    for (auto _ : state) {
        gui.BeginPass(GuiPointer{});
        gui.ResetState();
        match.board.OnGUI();
        gui.EndPass();
        benchmark::DoNotOptimize(gui.DrawList().Items().data());
    }
    state.counters["controls"] = static_cast<double>(gui.DrawList().Items().size());
}
BENCHMARK(BM_BoardPass)->Args({1080, 1920})->Args({1920, 1080});

// A whole frame of the running match: the turn clock, the board pass and the draw list.
void BM_RunningMatchFrame(benchmark::State& state) {
    RunningMatch match(1080, 1920);
    for (auto _ : state) match.scene.Step(1.0f / 60.0f);
}
BENCHMARK(BM_RunningMatchFrame);

}  // namespace
}  // namespace gsd
