#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/sdl/SdlGuiRenderer.h"
#include "platform/sdl/SdlText.h"

namespace gsd {
namespace {

// What a running match in landscape draws each pass: two 10 x 10 grids of square buttons with
// hover styles, ship pictures, the clock, the theme button and both remaining-ship panels.
class BoardPass {
public:
    BoardPass() {
        mTarget.normal.background = &mSquare;
        mTarget.hover.background = &mTargetTex;
        mHit.normal.background = mHit.hover.background = &mHitTex;
        mLabel.fontSize = 32;
        mLabel.alignment = UiAlignment::UpperCenter;
        mLabel.normal.textColor = {1, 1, 1, 1};
    }

    void Run(Gui& gui, Vector2 pointer) {
        gui.BeginPass(GuiPointer{true, false, false, false, false, pointer});
        gui.depth = 2;
        gui.Label({0, 20, 1920, 400}, "Time: 01:27", mLabel);
        DrawGrid(gui, 20, true);
        DrawGrid(gui, 1100, false);
        gui.Button({1780, 10, 110, 110}, &mTheme);
        for (int i = 0; i < 12; ++i) {
            gui.DrawTexture({250.0f + 40.0f * static_cast<float>(i % 6), 20.0f + 50.0f * static_cast<float>(i / 6), 30, 120}, &mShip);
            if (i % 3 == 0) gui.Label({250.0f + 40.0f * static_cast<float>(i), 150, 500, 500}, "2x", mLabel);
        }
        gui.Label({0, 0, 1920, 1000}, "Your accuracy: <b>85.00</b> %", mLabel);
        gui.Label({0, 0, 1920, 1040}, "You destroyed: <b>3</b> / <b>6</b> ships", mLabel);
        gui.EndPass();
    }

private:
    void DrawGrid(Gui& gui, float x0, bool dimmed) {
        if (dimmed) {
            gui.enabled = false;
            gui.color.a = 0.7f;
        }
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                const GuiStyle& style = (row + col) % 7 == 0 ? mHit : mTarget;
                gui.Button({x0 + 78.0f * static_cast<float>(col), 200.0f + 78.0f * static_cast<float>(row), 78, 78}, "",
                           style);
            }
        }
        gui.enabled = true;
        gui.color.a = 1.0f;
    }

    Texture mSquare{"square.png", 64, 64}, mTargetTex{"target.png", 64, 64}, mHitTex{"hit.png", 64, 64};
    Texture mTheme{"theme.png", 64, 64}, mShip{"ship.png", 32, 128};
    GuiStyle mTarget, mHit, mLabel;
};

void BM_GuiBoardPassHeadless(benchmark::State& state) {
    Gui gui;
    BoardPass board;
    for (auto _ : state) {
        board.Run(gui, {500, 500});
        benchmark::DoNotOptimize(gui.DrawList().Items().data());
    }
    state.counters["controls"] = static_cast<double>(gui.DrawList().Items().size());
}
BENCHMARK(BM_GuiBoardPassHeadless);

// A software renderer the size of a 1080 x 1920 phone turned sideways.
class SoftwareTarget {
public:
    SoftwareTarget()
        : mSurface(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32)),
          mRenderer(SDL_CreateSoftwareRenderer(mSurface)) {}
    ~SoftwareTarget() {
        SDL_DestroyRenderer(mRenderer);
        SDL_FreeSurface(mSurface);
    }
    SDL_Renderer* Renderer() const { return mRenderer; }

private:
    SDL_Surface* mSurface;
    SDL_Renderer* mRenderer;
};

// The same pass measuring with real fonts: every text after the first pass is a cache hit.
void BM_GuiBoardPassFontMeasured(benchmark::State& state) {
    SoftwareTarget target;
    SdlText text(target.Renderer(), FontFiles{});
    Gui gui;
    gui.SetTextMeasurer(&text);
    BoardPass board;
    for (auto _ : state) {
        board.Run(gui, {500, 500});
        text.EndFrame();
    }
    state.counters["rasterised"] = static_cast<double>(text.GetStats().rasterised);
}
BENCHMARK(BM_GuiBoardPassFontMeasured);

void BM_TextCacheHit(benchmark::State& state) {
    SoftwareTarget target;
    SdlText text(target.Renderer(), FontFiles{});
    Vector2 size;
    text.Get("Opponent accuracy: ", 32, FontStyle::Normal, size);
    for (auto _ : state) benchmark::DoNotOptimize(text.Get("Opponent accuracy: ", 32, FontStyle::Normal, size));
}
BENCHMARK(BM_TextCacheHit);

// The board's pictures as plain translucent PNGs in a temporary asset folder.
class BoardAssets {
public:
    BoardAssets() : mRoot(std::filesystem::temp_directory_path() / "gsd-gui-bench") {
        std::filesystem::create_directories(mRoot);
        for (const char* name : {"square.png", "target.png", "hit.png", "theme.png", "ship.png"}) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 40, 90, 160, 160));
            IMG_SavePNG(surface, (mRoot / name).string().c_str());
            SDL_FreeSurface(surface);
        }
    }
    ~BoardAssets() { std::filesystem::remove_all(mRoot); }
    const std::filesystem::path& Root() const { return mRoot; }

private:
    std::filesystem::path mRoot;
};

// Painting the board pass (pictures, fills, cached text) with the software renderer.
void BM_GuiBoardPaintSoftware(benchmark::State& state) {
    BoardAssets assets;
    SoftwareTarget target;
    SdlGuiRenderer painter(target.Renderer(), assets.Root(), FontFiles{});
    Gui gui;
    gui.SetTextMeasurer(&painter.Text());
    BoardPass board;
    board.Run(gui, {500, 500});
    for (auto _ : state) painter.Render(gui.DrawList(), {0.1f, 0.2f, 0.3f, 1.0f});
}
BENCHMARK(BM_GuiBoardPaintSoftware);

}  // namespace
}  // namespace gsd
