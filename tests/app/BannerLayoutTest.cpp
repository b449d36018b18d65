/*
 * Runs the whole game at a portrait and a landscape size and measures how the menu and the two
 * grids make room for the ad banner. The fixture steps a few frames so that the banner is up. Each
 * test then reads a position, hides the banner and reads again without stepping a frame, so the
 * layout has to answer the hiding itself.
 */
#include <gtest/gtest.h>

#include "app/GameScene.h"
#include "core/GameController.h"
#include "platform/ui/UiObject.h"
#include "services/Ads.h"
#include "shell/UIController.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

// The whole game with its real ads: the bundled banner shows from the first frames on, and the
// screens keep clear of it.
class BannerLayoutTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    BannerLayoutTest() : game(Options(data)), active(game.GetScene()) {
        game.GetScene().Log().SetEcho(false);
        for (int frame = 0; frame < 3; ++frame) Step();
    }

    static GameScene::Options Options(const testing::TemporaryDirectory& data) {
        GameScene::Options options;
        options.dataDir = data.Path();
        options.width = GetParam().first;
        options.height = GetParam().second;
        return options;
    }

    void Step() { game.GetScene().Step(1.0f / 60.0f); }
    Ads& ads() { return *Ads::Instance(); }

    // The order matters: the options read the directory's path, so it is built before the game,
    // and the activation needs the game's scene. Teardown runs the other way round, the directory
    // going last.
    testing::TemporaryDirectory data;
    GameScene game;
    Scene::Activation active;
};

TEST_P(BannerLayoutTest, TheMenuLiftsItsBottomRowByTheBannersHeight) {
    ASSERT_TRUE(ads().IsBannerVisible());
    const UiObject& bottom = game.GetScene().GetUi().Require("UI/Canvas/MainMenuPanel/Bottom");
    const float shown = bottom.RectTransform().anchoredPosition.y;
    // The banner's height is divided by the canvas scale to compare it with an anchored position:
    // a height of 100 at scale 2 is a lift of 50.
    const float lift = static_cast<float>(ads().BannerHeight()) / UIController::Instance()->canvasScaler();
    ads().HideBanner();
    EXPECT_FLOAT_EQ(shown - bottom.RectTransform().anchoredPosition.y, lift);
}

TEST_P(BannerLayoutTest, BothGridsOfAMatchEndAboveTheBannerAndFollowIt) {
    GameController& controller = *GameController::Instance();
    controller.DeployRandomShipsPosition();
    controller.StartGame();
    Step();
    ASSERT_TRUE(ads().IsBannerVisible());
    // The lower of the two grids decides, whether they are stacked or side by side. Offsets of 100
    // and 400 with squares of 30 give a bottom edge of 400 + 300 = 700.
    const int bottom = std::max(controller.myGridOffsetY, controller.opponentGridOffsetY) + 10 * controller.SquareSize();
    EXPECT_LE(bottom, GetParam().second - ads().BannerHeight());
    // Side by side the grids centre in the height the banner leaves, and follow it at once.
    const int shownOffset = controller.myGridOffsetY;
    ads().HideBanner();
    // Only the 1280x720 run gets here; the portrait run checks no more than the bound above.
    if (GetParam().first > GetParam().second) {
        EXPECT_NE(controller.myGridOffsetY, shownOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, BannerLayoutTest,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1280, 720}),
                         [](const auto& shape) { return shape.param.first < shape.param.second ? "Portrait" : "Landscape"; });

}  // namespace
}  // namespace gsd
