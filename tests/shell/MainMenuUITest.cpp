#include <gtest/gtest.h>

#include "platform/ui/UiGraphics.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

class MainMenuUITest : public ShellScreensTest {
protected:
    const std::string& SoundIcon() {
        return Canvas().Require("MainMenuPanel/Top/SoundButton").Child(0).Require<UiImage>().Texture();
    }
    Vector2 Position(std::string_view path) {
        return Canvas().Require("MainMenuPanel").Require(path).RectTransform().anchoredPosition;
    }
};

TEST_F(MainMenuUITest, TheSingleplayerButtonOpensTheFleetSetup) {
    Start();
    game->gameType = GameController::GameType::Multiplayer;
    Click("MainMenuPanel/Menu/Singleplayer");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"GameSetupPanel"});
    EXPECT_EQ(controller->ActivePanel(), &setup->panel);
    EXPECT_EQ(game->gameType, GameController::GameType::Singleplayer);
    EXPECT_EQ(game->gameState, GameController::GameState::Setup);
    EXPECT_TRUE(setup->Enabled());
    EXPECT_EQ(Canvas().Require("BgPanel").Require<UiImage>().Texture(), "bg_game_normal_portrait");
}

TEST_F(MainMenuUITest, StartingTheMatchStopsTheSetupAndOpeningTheMenuKeepsItStopped) {
    Start();
    EXPECT_FALSE(setup->Enabled()) << "the set-up screen draws nothing on the menu";
    Click("MainMenuPanel/Menu/Singleplayer");
    game->DeployRandomShipsPosition();
    setup->StartGame();
    EXPECT_FALSE(setup->Enabled());
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"GamePanel"});
}

TEST_F(MainMenuUITest, TheSoundButtonSwitchesTheSoundStoresItAndSwapsTheIcon) {
    Start();
    ASSERT_TRUE(game->Sound());
    EXPECT_EQ(SoundIcon(), "icon_sound_on");
    Click("MainMenuPanel/Top/SoundButton");
    EXPECT_FALSE(game->Sound());
    EXPECT_FALSE(Prefs::Load(GameController::PREF_SOUND, true));
    EXPECT_EQ(SoundIcon(), "icon_sound_off");
    Click("MainMenuPanel/Top/SoundButton");
    EXPECT_TRUE(game->Sound());
    EXPECT_EQ(SoundIcon(), "icon_sound_on");
}

TEST_F(MainMenuUITest, SoundSwitchedOffBeforeShowsTheSoundOffIconAtOnce) {
    CreateScene();
    Prefs::Save(GameController::PREF_SOUND, false);
    AddScreens();
    EXPECT_EQ(SoundIcon(), "icon_sound_off");
}

TEST_F(MainMenuUITest, TheStatisticsButtonOpensTheFilledStatisticsScreen) {
    CreateScene();
    Prefs::Save("win", 3);
    AddScreens();
    Click("MainMenuPanel/Menu/Statistics");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"StatisticsPanel"});
    EXPECT_EQ(tree.ReadText("SingleplayerWins").Value(), "3");
}

TEST_F(MainMenuUITest, TheMenuFollowsRotationAndStandsClearOfTheBanner) {
    Start(MakeScreen(1080, 1920));
    EXPECT_EQ(Position("Menu"), (Vector2{0.0f, 100.0f}));
    EXPECT_EQ(Position("Bottom"), (Vector2{0.0f, 250.0f}));

    scene->GetScreen().width = 1920;
    scene->GetScreen().height = 1080;
    EventHandler::Of(*scene).onScreenOrientationChanged.Raise(ScreenUtil::Orientation::Landscape);
    EXPECT_EQ(Position("Menu"), (Vector2{0.0f, 50.0f}));

    // 150 px at one pixel per canvas unit: the bottom row rises by all of it, the menu by half.
    ads.bannerHeight = 150;
    ads.bannerVisible = true;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(true);
    EXPECT_EQ(Position("Menu"), (Vector2{0.0f, 125.0f}));
    EXPECT_EQ(Position("Bottom"), (Vector2{0.0f, 400.0f}));

    // A disabled menu does not follow.
    menu->SetEnabled(false);
    ads.bannerVisible = false;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(false);
    EXPECT_EQ(Position("Bottom"), (Vector2{0.0f, 400.0f}));
}

TEST_F(MainMenuUITest, ButtonsOfScreensStillToComeDoNothing) {
    Start();
    for (const char* button : {"MainMenuPanel/Menu/Multiplayer/OnlineGameButton", "MainMenuPanel/Menu/Multiplayer/BluetoothButton",
                               "MainMenuPanel/Menu/Multiplayer/WifiButton", "MainMenuPanel/Menu/Settings",
                               "MainMenuPanel/Top/AchievementsButton", "MainMenuPanel/Top/LeaderboardButton",
                               "MainMenuPanel/Top/SignInButton", "MainMenuPanel/Top/FeedbackButton",
                               "MainMenuPanel/Top/InfoButton", "MainMenuPanel/Bottom/Right/AndroidShare",
                               "MainMenuPanel/Bottom/Right/Rate", "MainMenuPanel/Bottom/Right/MoreGames"}) {
        Click(button);
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"}) << button;
    }
    EXPECT_TRUE(analytics.events.empty());
}

}  // namespace
}  // namespace gsd
