/*
 * Walks one signed-in player through the online screens, at one portrait and one landscape size,
 * and checks that what can be pressed stays on the screen, above the banner and clear of its
 * neighbours. The test is a single long path from the sign-in dialog over the online menu,
 * achievements and leaderboard to the waiting room, and each stop builds on the state the previous
 * one left. At a stop, the panel's tree is gathered into a flat list, measured, then painted to a
 * PNG. A second device puts another player's score on the leaderboard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MatchPorts.h"
#include "platform/online/GameServiceClient.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/settings/BuildSettings.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "tests/lobby/OnlineLobbyFixture.h"

namespace gsd::test {
namespace {

// The online screens as the game shows them, with its banner, in portrait and in landscape.
class OnlineScreensLayoutTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // The size is set before the test body runs, so the first click already meets the shape under
    // test. Bob's device is not resized, as none of its screens is measured.
    OnlineScreensLayoutTest() : ann(devices.Add("ann")), bob(devices.Add("bob")) {
        devices.Service().RegisterAccount("ann", "pw-ann");
        ann.Expect("resize " + std::to_string(GetParam().first) + " " + std::to_string(GetParam().second));
    }

    int Width() const { return GetParam().first; }
    int Height() const { return GetParam().second; }
    std::string Shape() const { return std::to_string(Width()) + "x" + std::to_string(Height()); }
    // With y growing downwards, this is where the usable area ends: at 720x1280 a visible banner
    // 100 high gives 1180, a hidden one 1280.
    float BannerTop() {
        const AdsPort& ads = ann.Get<AdsPort>();
        return static_cast<float>(Height() - (ads.IsBannerVisible() ? ads.BannerHeight() : 0));
    }

    // Every active button, toggle and field below `root`: on the screen, above the banner, and
    // clear of each other.
    void ExpectPressablesFitAboveTheBanner(const UiObject& root) {
        std::vector<const UiObject*> pressables;
        CollectPressables(root, pressables);
        // An inactive panel yields an empty list, which would pass with nothing measured. A fatal
        // assertion leaves this helper but not the test, which goes on to the next screen.
        ASSERT_FALSE(pressables.empty());
        for (const UiObject* object : pressables) {
            const UiRect& rect = object->ScreenRect();
            EXPECT_GE(rect.x, 0.0f) << object->Path();
            EXPECT_GE(rect.y, 0.0f) << object->Path();
            // The far edges get half a unit of tolerance for float rounding; the near edges may
            // not go below zero.
            EXPECT_LE(rect.Right(), static_cast<float>(Width()) + 0.5f) << object->Path();
            EXPECT_LE(rect.Bottom(), BannerTop() + 0.5f) << object->Path();
            for (const UiObject* other : pressables) {
                if (other == object) continue;
                const UiRect overlap = rect.Intersect(other->ScreenRect());
                // A shared part must exceed half a unit both ways to count, so neighbours touching
                // along an edge pass: 0.3 by 80 is accepted, 4 by 80 is not.
                EXPECT_TRUE(overlap.width <= 0.5f || overlap.height <= 0.5f)
                    << object->Path() << " / " << other->Path();
            }
        }
    }
    // Goes depth first and turns back at an inactive object, so an active button under a hidden
    // parent is left out. The pointers lead into the UI tree and hold as long as its objects do.
    static void CollectPressables(const UiObject& object, std::vector<const UiObject*>& out) {
        if (!object.ActiveSelf()) return;
        if (object.Get<UiButton>() || object.Get<UiToggle>() || object.Get<UiInputField>()) out.push_back(&object);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectPressables(object.Child(i), out);
    }

    // With GSD_SCREENSHOT_DIR set, the picture goes there (the pictures in docs/screenshots are
    // made so); else it is only painted.
    void Picture(const std::string& name) {
        const char* folder = std::getenv("GSD_SCREENSHOT_DIR");
        // Both orientations write to the chosen folder, so the shape in the name keeps one from
        // overwriting the other: online-menu-720x1280.png stands beside online-menu-1280x720.png.
        const std::filesystem::path file =
            folder ? std::filesystem::path(folder) / (name + "-" + Shape() + ".png") : data.Path() / (name + ".png");
        std::filesystem::create_directories(file.parent_path());
        // The notice of the connectivity probe (no internet here) would hide what the picture is of.
        ann.Do([&] { ann.Get<Toast>().Clear(); });
        SdlOffscreen offscreen(ann.GetGame().AssetRoot(), {});
        std::string error;
        EXPECT_TRUE(offscreen.SavePng(ann.GetScene(), file, error)) << error;
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    }

    // Must stay above the two references: members are initialised in the order declared, and the
    // constructor takes both devices from it.
    OnlineDevices devices;
    LobbyDevice& ann;
    LobbyDevice& bob;  // another player on the leaderboard
    DeviceDataDir data{"pictures"};
};

TEST_P(OnlineScreensLayoutTest, EveryOnlineScreenFitsTheScreenAboveTheBanner) {
    // With the banner hidden, BannerTop would be the full height and the checks below would prove
    // less.
    ASSERT_TRUE(ann.Get<AdsPort>().IsBannerVisible());
    UiObject& online = ann.Screen().panel;
    ann.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
    ann.Expect("click OnlineGamePanel/MenuPanel/SignInButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return ann.Screen().TopPanel() == "SignInPanel"; }));
    ann.Expect("type OnlineGamePanel/SignInPanel/Dialog/ServerInputField gsd.test");
    ann.Expect("type OnlineGamePanel/SignInPanel/Dialog/UserInputField ann");
    ann.Expect("type OnlineGamePanel/SignInPanel/Dialog/PasswordInputField pw-ann");
    ExpectPressablesFitAboveTheBanner(online.Require("SignInPanel"));
    Picture("online-sign-in");

    ann.Expect("click OnlineGamePanel/SignInPanel/Dialog/Buttons/PositiveButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return ann.Online().Authenticated(); }));
    devices.Frames(2);
    ExpectPressablesFitAboveTheBanner(online.Require("MenuPanel"));
    Picture("online-menu");

    devices.Service().RegisterAccount("bob", "pw-bob");
    OnlineDevices::SignInThroughThePanel(devices, bob, "bob", "pw-bob", false);
    // Two scores, this one and ann's 42, give the leaderboard more than one player to lay out. The
    // callbacks ignore the outcome.
    bob.Do([&] {
        bob.Get<GameServiceClient>().submitScore(std::string(setting::LEADERBOARD_SINGLEPLAYER), 17, [](bool) {});
    });
    ann.Do([&] {
        GameServiceClient& client = ann.Get<GameServiceClient>();
        client.submitScore(std::string(setting::LEADERBOARD_SINGLEPLAYER), 42, [](bool) {});
        client.incrementAchievement(std::string(setting::ACHIEVEMENT_DESTROYER), 37, [](bool) {});
        client.incrementAchievement(std::string(setting::ACHIEVEMENT_ADMIRAL_OF_THE_FLEET), 4, [](bool) {});
        client.reportAchievementProgress(std::string(setting::ACHIEVEMENT_RECON), 100.0, [](bool) {});
    });
    devices.Frames(5);
    ann.Expect("click OnlineGamePanel/MenuPanel/BottomPanel/AchievementsButton");
    devices.Frames(5);
    ExpectPressablesFitAboveTheBanner(ann.GetScene().GetUi().Require("UI/Canvas/AchievementsPanel"));
    Picture("achievements");
    ann.Expect("key back");

    ann.Expect("click OnlineGamePanel/MenuPanel/BottomPanel/LeaderboardButton");
    devices.Frames(5);
    ExpectPressablesFitAboveTheBanner(ann.GetScene().GetUi().Require("UI/Canvas/LeaderboardPanel"));
    Picture("leaderboard");
    ann.Expect("key back");

    ann.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton");
    // Bob does not ask for a game, so ann stays in the waiting room while it is measured and
    // painted.
    ASSERT_TRUE(devices.WaitUntil([&] { return ann.Screen().TopPanel() == "WaitingRoomPanel"; }));
    ExpectPressablesFitAboveTheBanner(online.Require("WaitingRoomPanel"));
    Picture("online-waiting-room");
}

// The name comes from comparing width with height: 720 is less than 1280, hence Portrait, and the
// pair turned round is Landscape.
INSTANTIATE_TEST_SUITE_P(Orientations, OnlineScreensLayoutTest,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1280, 720}), [](const auto& shape) {
                             return shape.param.first < shape.param.second ? "Portrait" : "Landscape";
                         });

}  // namespace
}  // namespace gsd::test
