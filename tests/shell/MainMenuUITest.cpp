#include <gtest/gtest.h>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

class MainMenuUITest : public ShellScreensTest {
protected:
    // The icon is the button's first child; its texture name tells which one shows.
    const std::string& SoundIcon() {
        return Canvas().Require("MainMenuPanel/Top/SoundButton").Child(0).Require<UiImage>().Texture();
    }
    // The anchored position is in canvas units relative to the anchor, not in screen pixels.
    Vector2 Position(std::string_view path) {
        return Canvas().Require("MainMenuPanel").Require(path).RectTransform().anchoredPosition;
    }
};

TEST_F(MainMenuUITest, TheSingleplayerButtonOpensTheFleetSetup) {
    Start();
    // Set to the other type first, so the check below proves the button sets it.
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
    // The match starts from a fully placed fleet, so it is placed here without the player's drags.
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
    // With true as the fallback, a false result must have been stored.
    EXPECT_FALSE(Prefs::Load(GameController::PREF_SOUND, true));
    EXPECT_EQ(SoundIcon(), "icon_sound_off");
    Click("MainMenuPanel/Top/SoundButton");
    EXPECT_TRUE(game->Sound());
    EXPECT_EQ(SoundIcon(), "icon_sound_on");
}

TEST_F(MainMenuUITest, SoundSwitchedOffBeforeShowsTheSoundOffIconAtOnce) {
    CreateScene();
    // The store exists once the scene does, and the menu picks its icon as it starts, so the value
    // goes in between.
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

    // The event carries just the orientation, so the screen's new size has to be in place before
    // it is raised.
    scene->GetScreen().width = 1920;
    scene->GetScreen().height = 1080;
    EventHandler::Of(*scene).onScreenOrientationChanged.Raise(ScreenUtil::Orientation::Landscape);
    EXPECT_EQ(Position("Menu"), (Vector2{0.0f, 50.0f}));

    // 150 px at one pixel per canvas unit: the bottom row rises by all of it, the menu by half.
    ads.bannerHeight = 150;
    ads.bannerVisible = true;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(true);
    // The menu goes from 50 to 50 + 150 / 2 = 125, the bottom row from 250 to 250 + 150 = 400.
    EXPECT_EQ(Position("Menu"), (Vector2{0.0f, 125.0f}));
    EXPECT_EQ(Position("Bottom"), (Vector2{0.0f, 400.0f}));

    // A disabled menu does not follow.
    menu->SetEnabled(false);
    ads.bannerVisible = false;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(false);
    // The banner is gone, yet the row stays at 400: the disabled menu took no notice of the event.
    EXPECT_EQ(Position("Bottom"), (Vector2{0.0f, 400.0f}));
}

// Stands for a system on which no page can be opened.
class RefusingUrlOpener : public UrlOpener {
public:
    bool OpenURL(std::string_view) override { return false; }
};

// Stands for a system without a clipboard: it takes no text and gives back an empty one.
class RefusingClipboard : public Clipboard {
public:
    bool SetText(std::string_view) override { return false; }
    std::string Text() const override { return {}; }
};

TEST_F(MainMenuUITest, RateAndMoreGamesOpenTheirStorePagesAndShareCopiesTheLink) {
    Start();
    // The developer's page comes first and the game's own second, so Rate opens the second and
    // MoreGames the first.
    menu->storePages = {"https://store.example/developer", "https://store.example/app"};
    // The cast holds because the scene was created without an opener of its own in the options and
    // so uses the headless one, which records addresses instead of opening them.
    const auto& opener = static_cast<const HeadlessUrlOpener&>(scene->GetUrlOpener());

    Click("MainMenuPanel/Bottom/Right/Rate");
    Click("MainMenuPanel/Bottom/Right/MoreGames");
    EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"https://store.example/app", "https://store.example/developer"}));
    // Counts waiting notices and the one on display; the sum is zero when both pages opened
    // without complaint.
    EXPECT_EQ(toast->Queued() + (toast->IsShowing() ? 1 : 0), 0u) << toast->ShownText();

    Click("MainMenuPanel/Bottom/Right/AndroidShare");
    Frame();
    EXPECT_EQ(scene->GetClipboard().Text(), "Grid Strike Duels: https://store.example/app");
    EXPECT_EQ(toast->ShownText(), "Link copied to the clipboard");
    EXPECT_EQ(opener.Opened().size(), 2u) << "sharing opens nothing";
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"RateApp/action/Clicked", "MoreGames/action/Clicked",
                                                          "AndroidShare/action/Clicked"}));
    EXPECT_EQ(controller->ActivePanel(), &menu->panel);
}

TEST_F(MainMenuUITest, AStorePageThatCannotOpenOrALinkThatCannotBeCopiedIsToldInAToast) {
    Scene::Options options;
    // The scene takes ownership of both, so they are handed over in the options before it is
    // built.
    options.urlOpener = std::make_unique<RefusingUrlOpener>();
    options.clipboard = std::make_unique<RefusingClipboard>();
    CreateScene(MakeScreen(1080, 1920), std::move(options));
    AddScreens();
    menu->storePages = {"https://store.example/developer", "https://store.example/app"};

    Click("MainMenuPanel/Bottom/Right/Rate");
    Frame();
    EXPECT_EQ(toast->ShownText(), "Cannot open the store page");
    // The first notice must be over, or the check below could still read its text.
    scene->Step(2.1f);  // the notice has gone
    Click("MainMenuPanel/Bottom/Right/AndroidShare");
    Frame();
    EXPECT_EQ(toast->ShownText(), "Cannot copy the link: there is no clipboard");
    // The rating click is counted although its page did not open, whereas a share counts just when
    // the link was copied.
    EXPECT_EQ(analytics.events, std::vector<std::string>{"RateApp/action/Clicked"})
        << "a share that failed is not counted";
}

// Without a game service the achievements and leaderboards cannot open: the notice says why and
// the sign-in button comes back, even after it had been hidden.
TEST_F(MainMenuUITest, AchievementsAndLeaderboardsWhileSignedOutSayNotSignedInAndShowTheSignInButton) {
    Start();
    UiObject& signIn = Canvas().Require("MainMenuPanel/Top/SignInButton");
    for (const char* button : {"MainMenuPanel/Top/AchievementsButton", "MainMenuPanel/Top/LeaderboardButton"}) {
        // Hidden again on each turn, so the second button has to bring it back by itself.
        signIn.SetActive(false);
        Click(button);
        EXPECT_EQ(toast->ShownText(), "Not signed in") << button;
        EXPECT_TRUE(signIn.ActiveSelf()) << button;
        // The notice is a panel as well, so it appears in the list beside the menu, which stays
        // open.
        EXPECT_EQ(ShownPanels(), (std::vector<std::string>{"MainMenuPanel", "ToastPanel"})) << button;
    }
    Click("MainMenuPanel/Top/SignInButton");
    EXPECT_EQ(toast->ShownText(), "Online play is not available");
    EXPECT_TRUE(signIn.Require<UiButton>().Interactable()) << "no sign-in runs, so the button is not busy";
    EXPECT_TRUE(analytics.events.empty());
}

}  // namespace
}  // namespace gsd
