/*
 * Checks how the UI controller adapts the shell to its surroundings and how it answers the back
 * key. The layout tests start the shell on various screens, or raise an event after changing the
 * fake ads or the screen, and compare canvas scale, offsets and background. The back key tests
 * open a screen by a click or a call, press the key and compare the list of active panels. Events
 * carry little data themselves, so the state they announce has to be set before they are raised.
 */
#include <gtest/gtest.h>

#include "multiplayer/Chat.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "shell/EventHandler.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

class UIControllerTest : public ShellScreensTest {
protected:
    // The shell with a multiplayer match's dialogs and chat beside its screens, as a multiplayer
    // build has them.
    void StartWithMatchScreens(Screen screen = MakeScreen(1080, 1920)) {
        Start(screen);
        for (const char* file : {"multiplayer.xml", "chat.xml"})
            if (const UiStatus loaded = LoadSceneFile(tree, kSceneDir / file); !loaded)
                throw std::runtime_error(loaded.Error());
        match = &scene->AddComponent<Multiplayer>(tree.Require("MultiplayerUI"), tree);
        chat = &scene->AddComponent<Chat>(tree.Require("ChatUI"), tree);
        // Gives the two added components a step before the test uses them.
        Frame();
    }

    Multiplayer* match = nullptr;
    Chat* chat = nullptr;
};

TEST_F(UIControllerTest, TheCanvasReferenceFollowsTheDeviceClass) {
    // The inches are the pixel diagonal over the density: 1536 x 2048 has a diagonal of 2560, and
    // 2560 / 264 is about 9.7. The last two cases show that neither size nor pixels alone make a
    // tablet: 10 inches with 800 x 600 pixels, or many pixels with a density of 0, both get the
    // phone reference.
    const struct {
        const char* device;
        Screen screen;
        float referenceWidth;
        float referenceHeight;
    } cases[] = {
        {"tablet: 9.7 in, 1536 x 2048", MakeScreen(1536, 2048, 264.0f), 1556.0f, 2048.0f},
        {"small phone: 3.9 in, 480 x 800", MakeScreen(480, 800, 240.0f), 1012.0f, 1792.0f},
        {"phone: 5 in, 1080 x 1920", MakeScreen(1080, 1920, 440.0f), 1080.0f, 1920.0f},
        {"large screen of few pixels: 10 in, 800 x 600", MakeScreen(800, 600, 100.0f), 1080.0f, 1920.0f},
        {"many pixels, density unknown", MakeScreen(1536, 2048), 1080.0f, 1920.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Start(c.screen);
        EXPECT_EQ(controller->canvasReferenceResolution().x, c.referenceWidth);
        EXPECT_EQ(controller->canvasReferenceResolution().y, c.referenceHeight);
    }
}

TEST_F(UIControllerTest, TheCanvasScalerTurnsTheReferenceInLandscape) {
    // The scale is the mean of the width and height ratios to the reference, here 1080 x 1920,
    // swapped for landscape. For 540 x 1920 that is (0.5 + 1.0) / 2 = 0.75, the one case in which
    // the two ratios differ. For 1600 x 900 both are 5/6, but only against the turned reference.
    const struct {
        Screen screen;
        float scaler;
    } cases[] = {
        {MakeScreen(1080, 1920), 1.0f},
        {MakeScreen(1920, 1080), 1.0f},
        {MakeScreen(720, 1280), 2.0f / 3.0f},
        {MakeScreen(1600, 900), 5.0f / 6.0f},
        {MakeScreen(540, 1920), 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height));
        Start(c.screen);
        EXPECT_FLOAT_EQ(controller->canvasScaler(), c.scaler);
    }
}

// The toast's bottom edge in screen pixels, after a layout pass.
float ToastBottom(UiTree& tree, const Screen& screen) {
    // Rectangles are up to date only after a layout, so this runs before each reading. Screen y
    // grows downwards: a raised toast has a smaller bottom value.
    tree.Layout(static_cast<float>(screen.width), static_cast<float>(screen.height));
    return tree.Require("UI/Canvas/ToastPanel/Toast").ScreenRect().Bottom();
}

TEST_F(UIControllerTest, TheToastStandsAboveTheBannerWhileItShows) {
    for (const Screen& screen : {MakeScreen(1080, 1920), MakeScreen(720, 1280), MakeScreen(1600, 900)}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        Start(screen);
        toast->Show("Signed in", Toast::DURATION_LONG);
        // Measured before the banner appears, as the baseline for both later comparisons.
        const float withoutBanner = ToastBottom(tree, screen);

        // The event says whether the banner is visible but not how tall it is, so the fake must
        // hold the height before the event is raised.
        ads.bannerHeight = 150;
        ads.bannerVisible = true;
        EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(true);
        // The banner is measured in screen pixels and the offset in canvas units, hence the
        // division. At 720 x 1280 the scale is 2/3, so 150 pixels become 225 units, which the
        // layout turns back into 150 pixels.
        EXPECT_FLOAT_EQ(Canvas().Require("ToastPanel").RectTransform().OffsetMin().y, 150.0f / controller->canvasScaler());
        EXPECT_NEAR(withoutBanner - ToastBottom(tree, screen), 150.0f, 0.01f);

        // Also leaves the shared fake without a visible banner, so the next screen size starts
        // from a true baseline.
        ads.bannerVisible = false;
        EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(false);
        EXPECT_NEAR(ToastBottom(tree, screen), withoutBanner, 0.01f);
    }
}

TEST_F(UIControllerTest, TheChatStandsAboveTheBannerWhileItShows) {
    StartWithMatchScreens(MakeScreen(720, 1280));
    ads.bannerHeight = 150;
    ads.bannerVisible = true;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(true);
    // The same conversion as for the toast: 150 / (2/3) = 225 units on this screen.
    EXPECT_FLOAT_EQ(chat->panel.RectTransform().OffsetMin().y, 150.0f / controller->canvasScaler());

    ads.bannerVisible = false;
    EventHandler::Of(*scene).onAdBannerVisibilityChanged.Raise(false);
    EXPECT_FLOAT_EQ(chat->panel.RectTransform().OffsetMin().y, 0.0f);
}

TEST_F(UIControllerTest, TheBackgroundFollowsTheScreenTheThemeAndTheOrientation) {
    Start();
    // The reference stays good for the whole test, since the shell is started once; the changes
    // below act on the same image.
    const auto& image = Canvas().Require("BgPanel").Require<UiImage>();
    EXPECT_EQ(image.Texture(), "bg_menu_portrait");
    EXPECT_EQ(image.Color(), (UiColor{0.5019608f, 0.5019608f, 0.5019608f, 1.0f}));

    // Index 1 selects the match background, which in this theme is drawn at 0.8 opacity.
    controller->SetBgPanelImage(1);
    EXPECT_EQ(image.Texture(), "bg_game_normal_portrait");
    EXPECT_EQ(image.Color(), (UiColor{1.0f, 1.0f, 1.0f, 0.8f}));

    // The same index now has to give another texture and full opacity, so the choice depends on
    // the theme as well.
    game->SetTheme(GameController::GameTheme::White);
    controller->SetBgPanelImage(1);
    EXPECT_EQ(image.Texture(), "bg_game_white_portrait");
    EXPECT_EQ(image.Color(), (UiColor{1.0f, 1.0f, 1.0f, 1.0f})) << "the light chart is opaque: nothing dark shows through";

    // The screen takes its new size before the event announces it. The texture must then change by
    // itself, without another SetBgPanelImage call, and keep the screen and theme chosen before.
    scene->GetScreen().width = 1920;
    scene->GetScreen().height = 1080;
    EventHandler::Of(*scene).onScreenOrientationChanged.Raise(ScreenUtil::Orientation::Landscape);
    EXPECT_EQ(image.Texture(), "bg_game_white_landscape");
}

// ---- the back key

TEST_F(UIControllerTest, OnTheMenuTheBackKeyOpensTheQuitDialogAndThenClosesIt) {
    Start();
    PressBackKey();
    // The dialog lies over the menu, which stays active beneath it.
    EXPECT_EQ(ShownPanels(), (std::vector<std::string>{"MainMenuPanel", "QuitGamePanel"}));
    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    // Neither opening nor dismissing the dialog may count as a decision to quit.
    EXPECT_FALSE(scene->QuitRequested());
}

// A dialog of the match waits for its own answer: the back key does not open the quit dialog on it.
TEST_F(UIControllerTest, OnTheMenuTheBackKeyLeavesTheMatchDialogsAlone) {
    StartWithMatchScreens();
    // The lambdas capture nothing and so convert to plain function pointers, which lets the table
    // hold a different call for each dialog.
    const struct {
        const char* dialog;
        void (*show)(Multiplayer&);
    } cases[] = {
        {"ConnectionProblemPanel", [](Multiplayer& m) { m.ShowConnectionProblemDialog("Waiting for response..."); }},
        {"HostConnectionInfoPanel", [](Multiplayer& m) { m.ShowHostConnectionInfoPanel(); }},
        {"DifferentAppVersionPanel", [](Multiplayer& m) { m.ShowDifferentAppVersionPanel("Ben", false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        UiObject& dialog = tree.Require(std::string("MultiplayerUI/Canvas/") + c.dialog);
        c.show(*match);
        PressBackKey();
        EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
        // Checked through the dialog itself, because ShownPanels does not cover the multiplayer
        // canvas.
        EXPECT_TRUE(dialog.ActiveInHierarchy());
        // The back key left the dialog open, so it is closed by hand; otherwise it would still
        // block the key in the next case.
        dialog.SetActive(false);
    }
    // With the dialogs gone the same key opens the quit dialog again, which shows that they were
    // what held it back.
    PressBackKey();
    EXPECT_EQ(ShownPanels(), (std::vector<std::string>{"MainMenuPanel", "QuitGamePanel"}));
}

TEST_F(UIControllerTest, BackFromTheSetupScreenReturnsToTheMenu) {
    Start();
    Click("MainMenuPanel/Menu/Singleplayer");
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"GameSetupPanel"});
    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    // The visible panel alone is not enough: the match state, the setup component and the
    // background must all return to the menu too.
    EXPECT_EQ(game->gameState, GameController::GameState::Menu);
    EXPECT_FALSE(setup->Enabled());
    EXPECT_EQ(Canvas().Require("BgPanel").Require<UiImage>().Texture(), "bg_menu_portrait");
}

TEST_F(UIControllerTest, InARunningMatchTheBackKeyAsksBeforeLeavingAndAgainTakesTheQuestionBack) {
    Start();
    Click("MainMenuPanel/Menu/Singleplayer");
    // Places the ships without a player's input, so the match can be started from the setup screen
    // directly. The ASSERTs below stop the test if it did not get running.
    game->DeployRandomShipsPosition();
    setup->StartGame();
    Frame();
    ASSERT_EQ(game->gameState, GameController::GameState::Running);
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"GamePanel"});

    PressBackKey();
    EXPECT_EQ(ShownPanels(), (std::vector<std::string>{"GamePanel", "QuitToMainMenuPanel"}));
    // While the question is open the match must not take moves; the second press has to lift that
    // again.
    EXPECT_TRUE(game->IgnoreInput());

    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"GamePanel"});
    EXPECT_FALSE(game->IgnoreInput());
    EXPECT_EQ(game->gameState, GameController::GameState::Running);
    // The player never left the match, so no interstitial may have been shown.
    EXPECT_EQ(ads.interstitialsShown, 0);
}

TEST_F(UIControllerTest, AfterTheMatchTheBackKeyGoesStraightToTheMenu) {
    Start();
    Click("MainMenuPanel/Menu/Singleplayer");
    game->DeployRandomShipsPosition();
    setup->StartGame();
    Frame();
    // Sets the end state directly instead of playing a match through.
    game->gameState = GameController::GameState::Ended;
    // Drops whatever was logged on the way here, so an event found later must come from the back
    // key.
    analytics.events.clear();

    PressBackKey();
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    EXPECT_EQ(game->gameState, GameController::GameState::Menu);
    EXPECT_EQ(ads.interstitialsShown, 1);
    // The message is built only when the check fails, and then the list has an element for front()
    // to return.
    EXPECT_TRUE(analytics.events.empty()) << "an ended match is no quitting: " << analytics.events.front();
}

TEST_F(UIControllerTest, BackFromTheStatisticsScreenReturnsToTheMenu) {
    Start();
    Click("MainMenuPanel/Menu/Statistics");
    ASSERT_EQ(ShownPanels(), std::vector<std::string>{"StatisticsPanel"});
    // Uses the button on the screen itself, not the back key, and expects the panels to have
    // changed without a further frame.
    Click("StatisticsPanel/BackButton");
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
}

}  // namespace
}  // namespace gsd
