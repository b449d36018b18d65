/*
 * Runs the SDL side of the platform without a real display: offscreen painting, text rasters and
 * their cache, frame pacing, sound, and the window with its events. SDL's dummy drivers stand in
 * for screen and sound unless the environment already names others, and tests that lack a font, a
 * sound device or video skip instead of failing. Painted results are written as PNG files and read
 * back pixel by pixel. The window tests push SDL events or post to the scene's queue, then run
 * single frames and look at the scene.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/engine/Scene.h"
#include "platform/gui/Gui.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlSystem.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlWindow.h"
#include "tests/platform/gui/PngPicture.h"

namespace gsd {
namespace {

// A directory that lasts as long as the object. The process id keeps test programs running side by
// side apart, but two objects in one process would share the path, so keep only one alive at a
// time.
class TempDir {
public:
    TempDir() : mPath(std::filesystem::temp_directory_path() / ("gsd-gui-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mPath);
    }
    ~TempDir() { std::filesystem::remove_all(mPath); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// A plain green 8 x 8 PNG written as an asset.
void WriteGreenPng(const std::filesystem::path& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    // ASSERT_EQ returns from the enclosing function, which must be void for that; a failure here
    // ends the helper, not the test that called it.
    ASSERT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0);
    SDL_FreeSurface(surface);
}

// Only the regular face is looked for; tests that need glyphs skip when it is absent.
bool FontsInstalled() { return std::filesystem::exists(FontFiles{}.regular); }

TEST(SdlOffscreenTest, PaintsFillsPicturesAtTheirOpacityAndTextIntoAPng) {
    TempDir dir;
    WriteGreenPng(dir.Path() / "green.png");
    // The texture carries a name and a size, and the painter looks the file up under the asset
    // root it is given below.
    const Texture green{"green.png", 8, 8};

    Gui gui;
    GuiStyle red;
    red.normal.fill = {1, 0, 0, 1};
    GuiStyle big;
    big.fontSize = 40;
    big.normal.textColor = {1, 1, 1, 1};
    gui.BeginPass({});
    gui.Button({10, 10, 40, 40}, "", red);
    gui.DrawTexture({60, 10, 40, 40}, &green);
    // The flag is read as each control is drawn, so only the third square is dimmed.
    gui.enabled = false;
    gui.DrawTexture({110, 10, 40, 40}, &green);
    gui.enabled = true;
    gui.Label({10, 60, 190, 80}, "WW", big);
    gui.EndPass();

    SdlOffscreen offscreen(dir.Path(), FontFiles{});
    std::string error;
    const auto png = dir.Path() / "shot.png";
    ASSERT_TRUE(offscreen.SavePng(UiDrawList{}, gui.DrawList(), 200, 150, {0, 0, 0, 1}, png, error)) << error;

    const PngPicture picture(png);
    EXPECT_EQ(picture.Width(), 200);
    EXPECT_EQ(picture.Height(), 150);
    // Each point lies well inside its own 40 x 40 square, away from edges; (5, 5) is bare
    // background.
    const Rgba fill = picture.At(30, 30), texture = picture.At(80, 30), disabled = picture.At(130, 30);
    const Rgba outside = picture.At(5, 5);
    EXPECT_EQ(fill.r, 255);
    EXPECT_EQ(fill.g, 0);
    EXPECT_EQ(texture.g, 255);
    // Green 255 at half opacity over black is about 128, with 2 allowed for rounding.
    EXPECT_NEAR(disabled.g, 128, 2) << "a disabled control draws at half opacity";
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);

    // The skip comes after the checks that need no font, so those still run on a machine without
    // one.
    if (!FontsInstalled()) GTEST_SKIP() << "no DejaVu font: text not checked";
    // The label is white on black and nothing else is drawn in this area, so one bright channel is
    // enough to find glyph pixels. Counting above 128 leaves out their faint edges, and the low
    // limit of 50 avoids depending on the exact shapes.
    int lit = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 10; x < 200; ++x) lit += picture.At(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(lit, 50) << "the label's glyphs are painted";
}

TEST(SdlOffscreenTest, AnUnwritablePathIsAnErrorNotACrash) {
    Gui gui;
    gui.BeginPass({});
    gui.EndPass();
    SdlOffscreen offscreen(".", FontFiles{});
    std::string error;
    EXPECT_FALSE(offscreen.SavePng(UiDrawList{}, gui.DrawList(), 10, 10, {}, "/nonexistent-dir/x.png", error));
    // The message has to name the path, so that whoever reads it knows which file could not be
    // written.
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    // A picture with no width is refused in the same way, by returning false.
    EXPECT_FALSE(offscreen.SavePng(UiDrawList{}, gui.DrawList(), 0, 10, {}, "unused.png", error));
}

// Gives each test a text cache on a software renderer that draws into a 64 x 64 surface, so no
// window or video driver is needed.
class SdlTextTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs, with all three
        // members null.
        if (!FontsInstalled()) GTEST_SKIP() << "no DejaVu font";
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        mRenderer = SDL_CreateSoftwareRenderer(mSurface);
        ASSERT_NE(mRenderer, nullptr);
        mText = std::make_unique<SdlText>(mRenderer, FontFiles{});
    }
    void TearDown() override {
        // The order matters: the cached textures belong to the renderer, and the renderer draws
        // into the surface, so each goes before what it depends on.
        mText.reset();
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
        if (mSurface) SDL_FreeSurface(mSurface);
    }

    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::unique_ptr<SdlText> mText;
};

TEST_F(SdlTextTest, EachTextIsRasterisedOnceAndMeasuredFromTheSameRaster) {
    Vector2 size;
    ASSERT_NE(mText->Get("Time: 00:05", 24, FontStyle::Normal, size), nullptr);
    EXPECT_GT(size.x, 0);
    // Layout and drawing have to agree on the size, or aligned text would sit off its place.
    EXPECT_EQ(mText->Measure("Time: 00:05", 24, FontStyle::Normal), size);
    for (int frame = 0; frame < 10; ++frame) {
        mText->Get("Time: 00:05", 24, FontStyle::Normal, size);
        // EndFrame is what moves the cache's idea of time on; ten frames of the same text must not
        // raster it again.
        mText->EndFrame();
    }
    EXPECT_EQ(mText->GetStats().rasterised, 1u);
    mText->Get("Time: 00:05", 24, FontStyle::Bold, size);
    mText->Get("Time: 00:05", 30, FontStyle::Normal, size);
    // One raster from the loop plus one each for the bold and the size 30 text.
    EXPECT_EQ(mText->GetStats().rasterised, 3u) << "size and style are part of the key";
    EXPECT_GT(mText->Measure("Time: 00:05", 30, FontStyle::Normal).x, mText->Measure("Time: 00:05", 24, FontStyle::Normal).x);
}

TEST_F(SdlTextTest, TextsLeftUnusedAreEvictedAndDrawnOnesKept) {
    Vector2 size;
    mText->Get("gone", 20, FontStyle::Normal, size);
    // Twice the limit is long enough for the unused text to be dropped, whichever frame the cache
    // looks at it on. The other text is asked for in every frame, so its age keeps starting over.
    for (std::int64_t frame = 0; frame < 2 * SdlText::kUnusedFrames; ++frame) {
        mText->Get("kept", 20, FontStyle::Normal, size);
        mText->EndFrame();
    }
    EXPECT_EQ(mText->GetStats().cached, 1u);
    EXPECT_EQ(mText->GetStats().evicted, 1u);
    mText->Get("kept", 20, FontStyle::Normal, size);
    // Still two, one for each text: the kept one came from the cache.
    EXPECT_EQ(mText->GetStats().rasterised, 2u);
}

TEST(SdlTextFallbackTest, WithoutAFontTextIsMeasuredByTheEstimateAndNotDrawn) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block ends the text object's life before its renderer is destroyed.
        SdlText text(renderer, FontFiles{"/nonexistent/a.ttf", "/nonexistent/b.ttf"});
        Vector2 size;
        // A null texture tells the caller to draw nothing, while size is filled in all the same,
        // so layout goes on working without a font.
        EXPECT_EQ(text.Get("abc", 10, FontStyle::Bold, size), nullptr);
        EXPECT_EQ(size, MonospaceMeasurer{}.Measure("abc", 10, FontStyle::Bold));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// FrameDone records when a frame ended, whether anything is still moving, and in how many seconds
// a routine is due; NextFrameAt turns that into the time of the next frame. A busy frame or an
// arrived event asks for the next regular step, a waiting routine for its own time (10 + 0.2 =
// 10.2) but no sooner than that step, and with nothing to wait for the answer is infinity.
TEST(FramePacerTest, StepsAtMostSixtyTimesASecondAndSleepsWhenNothingMoves) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        bool busy;
        std::optional<double> routineDue;
        bool eventArrived;
        double nextAt;
    };
    const double start = 10.0, next = start + FramePacer::kFrameInterval;
    for (const Case& c : {Case{"busy", true, std::nullopt, false, next},
                          Case{"idle", false, std::nullopt, false, kInf},
                          Case{"idle, an event came", false, std::nullopt, true, next},
                          Case{"routine due in 0.2 s", false, 0.2, false, start + 0.2},
                          Case{"routine due next frame", false, 0.0, false, next},
                          Case{"routine due, an event came", false, 0.5, true, next}}) {
        FramePacer pacer;
        pacer.FrameDone(start, c.busy, c.routineDue);
        EXPECT_DOUBLE_EQ(pacer.NextFrameAt(c.eventArrived), c.nextAt) << c.what;
    }
}

// A tenth of a second of silence as 16-bit mono PCM WAV.
void WriteSilentWav(const std::filesystem::path& path) {
    // Both helpers write a number's bytes as they lie in memory, which matches WAV's little-endian
    // fields on a little-endian machine.
    const auto u32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // 2205 samples at 22050 per second last 0.1 s, and at two bytes each they fill 4410 bytes.
    const std::uint32_t samples = 2205, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // The RIFF size leaves out the first 8 bytes, so it is the other 36 header bytes plus the
    // data, here 4446. The format chunk is 16 bytes long and starts with 1 for PCM and 1 for a
    // single channel.
    out.write("RIFF", 4), u32(out, 36 + bytes), out.write("WAVEfmt ", 8), u32(out, 16), u16(out, 1), u16(out, 1);
    // Sample rate, bytes per second (22050 * 2), bytes per sample frame and bits per sample.
    u32(out, 22050), u32(out, 44100), u16(out, 2), u16(out, 16), out.write("data", 4), u32(out, bytes);
    const std::string silence(bytes, '\0');
    out.write(silence.data(), bytes);
}

TEST(SdlAudioTest, PlaysClipsWhenADeviceOpensAndSkipsMissingOnesWithoutFailing) {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir dir;
    WriteSilentWav(dir.Path() / "hit.wav");
    SdlAudio audio(dir.Path());
    EXPECT_FALSE(audio.HasDevice()) << "the device waits for the first clip";
    audio.PlayOneShot(AudioClip{"missing.wav"}, 1.0f);
    // Asked for twice, so that a clip which failed once is also shown to do no harm the next time.
    audio.PlayOneShot(AudioClip{"missing.wav"}, 1.0f);
    if (!audio.HasDevice()) GTEST_SKIP() << "no sound device: silent, as it should be";
    audio.PlayOneShot(AudioClip{"hit.wav"}, 0.5f);
    // Passing -1 counts the busy channels. Exactly one shows that the missing clips took none and
    // that the real one is still playing.
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// Draws a label and, once its scene's queue delivered a post, asks to quit.
class Probe : public Component {
public:
    std::atomic<bool> posted{false};
    int guiPasses = 0;

protected:
    // The text is the same in each pass, so the second pass records nothing new and the loop is
    // free to go idle.
    void OnGUI() override {
        ++guiPasses;
        GetScene().GetGui().Label({0, 0, 100, 20}, "idle");
    }
};

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Tries video once so that a machine without it skips the test, then gives it back,
        // leaving the window to start it for itself.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL cannot start video here: " << SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(SdlWindowTest, TheWindowShapeSetsTheScreenAndAPostWakesTheIdleLoop) {
    Scene scene;
    Probe& probe = scene.AddComponent<Probe>();
    SdlWindowOptions options;
    options.width = 900;
    options.height = 500;
    SdlWindow window(scene, options);
    EXPECT_EQ(scene.GetScreen().width, 900);
    EXPECT_EQ(scene.GetScreen().height, 500);
    // Wider than high means landscape; no orientation was set in the options.
    EXPECT_EQ(scene.GetScreen().orientation, Screen::DeviceOrientation::LandscapeLeft);

    // Two frames: the first draws something new, the second the same; then the loop would sleep.
    ASSERT_TRUE(window.RunFrame());
    ASSERT_TRUE(window.RunFrame());
    // An unchanged pass is the condition for sleeping, so this makes sure that the next frame
    // really has to be woken.
    EXPECT_FALSE(scene.GetGui().LastPassChanged());

    // The post comes from another thread, either before or during the wait. The thread is joined
    // only after the frame: joining first would mean that the post was always queued already, and
    // the wake from sleep would go untested.
    std::thread poster([&] { scene.Queue().Post([&] { probe.posted = true; }); });
    ASSERT_TRUE(window.RunFrame());
    poster.join();
    EXPECT_TRUE(probe.posted) << "the post ran in the frame it woke";

    // Named after the process: test programs may run side by side.
    const auto png = std::filesystem::temp_directory_path() / ("gsd-window-shot-" + std::to_string(getpid()) + ".png");
    std::string error;
    // Must come while the window is alive, as the picture is made from it; its width shows that it
    // has the window's size.
    ASSERT_TRUE(window.SaveScreenshot(png, error)) << error;
    EXPECT_EQ(PngPicture(png).Width(), 900);
    std::filesystem::remove(png);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A false result ends the caller's loop, and the scene remembers the request as well.
    EXPECT_FALSE(window.RunFrame());
    EXPECT_TRUE(scene.QuitRequested());
}

// Asks each frame for what it shows next; the answer comes at the next frame, as answers never
// come inside the call.
class LateAnswer : public Component {
protected:
    // Posting in each update makes the label count up, so each frame differs from the one before
    // and always has another answer pending.
    void Update() override {
        GetScene().Queue().Post([this] { ++mAnswers; });
    }
    void OnGUI() override { GetScene().GetGui().Label({0, 0, 100, 20}, std::to_string(mAnswers)); }

private:
    int mAnswers = 0;
};

TEST_F(SdlWindowTest, TheFirstPictureWaitsForWhatItsFrameAskedForAndNoLonger) {
    Scene plain;
    plain.AddComponent<Probe>();
    SdlWindow shown(plain, {});
    ASSERT_TRUE(shown.StepFrame(1.0f / 60.0f));
    // The first frame has no answer outstanding, so holding it back would only delay the window's
    // first picture.
    EXPECT_EQ(shown.FramesPainted(), 1) << "nothing asked for: painted at once";

    Scene asking;
    asking.AddComponent<LateAnswer>();
    SdlWindow window(asking, {});
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    // The frame ran, but its label would have shown 0 and been replaced at once, so no picture was
    // painted.
    EXPECT_EQ(window.FramesPainted(), 0) << "the screen changes at the next frame";
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    // Three steps and two pictures: only the first is held back, and for one frame. If each
    // pending post held the picture, this scene would never be painted, since it posts in each
    // frame.
    EXPECT_EQ(window.FramesPainted(), 2) << "later frames are painted, answers awaited or not";
}

TEST_F(SdlWindowTest, AResizeReachesTheScreenAtOnce) {
    Scene scene;
    SdlWindow window(scene, SdlWindowOptions{});
    // The size is checked before any frame has run, so code that reads the screen right after a
    // resize sees the new one.
    window.Resize(1080, 1920);
    EXPECT_EQ(scene.GetScreen().width, 1080);
    EXPECT_EQ(scene.GetScreen().height, 1920);
    window.Resize(1280, 720);
    // The new size must also survive a frame, and the orientation follows it from portrait to
    // landscape.
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    EXPECT_EQ(scene.GetScreen().width, 1280);
    EXPECT_EQ(scene.GetScreen().orientation, Screen::DeviceOrientation::LandscapeLeft);
}

TEST_F(SdlWindowTest, TheWindowTakesTheGameIconAndOpensWithoutOne) {
    TempDir dir;
    const std::filesystem::path icon = "icons/hicolor/128x128/apps/gridstrikeduels.png";
    std::filesystem::create_directories((dir.Path() / "broken" / icon).parent_path());
    // The temporary stream closes at the end of the statement, so the bad file is complete before
    // a window reads it.
    std::ofstream(dir.Path() / "broken" / icon) << "not a picture";

    // An absent or unreadable icon must give an empty size and one log line, and must not stop the
    // window.
    const struct {
        const char* what;
        std::filesystem::path assetRoot;
        WindowSize icon;
        int logLines;
    } cases[] = {
        {"the game's assets", GSD_SOURCE_ASSET_DIR, {128, 128}, 0},
        {"no icon file", dir.Path() / "missing", {}, 1},
        {"a broken icon file", dir.Path() / "broken", {}, 1},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.Log().SetEcho(false);
        std::vector<std::string> logged;
        // Subscribed before the window exists, because the icon is loaded while it is being built.
        // Only messages about the icon are kept, so that others do not upset the count.
        scene.Log().Subscribe([&logged](std::string_view message, std::string_view, LogType) {
            if (message.find("icon") != std::string_view::npos) logged.emplace_back(message);
        });
        SdlWindowOptions options;
        options.assetRoot = c.assetRoot;
        SdlWindow window(scene, options);
        EXPECT_EQ(window.IconSize(), c.icon) << c.what;
        // An assertion rather than an expectation, as logged[0] is read below.
        ASSERT_EQ(static_cast<int>(logged.size()), c.logLines) << c.what;
        if (c.logLines > 0) {
            // The message names the full path that was tried.
            EXPECT_NE(logged[0].find((c.assetRoot / icon).string()), std::string::npos) << logged[0];
        }
        EXPECT_TRUE(window.StepFrame(1.0f / 60.0f)) << c.what << ": the window runs";
    }
}

TEST_F(SdlWindowTest, TheDesktopClipboardHoldsWhatTheGameCopied) {
    SdlClipboard clipboard;
    // The three escaped bytes are one character in UTF-8, so the text has to come through as more
    // than plain ASCII.
    ASSERT_TRUE(clipboard.SetText("Grid Strike Duels: https://store.example/app \xe2\x9a\x93"));
    EXPECT_EQ(clipboard.Text(), "Grid Strike Duels: https://store.example/app \xe2\x9a\x93");
    // Read back through SDL itself, past the wrapper, to show that the text really left it. SDL
    // allocates the copy, so SDL_free has to release it.
    char* seen = SDL_GetClipboardText();
    EXPECT_STREQ(seen, "Grid Strike Duels: https://store.example/app \xe2\x9a\x93") << "what other programs see";
    SDL_free(seen);
}

TEST_F(SdlWindowTest, EscapeIsTheBackKeyAndMouseClicksReachTheGui) {
    Scene scene;
    SdlWindow window(scene, SdlWindowOptions{});
    EXPECT_EQ(scene.GetScreen().orientation, Screen::DeviceOrientation::Portrait);
    // Both events are queued before the frame, which has to take them all in at once.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 30;
    click.button.y = 40;
    SDL_PushEvent(&click);
    ASSERT_TRUE(window.RunFrame());
    EXPECT_TRUE(scene.GetInput().BackKeyDown());
    EXPECT_TRUE(scene.GetInput().GetMouseButtonDown(Input::kLeftButton));
    // SDL counts y from the top and the input from the bottom, so 40 becomes 1240 in a window 1280
    // high.
    EXPECT_EQ(scene.GetInput().MousePosition(), (Vector2{30, 1280 - 40}));
}

TEST_F(SdlWindowTest, KeysReachTheInputByNameWithShiftHeldAndRepeats) {
    Scene scene;
    SdlWindow window(scene, SdlWindowOptions{});
    // Fields not set here stay zero. Only the key symbol is filled in, so the window has to
    // recognise keys by symbol.
    const auto push = [](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event key{};
        key.type = type;
        key.key.keysym.sym = sym;
        key.key.repeat = repeat;
        SDL_PushEvent(&key);
    };
    // Keys the keyboard focus does not take, so they are still there after the frame.
    push(SDL_KEYDOWN, SDLK_LSHIFT);
    push(SDL_KEYDOWN, SDLK_r);
    push(SDL_KEYDOWN, SDLK_KP_4);
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    // The reference is taken once and shows the state of whichever frame ran last.
    const Input& input = scene.GetInput();
    EXPECT_TRUE(input.GetKey(Key::Shift));
    EXPECT_TRUE(input.GetKeyDown(Key::R));
    EXPECT_TRUE(input.GetKeyDown(Key::Digit4)) << "the keypad's digits count as the row's";

    // R was never released, so without the repeat flag this down would not count as a press.
    push(SDL_KEYDOWN, SDLK_r, 1);
    // Shift comes up in the same burst as the repeat. They are different keys, so neither has to
    // wait a frame for the other.
    push(SDL_KEYUP, SDLK_LSHIFT);
    ASSERT_TRUE(window.StepFrame(1.0f / 60.0f));
    EXPECT_TRUE(input.GetKeyDown(Key::R)) << "a held key's repeat";
    EXPECT_TRUE(input.GetKeyUp(Key::Shift));
    EXPECT_FALSE(input.GetKey(Key::Shift));
}

}  // namespace
}  // namespace gsd
