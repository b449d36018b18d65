/*
 * Checks the arithmetic that sizes and places the board: scaling by the short side, the screen
 * helpers, and the layout of both grids. The expected numbers are whole pixels with fractions cut
 * off, not rounded.
 */
#include <gtest/gtest.h>

#include "board_ui/BoardLayout.h"
#include "board_ui/Gu.h"
#include "board_ui/ScreenUtil.h"
#include "platform/engine/Scene.h"

namespace gsd {
namespace {

TEST(GuTest, DimScalesByTheShortSide) {
    // The input is cut to a whole number before scaling: 20.9 counts as 20, and 20 × 0.72 = 14.4
    // gives 14, where 20.9 × 0.72 would give 15. The rows for 999 and 1000 pin a jump in scale,
    // from 99 down to 80.
    const struct {
        int w, h;
        float pixels;
        int expected;
    } cases[] = {
        {720, 1280, 20, 14}, {720, 1280, 100, 72}, {1080, 1920, 100, 86}, {1440, 2560, 200, 230},
        {2160, 3840, 100, 144}, {999, 2000, 100, 99}, {1000, 2000, 100, 80}, {720, 1280, 20.9f, 14},
        {720, 1280, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Gu::Dim(c.pixels, c.w, c.h), c.expected) << c.w << "x" << c.h << " " << c.pixels;
}

TEST(ScreenUtilTest, OrientationSizeAndDimensions) {
    Scene::Options options;
    options.screen = {1600, 2560, 0.0f};
    Scene scene(std::move(options));
    // The helpers take no scene argument, so one has to be active before they are called.
    Scene::Activation active(scene);
    EXPECT_EQ(ScreenUtil::displaySize(), 0.0f);
    EXPECT_NEAR(ScreenUtil::CalcDimension(100.0f), 106.67f, 0.01f);
    EXPECT_EQ(ScreenUtil::CalcDimension(100), 106);
    EXPECT_EQ(ScreenUtil::screenOrientation(), ScreenUtil::Orientation::Portrait);
    // A square screen counts as landscape.
    scene.GetScreen().width = scene.GetScreen().height = 1080;
    EXPECT_EQ(ScreenUtil::screenOrientation(), ScreenUtil::Orientation::Landscape);
}

TEST(BoardLayoutTest, PortraitAndLandscapeLayouts) {
    const BoardLayout portrait = BoardLayout::Compute({1080, 1920, 10, 0, false, false});
    EXPECT_EQ(portrait.squareSize, 78);
    // Centred: ten squares of 78 make 780, and (1080 − 780) / 2 = 150.
    EXPECT_EQ(portrait.myGridOffsetX, 150);
    EXPECT_EQ(portrait.myGridOffsetY, 656);
    EXPECT_EQ(portrait.opponentGridOffsetY, 656);

    const BoardLayout setup = BoardLayout::Compute({1280, 720, 10, 0, false, false});
    EXPECT_EQ(setup.squareSize, 52);
    EXPECT_EQ(setup.myGridOffsetX, 380);
    EXPECT_EQ(setup.myGridOffsetY, 139);
    // Mirrors the own grid's margin of 14 in a match: 1280 − 14 − 520 = 746. During set-up the own
    // grid is centred instead, at 380.
    EXPECT_EQ(setup.opponentGridOffsetX, 746);
    EXPECT_EQ(BoardLayout::Compute({1280, 720, 10, 0, false, true}).myGridOffsetX, 14);

    const BoardLayout multiplayer = BoardLayout::Compute({1280, 720, 10, 0, true, true});
    EXPECT_EQ(multiplayer.squareSize, 38);  // 52 / 1.35

    const BoardLayout banner = BoardLayout::Compute({1280, 720, 10, 100, false, true});
    EXPECT_EQ(banner.squareSize, 52);  // (720 − Dim(140) − 100) / 10
    // From 139 to 89 is 50, half the banner's height.
    EXPECT_EQ(banner.myGridOffsetY, 89) << "the grids rise above the banner";
}

}  // namespace
}  // namespace gsd
