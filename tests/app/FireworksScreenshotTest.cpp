/*
 * Plays a match straight to its end, won or lost, saves the result screen as a PNG and counts its
 * strongly coloured pixels. A win must show many of them and a loss none, so the loss also proves
 * that the screen itself adds nothing to the count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/GameScene.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/sdl/SdlOffscreen.h"
#include "tests/platform/gui/PngPicture.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

// Pixels far from grey above the ad banner: the result screen is greys and one steel-blue button,
// so these are sparks.
int VividPixels(const PngPicture& picture, int bannerHeight) {
    int vivid = 0;
    for (int y = 0; y < picture.Height() - bannerHeight; ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgba p = picture.At(x, y);
            // The spread between the strongest and the weakest channel measures colour: (250, 180,
            // 140) spreads 110 and counts, (120, 120, 130) spreads 10 and does not.
            if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) >= 100) ++vivid;
        }
    return vivid;
}

// The whole game, headless, its result painted the way a screenshot paints it.
int VividPixelsOfTheResult(bool localWins) {
    testing::TemporaryDirectory data;
    GameScene::Options options;
    options.dataDir = data.Path();
    options.seed = 9;
    GameScene game(std::move(options));
    Scene& scene = game.GetScene();
    Scene::Activation active(scene);
    scene.Log().SetEcho(false);
    scene.Step(1.0f / 60.0f);
    EXPECT_TRUE(scene.GetUiInput().Click("MainMenuPanel/Menu/Singleplayer"));
    scene.Step(1.0f / 60.0f);

    GameController& controller = *GameController::Instance();
    controller.DeployRandomShipsPosition();
    controller.StartGame();
    scene.Step(1.0f / 60.0f);
    std::vector<Ship>& fleet = localWins ? controller.opponentShips : controller.ships;
    // The loop walks a copy of the fleet, so nothing a shot changes in the controller's own ships
    // can disturb the iteration.
    for (const Ship& ship : std::vector<Ship>(fleet))
        for (const Vector2& cell : ship.GetPositions(false)) {
            // A cell holds its column in x and its row in y: the cell (3, 7) is row 7, column 3.
            const int row = static_cast<int>(cell.y);
            const int col = static_cast<int>(cell.x);
            if (localWins)
                controller.FireOnPosition(row, col, controller.opponentShips, controller.opponentSquareState, 1);
            else
                controller.AIFireOnPosition(row, col);
        }
    // A second and a half of frames gives the end of the match and the sparks time to appear
    // before the picture is taken.
    for (int frame = 0; frame < 90; ++frame) scene.Step(1.0f / 60.0f);
    EXPECT_EQ(controller.gameState, GameController::GameState::Ended);

    SdlOffscreen offscreen(game.AssetRoot(), {});
    const std::filesystem::path shot = data.Path() / "result.png";
    std::string error;
    if (!offscreen.SavePng(scene, shot, error)) {
        ADD_FAILURE() << error;
        // -1 is neither above 500 nor equal to 0, so a picture that could not be saved fails the
        // caller's check in both cases.
        return -1;
    }
    // Without an ads component no rows are left out and the whole picture is counted.
    const AdsPort* ads = scene.Find<AdsPort>();
    return VividPixels(PngPicture(shot), ads ? ads->BannerHeight() : 0);
}

TEST(FireworksScreenshotTest, TheResultOfAWinShowsFireworksAndThatOfALossNone) {
    EXPECT_GT(VividPixelsOfTheResult(true), 500);
    EXPECT_EQ(VividPixelsOfTheResult(false), 0);
}

}  // namespace
}  // namespace gsd
