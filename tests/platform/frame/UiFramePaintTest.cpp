/*
 * Paints the canvas UI and the immediate-mode GUI of a Scene and checks the outcome in two ways:
 * by pixels read back from PNG files that SdlOffscreen saves, and by the flag and counter that
 * tell whether anything had to be repainted. The pixel tests write their own pictures into a
 * temporary asset folder, load a scene, step it once, save it and sample points worked out from
 * the layout. The change test steps in pairs, since a change must show in one frame and be gone in
 * the next. The window test runs SdlWindow's own frames and is skipped where SDL video cannot
 * start.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Scene.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"
#include "tests/platform/gui/PngPicture.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

// A 200 x 300 reference canvas: red background; a green 8 x 4 picture kept in proportion in
// x 10..110, y 10..110 (so drawn in y 35..85); the same picture tinted grey in x 130..190,
// y 10..70; a white title in x 10..190, y 210..290; a list whose yellow content (y 130..250) is
// cut to its 80 x 40 viewport (y 130..170).
constexpr std::string_view kShot = R"(
<Scene>
<Object name="Shot">
  <Object name="Canvas">
    <CanvasScaler referenceResolution="200 300"/>
    <Object name="Background"><Image color="#FF0000"/></Object>
    <Object name="Picture" anchor="0 1" pivot="0 1" anchoredPosition="10 -10" sizeDelta="100 100">
      <Image texture="green" preserveAspect="true"/>
    </Object>
    <Object name="Tinted" anchor="1 1" pivot="1 1" anchoredPosition="-10 -10" sizeDelta="60 60">
      <Image texture="green" color="#808080"/>
    </Object>
    <Object name="Title" anchor="0.5 0" pivot="0.5 0" anchoredPosition="0 10" sizeDelta="180 80">
      <Text fontSize="40" color="white" alignment="MiddleCenter">H&lt;b&gt;i&lt;/b&gt;</Text>
    </Object>
    <Object name="List" anchor="0 0.5" pivot="0 0.5" anchoredPosition="10 0" sizeDelta="80 40">
      <ScrollView/>
      <Object name="Viewport">
        <Object name="Content" anchorMin="0 1" anchorMax="1 1" pivot="0.5 1" sizeDelta="0 120">
          <Image color="#FFFF00"/>
        </Object>
      </Object>
    </Object>
  </Object>
</Object>
</Scene>)";

// Covers x 60..100, y 60..100. The picture is painted down to y 85, so the two overlap in y
// 60..85.
const UiRect kGuiButton{60, 60, 40, 40};  // over the green picture

// Draws one flat blue GUI button.
class BlueButton : public Component {
protected:
    void OnGUI() override {
        GuiStyle style;
        // Both states get the same fill, so the colour does not depend on a pointer being over the
        // button.
        style.normal.fill = style.hover.fill = {0, 0, 1, 1};
        GetScene().GetGui().Button(kGuiButton, "", style);
    }
};

// Looks only for the regular face at its default path; checks that measure glyphs are skipped
// without it.
bool FontsInstalled() { return std::filesystem::exists(FontFiles{}.regular); }

Scene::Options ScreenOf(int width, int height) {
    Scene::Options options;
    options.screen.width = width;
    options.screen.height = height;
    return options;
}

class UiFramePaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.Path() / "pictures");
        // Twice as wide as high: fitted into a 100 x 100 square it becomes 100 x 50, with 25 rows
        // of background left above and below.
        SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
        // IMG_SavePNG returns 0 on success. The scene refers to this file by the bare name
        // "green".
        ASSERT_EQ(IMG_SavePNG(green, (assets.Path() / "pictures" / "green.png").string().c_str()), 0);
        SDL_FreeSurface(green);
    }

    void Load(Scene& scene) {
        const UiStatus status = LoadSceneText(scene.GetUi(), kShot, "shot.xml");
        ASSERT_TRUE(status) << status.Error();
    }

    // A headless screenshot of the scene after one frame.
    std::filesystem::path Shoot(int width, int height, bool withGui) {
        Scene scene(ScreenOf(width, height));
        Load(scene);
        if (withGui) scene.AddComponent<BlueButton>();
        scene.Step(0.02f);
        // The width is part of the name, so shots of two widths in one test do not overwrite each
        // other; two of the same width would.
        const auto png = assets.Path() / ("shot-" + std::to_string(width) + ".png");
        SdlOffscreen offscreen(assets.Path(), FontFiles{});
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(offscreen.SavePng(scene, png, error)) << error;
        return png;
    }

    // The height in pixels of the white text in rows y0..y1.
    static int TextHeight(const PngPicture& picture, int y0, int y1) {
        // -1 stands for no row found yet. The first hit fixes top, and each later one moves bottom
        // down.
        int top = -1, bottom = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const Rgba p = picture.At(x, y);
                // Of the scene's colours only white passes: red has neither green nor blue, the
                // green picture and the yellow list have no blue, and the blue button has no
                // green. Faint glyph edges at 200 or less do not count.
                if (p.g > 200 && p.b > 200) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
        }
        // Both end rows count: hits from 230 to 259 give 30. Without a hit the height is 0.
        return top < 0 ? 0 : bottom - top + 1;
    }

    testing::TemporaryDirectory assets;
};

TEST_F(UiFramePaintTest, AHeadlessScreenshotShowsTheUiUnderTheGui) {
    const PngPicture picture(Shoot(200, 300, true));
    ASSERT_EQ(picture.Width(), 200);
    struct Case {
        const char* what;
        int x, y;
        Rgba expected;
    };
    // The point (60, 20) is in the picture's square but above its painted rows 35..85, and (50,
    // 200) is in the content's y 130..250 but below the viewport's end at 170. The tint
    // multiplies: 255 * 128 / 255 = 128.
    for (const Case& c : {Case{"background", 150, 120, {255, 0, 0, 255}},
                          Case{"picture", 30, 60, {0, 255, 0, 255}},
                          Case{"outside the picture's proportions", 60, 20, {255, 0, 0, 255}},
                          Case{"tinted picture", 160, 40, {0, 128, 0, 255}},
                          Case{"GUI button over the picture", 80, 80, {0, 0, 255, 255}},
                          Case{"list content inside its viewport", 50, 150, {255, 255, 0, 255}},
                          Case{"list content cut off below the viewport", 50, 200, {255, 0, 0, 255}}}) {
        const Rgba p = picture.At(c.x, c.y);
        // A difference of 2 leaves room for rounding when colours are multiplied or blended.
        EXPECT_NEAR(p.r, c.expected.r, 2) << c.what;
        EXPECT_NEAR(p.g, c.expected.g, 2) << c.what;
        EXPECT_NEAR(p.b, c.expected.b, 2) << c.what;
    }
    // The checks above need no font, so they come before the skip and still count on a machine
    // without one.
    if (!FontsInstalled()) GTEST_SKIP() << "no DejaVu font: text not checked";
    EXPECT_GT(TextHeight(picture, 210, 290), 20) << "the title's glyphs are painted";
    EXPECT_EQ(TextHeight(picture, 0, 200), 0) << "and only where the title is";
}

TEST_F(UiFramePaintTest, AButtonsPictureIsPaintedBrighterUnderTheMouseAndDarkerWhilePressed) {
    // Three different channel values show whether each channel is tinted by itself. They stay far
    // from the limit: 120 bears a factor of 2.125 before it reaches 255.
    SDL_Surface* grey = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(grey, nullptr, SDL_MapRGBA(grey->format, 100, 110, 120, 255));
    ASSERT_EQ(IMG_SavePNG(grey, (assets.Path() / "pictures" / "grey.png").string().c_str()), 0);
    SDL_FreeSurface(grey);
    using State = UiSelectable::PointerState;
    // The red part of a tint is applied to all three channels below, so the test expects tints
    // with equal parts.
    const struct {
        State state;
        float tint;
    } cases[] = {{State::Away, 1.0f}, {State::Over, UI_HIGHLIGHTED_TINT.r}, {State::Down, UI_PRESSED_TINT.r}};
    for (const auto& c : cases) {
        Scene scene(ScreenOf(100, 100));
        ASSERT_TRUE(LoadSceneText(scene.GetUi(), R"(<Scene><Object name="Plate"><Image texture="grey"/><Button/></Object></Scene>)",
                                  "plate.xml"));
        // Set by hand without a pointer event, so that painting alone is tested. The state has to
        // survive the step that follows.
        scene.GetUi().Require("Plate").Require<UiButton>().SetPointerState(c.state);
        scene.Step(0.02f);
        // One name serves all cases, as each shot is read back before the next is written.
        const auto png = assets.Path() / "plate.png";
        SdlOffscreen offscreen(assets.Path(), FontFiles{});
        std::string error;
        ASSERT_TRUE(offscreen.SavePng(scene, png, error)) << error;
        const Rgba p = PngPicture(png).At(50, 50);
        EXPECT_NEAR(p.r, 100 * c.tint, 2) << static_cast<int>(c.state);
        EXPECT_NEAR(p.g, 110 * c.tint, 2) << static_cast<int>(c.state);
        EXPECT_NEAR(p.b, 120 * c.tint, 2) << static_cast<int>(c.state);
    }
}

TEST_F(UiFramePaintTest, TextSizesAreCanvasUnitsAndScaleWithTheScreen) {
    if (!FontsInstalled()) GTEST_SKIP() << "no DejaVu font";
    const PngPicture small(Shoot(200, 300, false));
    const PngPicture large(Shoot(400, 600, false));
    const int smallHeight = TextHeight(small, 210, 290);
    // At twice the screen size the title's rows 210..290 become 420..580.
    const int largeHeight = TextHeight(large, 420, 580);
    // Fatal, because the next line divides by this height.
    ASSERT_GT(smallHeight, 0);
    // Heights are whole pixels, so the ratio can miss 2 slightly: 61 over 30 gives 2.03.
    EXPECT_NEAR(static_cast<double>(largeHeight) / smallHeight, 2.0, 0.15);
}

// Each change to what the UI shows is seen once; frames that change nothing are not.
TEST(UiFrameDrawingTest, OnlyAFrameThatChangesWhatTheUiShowsCountsAsChanged) {
    Scene scene(ScreenOf(200, 300));
    ASSERT_TRUE(LoadSceneText(scene.GetUi(), kShot, "shot.xml"));
    UiTree& ui = scene.GetUi();
    scene.Step(0.02f);
    EXPECT_TRUE(scene.UiDrawing().Changed()) << "the first frame";
    scene.Step(0.02f);
    EXPECT_FALSE(scene.UiDrawing().Changed());

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up in one scene, so their order matters: Picture is moved while it is still
    // shown and hidden later. The second text has the same letters as the first and differs in
    // style alone. Nothing is painted here, so the texture name "blue" needs no file.
    for (const Case& c : {
             Case{"text", [&] { ui.Require("Shot/Canvas/Title").Require<UiText>().SetText("Ho"); }},
             Case{"rich-text style", [&] { ui.Require("Shot/Canvas/Title").Require<UiText>().SetText("<b>Ho</b>"); }},
             Case{"colour", [&] { ui.Require("Shot/Canvas/Tinted").Require<UiImage>().SetColor({1, 1, 1, 1}); }},
             Case{"picture", [&] { ui.Require("Shot/Canvas/Tinted").Require<UiImage>().SetTexture("blue"); }},
             Case{"place", [&] { ui.Require("Shot/Canvas/Picture").RectTransform().anchoredPosition.x += 5; }},
             Case{"scrolled", [&] { ui.Require("Shot/Canvas/List").Require<UiScrollView>().SetVerticalNormalizedPosition(0); }},
             Case{"hidden", [&] { ui.Require("Shot/Canvas/Picture").SetActive(false); }},
             Case{"screen size", [&] { scene.GetScreen().width = 300; }},
         }) {
        c.change();
        scene.Step(0.02f);
        EXPECT_TRUE(scene.UiDrawing().Changed()) << c.what;
        scene.Step(0.02f);
        EXPECT_FALSE(scene.UiDrawing().Changed()) << c.what << ", the frame after";
    }
}

class UiFrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // A skip in SetUp also skips the test body. The trial start is undone right after, as SDL
        // counts starts and stops for each subsystem.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL cannot start video here: " << SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(UiFrameWindowTest, TheWindowRepaintsOnlyWhenTheUiOrTheGuiChanged) {
    Scene scene;
    ASSERT_TRUE(LoadSceneText(scene.GetUi(), kShot, "shot.xml"));
    scene.AddComponent<BlueButton>();
    SdlWindow window(scene, SdlWindowOptions{});
    // The first frames paint and settle; then the loop would sleep until something arrives.
    ASSERT_TRUE(window.RunFrame());
    ASSERT_TRUE(window.RunFrame());
    // Taken as the base for the counts below, since it is left open how many of the first two
    // frames paint.
    const std::int64_t painted = window.FramesPainted();
    EXPECT_GE(painted, 1);

    // A posted callback counts as something arriving, so the next RunFrame has work and does not
    // wait.
    const auto nudge = [&scene](std::function<void()> change) { scene.Queue().Post(std::move(change)); };
    // Wakes the loop without touching the scene: waking alone must not cost a repaint.
    nudge([] {});
    ASSERT_TRUE(window.RunFrame());
    EXPECT_EQ(window.FramesPainted(), painted) << "nothing changed";

    nudge([&scene] { scene.GetUi().Require("Shot/Canvas/Title").Require<UiText>().SetText("Ho"); });
    ASSERT_TRUE(window.RunFrame());
    EXPECT_EQ(window.FramesPainted(), painted + 1) << "the UI changed";
}

}  // namespace
}  // namespace gsd
