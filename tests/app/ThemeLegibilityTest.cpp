/*
 * Plays one shot per window size and theme, and fails with the text and ratio of each label whose
 * contrast against the picture behind it is below 4.5:1, once on each player's turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/ThemedGame.h"

namespace gsd {
namespace {

TEST(ThemeLegibilityTest, EveryLabelOfTheBoardStandsOutFromTheBackgroundInBothThemes) {
    const struct {
        int width, height;
    } sizes[] = {{720, 1280}, {1280, 720}};
    for (const auto theme : {GameController::GameTheme::Normal, GameController::GameTheme::White}) {
        for (const auto& size : sizes) {
            const std::string where = std::string(theme == GameController::GameTheme::White ? "white" : "normal") +
                                      " theme, " + std::to_string(size.width) + "x" + std::to_string(size.height);
            ThemedGame game(size.width, size.height, theme);
            GameController& controller = game.Controller();
            controller.DeployRandomShipsPosition();
            controller.StartGame();
            game.Frame();
            EXPECT_EQ(game.IllegibleLabels(), "") << where << ", own turn";

            ASSERT_TRUE(controller.OnOpponentSquarePressed(0, 0));
            // One long step carries the game past the shot just fired; the assertion after it
            // makes sure the second check really looks at the opponent's turn.
            game.Frame(0.8f);
            ASSERT_NE(controller.currentPlayer, controller.MyPlayer());
            game.Frame();
            EXPECT_EQ(game.IllegibleLabels(), "") << where << ", opponent's turn";
        }
    }
}

}  // namespace
}  // namespace gsd
