#include <benchmark/benchmark.h>

#include <SDL.h>

#include "board_ui/FireworkSpawner.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"
#include "platform/sdl/SdlGuiRenderer.h"

namespace gsd {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr float kFrame = 1.0f / 60.0f;

// Fireworks in full flow on a portrait screen, as over the result of a win.
struct Fireworks {
    Fireworks() : scene(Options()), active(scene) {
        scene.Log().SetEcho(false);
        scene.AddComponent<Camera>();
        spawner = &scene.AddComponent<FireworkSpawner>();
        spawner->sparkTex = &spark;
        spawner->position = {0.0f, 15.0f, 0.0f};
        spawner->StartFirework();
        for (int frame = 0; frame < 120; ++frame) scene.Step(kFrame);  // as many flying as there will be
    }
    static Scene::Options Options() {
        Scene::Options options;
        options.screen.width = kWidth;
        options.screen.height = kHeight;
        return options;
    }
    double Sparks() { return static_cast<double>(scene.GetGui().DrawList().Items().size()); }

    Texture spark{"spark", 32, 32};
    Scene scene;
    Scene::Activation active;
    FireworkSpawner* spawner = nullptr;
};

// One frame of the fireworks: spawning, the particles' flight and their GUI pass.
void BM_FireworksFrame(benchmark::State& state) {
    Fireworks fireworks;
    for (auto _ : state) fireworks.scene.Step(kFrame);
    state.counters["sparks"] = fireworks.Sparks();
    state.counters["pool"] = static_cast<double>(fireworks.spawner->PoolSize());
}
BENCHMARK(BM_FireworksFrame);

// The same frame painted with the software renderer at 1080 x 1920 (the particles alone).
void BM_FireworksFramePaintedSoftware(benchmark::State& state) {
    Fireworks fireworks;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SdlGuiRenderer painter(renderer, GSD_ASSET_DIR, FontFiles{}, surface->format->format, surface);
        for (auto _ : state) {
            fireworks.scene.Step(kFrame);
            painter.Render(UiDrawList{}, fireworks.scene.GetGui().DrawList(), {0.8f, 0.8f, 0.8f, 1.0f});
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    state.counters["sparks"] = fireworks.Sparks();
}
BENCHMARK(BM_FireworksFramePaintedSoftware)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gsd
