/*
 * Answers the quit, leave-match and no-connection dialogs by clicking their buttons and checks the
 * panels, game state, ads and logged events that follow. A test starts on the main menu or goes on
 * to a running match through StartMatch, then opens a dialog by its Show call or the back key.
 * StartMatch empties the event log last, so a later comparison sees just what the dialog logged.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiSelectables.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

class DialogsTest : public ShellScreensTest {
protected:
    // Takes the player's way into a match: menu button, a whole fleet placed at random, then the
    // start. The state is asserted so that a failed start shows here and not as a puzzling dialog
    // failure.
    void StartMatch() {
        Start();
        Click("MainMenuPanel/Menu/Singleplayer");
        game->DeployRandomShipsPosition();
        setup->StartGame();
        Frame();
        ASSERT_EQ(game->gameState, GameController::GameState::Running);
        analytics.events.clear();
    }
};

TEST_F(DialogsTest, ConfirmingTheQuitDialogLogsItAndEndsTheApplication) {
    Start();
    PressBackKey();
    Click("QuitGamePanel/Dialog/Buttons/PositiveButton");
    EXPECT_TRUE(scene->QuitRequested());
    EXPECT_EQ(analytics.events, std::vector<std::string>{"QuitGame/action/Clicked"});
}

TEST_F(DialogsTest, DecliningTheQuitDialogKeepsTheGameRunning) {
    Start();
    quitGame->Show();
    Click("QuitGamePanel/Dialog/Buttons/NegativeButton");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    EXPECT_FALSE(scene->QuitRequested());
}

TEST_F(DialogsTest, LeavingARunningMatchClearsItReturnsToTheMenuAndShowsAnInterstitial) {
    StartMatch();
    PressBackKey();
    EXPECT_TRUE(quitToMenu->QuitToMenuDialogShown());
    // The component is found under its port interface too, so code that knows just
    // BoardOverlayPort reaches this dialog.
    EXPECT_EQ(scene->Find<BoardOverlayPort>(), quitToMenu);

    Click("QuitToMainMenuPanel/Dialog/Buttons/PositiveButton");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    EXPECT_FALSE(quitToMenu->QuitToMenuDialogShown());
    // The open dialog holds back the board's input. Leaving has to release it as staying does, or
    // the next match would ignore the player.
    EXPECT_FALSE(game->IgnoreInput());
    EXPECT_EQ(game->gameState, GameController::GameState::Menu);
    EXPECT_FALSE(game->AllShipsPlaced()) << "the match's fleet is cleared";
    EXPECT_EQ(ads.interstitialsShown, 1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Singleplayer/action/QuitToMainMenu"});
}

TEST_F(DialogsTest, StayingInTheMatchGivesTheBoardItsInputBack) {
    StartMatch();
    quitToMenu->Show();
    EXPECT_TRUE(game->IgnoreInput());
    Click("QuitToMainMenuPanel/Dialog/Buttons/NegativeButton");
    EXPECT_FALSE(game->IgnoreInput());
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"GamePanel"});
    EXPECT_EQ(game->gameState, GameController::GameState::Running);
}

TEST_F(DialogsTest, RetryingTheConnectionShowsTheBusyIndicatorUntilTheDialogCloses) {
    Start();
    UiObject& retry = Canvas().Require("NoInternetConnectionPanel/Dialog/RetryButton");
    noInternet->Show();
    EXPECT_FALSE(retry.Require("Image").ActiveSelf());

    Click("NoInternetConnectionPanel/Dialog/Buttons/PositiveButton");
    EXPECT_TRUE(retry.Require("Image").ActiveInHierarchy());
    EXPECT_FALSE(retry.Require<UiButton>().Interactable());

    Click("NoInternetConnectionPanel/Dialog/Buttons/NegativeButton");
    EXPECT_FALSE(Shown("NoInternetConnectionPanel"));
    // Reopened without another retry: the busy image and the locked button must not survive the
    // close.
    noInternet->Show();
    EXPECT_FALSE(retry.Require("Image").ActiveSelf());
    EXPECT_TRUE(retry.Require<UiButton>().Interactable()) << "a second try is possible after the dialog closed";
}

}  // namespace
}  // namespace gsd
