#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/frame/UiFrameDrawing.h"
#include "platform/gui/Gui.h"
#include "platform/sdl/SdlGuiRenderer.h"
#include "platform/sdl/SdlStretch.h"
#include "platform/sdl/SdlText.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiTree.h"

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

    void Run(Gui& gui, Vector2 pointer, std::string_view clock = "Time: 01:27") {
        gui.BeginPass(GuiPointer{true, false, false, false, false, pointer});
        gui.depth = 2;
        gui.Label({0, 20, 1920, 400}, clock, mLabel);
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

// A software renderer the size of a 1080 x 1920 phone, turned sideways unless asked.
class SoftwareTarget {
public:
    explicit SoftwareTarget(int width = 1920, int height = 1080)
        : mSurface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
          mRenderer(SDL_CreateSoftwareRenderer(mSurface)) {}
    ~SoftwareTarget() {
        SDL_DestroyRenderer(mRenderer);
        SDL_FreeSurface(mSurface);
    }
    SDL_Renderer* Renderer() const { return mRenderer; }
    // A painter of it, as a window's paints the window's own pixels.
    SdlGuiRenderer Painter(const std::filesystem::path& assets) const {
        return SdlGuiRenderer(mRenderer, assets, FontFiles{}, mSurface->format->format, mSurface);
    }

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

// Painting the whole board pass (pictures, fills, cached text) with the software renderer.
void BM_GuiBoardPaintSoftware(benchmark::State& state) {
    BoardAssets assets;
    SoftwareTarget target;
    SdlGuiRenderer painter = target.Painter(assets.Root());
    Gui gui;
    gui.SetTextMeasurer(&painter.Text());
    BoardPass board;
    board.Run(gui, {500, 500});
    for (auto _ : state) {
        painter.ForgetPainted();
        painter.Render(UiDrawList{}, gui.DrawList(), {0.1f, 0.2f, 0.3f, 1.0f});
    }
}
BENCHMARK(BM_GuiBoardPaintSoftware);

// The same board when only its clock ticks: the clock's rectangle painted again.
void BM_GuiBoardClockTickSoftware(benchmark::State& state) {
    BoardAssets assets;
    SoftwareTarget target;
    SdlGuiRenderer painter = target.Painter(assets.Root());
    Gui gui;
    gui.SetTextMeasurer(&painter.Text());
    BoardPass board;
    bool odd = false;
    for (auto _ : state) {
        board.Run(gui, {500, 500}, (odd = !odd) ? "Time: 01:27" : "Time: 01:28");
        painter.Render(UiDrawList{}, gui.DrawList(), {0.1f, 0.2f, 0.3f, 1.0f});
    }
}
BENCHMARK(BM_GuiBoardClockTickSoftware);

// A screen's background (720 x 1280) stretched over a 1080 x 1920 window, tinted: replacing what
// lies under it, or blended at 80 % as the match's sea is; argument 1: cut into 32 strips.
void BM_StretchBackground(benchmark::State& state) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(picture, nullptr, 0xFF336699u);
    const SDL_Rect whole{0, 0, 1080, 1920};
    const bool blend = state.range(0) == 1, strips = state.range(1) == 1;
    const SDL_Color tint{250, 240, 230, static_cast<Uint8>(blend ? 204 : 255)};
    const SdlStretchMix mix = blend ? SdlStretchMix::Blend : SdlStretchMix::Replace;
    for (auto _ : state) {
        if (!strips) SdlStretchDraw(*picture, *window, whole, whole, tint, mix);
        for (int strip = 0; strips && strip < 32; ++strip)
            SdlStretchDraw(*picture, *window, whole, {0, strip * 60, 1080, 60}, tint, mix);
        benchmark::DoNotOptimize(window->pixels);
    }
    SDL_FreeSurface(window);
    SDL_FreeSurface(picture);
}
BENCHMARK(BM_StretchBackground)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"blend", "strips"})->Unit(benchmark::kMillisecond);

// A main menu as the scene files build one, 30 objects: background, title, player panel, a column
// of seven labelled buttons, a row of four icon buttons, a sound toggle, a footer text.
const char* const kMenuScene = R"(<Scene><Object name="Menu"><Object name="Canvas">
  <CanvasScaler referenceResolution="1080 1920"/>
  <Object name="Background"><Image texture="bg_menu_portrait"/></Object>
  <Object name="Title" anchor="0.5 1" pivot="0.5 1" anchoredPosition="0 -120" sizeDelta="1000 200">
    <Text fontSize="96" alignment="MiddleCenter" color="white">&lt;b&gt;Grid Strike&lt;/b&gt; &lt;size=64&gt;&lt;color=#39AAD8&gt;Duels&lt;/color&gt;&lt;/size&gt;</Text>
  </Object>
  <Object name="Buttons" anchor="0.5 0.5" sizeDelta="800 1050">
    <VerticalLayoutGroup spacing="20" stretchChildren="true"/>
    %BUTTONS%
  </Object>
  <Object name="Icons" anchor="0.5 0" pivot="0.5 0" anchoredPosition="0 140" sizeDelta="800 140">
    <HorizontalLayoutGroup spacing="60" childAlignment="MiddleCenter"/>
    %ICONS%
  </Object>
  <Object name="Sound" anchor="1 1" pivot="1 1" anchoredPosition="-40 -40" sizeDelta="120 120">
    <Toggle isOn="true" graphic="On"/>
    <Object name="On"><Image texture="icon_sound_on" preserveAspect="true"/></Object>
  </Object>
  <Object name="Player" anchor="0 1" pivot="0 1" anchoredPosition="40 -40" sizeDelta="420 120">
    <Image texture="panel" color="#0B1A2BC0"/>
    <Object name="Avatar" anchor="0 0.5" pivot="0 0.5" anchoredPosition="10 0" sizeDelta="100 100"><Image texture="icon_sign_in"/></Object>
    <Object name="Name" offsetMin="130 0" offsetMax="-10 0"><Text fontSize="40" alignment="MiddleLeft" color="white">Captain</Text></Object>
  </Object>
  <Object name="Footer" anchor="0.5 0" pivot="0.5 0" anchoredPosition="0 30" sizeDelta="1000 60">
    <Text fontSize="32" alignment="MiddleCenter" color="#FFFFFFA0">Version 1.0.0</Text>
  </Object>
</Object></Object></Scene>)";

std::string MenuScene() {
    std::string buttons, icons;
    for (const char* label : {"Single player", "Online", "Bluetooth", "Wi-Fi", "Statistics", "Settings", "Info"}) {
        buttons += std::string(R"(<Object name=")") + label + R"(" anchor="0.5 0.5" sizeDelta="800 130"><Image texture="button" color="#1E3A5F"/><Button/>)" +
                   R"(<Object name="Text"><Text fontSize="48" alignment="MiddleCenter" color="white">)" + label +
                   "</Text></Object></Object>";
    }
    for (const char* icon : {"icon_share", "icon_rate", "icon_feedback", "icon_achievements"}) {
        icons += std::string(R"(<Object name=")") + icon + R"(" anchor="0.5 0.5" sizeDelta="120 120"><Image texture=")" + icon +
                 R"(" preserveAspect="true"/><Button/></Object>)";
    }
    std::string scene = kMenuScene;
    scene.replace(scene.find("%BUTTONS%"), 9, buttons);
    scene.replace(scene.find("%ICONS%"), 7, icons);
    return scene;
}

void LoadMenu(UiTree& tree) {
    if (const UiStatus status = LoadSceneText(tree, MenuScene(), "menu.xml"); !status) throw std::runtime_error(status.Error());
}

// The UI's share of every frame: layout for a 1080 x 1920 screen, draw-list collection and its
// fingerprint.
void BM_UiMenuLayoutAndCollect(benchmark::State& state) {
    UiTree tree;
    LoadMenu(tree);
    UiFrameDrawing drawing;
    for (auto _ : state) {
        drawing.Collect(tree, 1080, 1920);
        benchmark::DoNotOptimize(drawing.List().Items().data());
    }
    state.counters["items"] = static_cast<double>(drawing.List().Items().size());
}
BENCHMARK(BM_UiMenuLayoutAndCollect);

// A whole idle frame of the menu scene: queue, input, UI routing, an empty GUI pass, UI collection.
void BM_UiMenuSceneFrame(benchmark::State& state) {
    Scene::Options options;
    options.screen.width = 1080;
    options.screen.height = 1920;
    Scene scene(std::move(options));
    LoadMenu(scene.GetUi());
    for (auto _ : state) scene.Step(1.0f / 60.0f);
}
BENCHMARK(BM_UiMenuSceneFrame);

// Repainting the menu with the project's pictures on a 1080 x 1920 software renderer (what a
// screenshot, or a window without a GPU, costs when something changed).
void BM_UiMenuPaintSoftware(benchmark::State& state) {
    UiTree tree;
    LoadMenu(tree);
    UiFrameDrawing drawing;
    drawing.Collect(tree, 1080, 1920);
    SoftwareTarget target(1080, 1920);
    SdlGuiRenderer painter = target.Painter(GSD_ASSET_DIR);
    Gui gui;
    gui.BeginPass({});
    gui.EndPass();
    for (auto _ : state) {
        painter.ForgetPainted();  // painted whole each time
        painter.Render(drawing.List(), gui.DrawList(), {0, 0, 0, 1});
    }
}
BENCHMARK(BM_UiMenuPaintSoftware)->Unit(benchmark::kMillisecond);

// The menu's first paint, as at start: its pictures decoded (several at once) and its texts drawn.
void BM_UiMenuFirstPaintSoftware(benchmark::State& state) {
    UiTree tree;
    LoadMenu(tree);
    UiFrameDrawing drawing;
    drawing.Collect(tree, 1080, 1920);
    SoftwareTarget target(1080, 1920);
    Gui gui;
    gui.BeginPass({});
    gui.EndPass();
    for (auto _ : state) {
        SdlGuiRenderer painter = target.Painter(GSD_ASSET_DIR);
        painter.Render(drawing.List(), gui.DrawList(), {0, 0, 0, 1});
    }
}
BENCHMARK(BM_UiMenuFirstPaintSoftware)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gsd
