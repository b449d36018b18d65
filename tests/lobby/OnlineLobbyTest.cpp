/*
 * Checks the online screen mostly on one device at a time: signing in and out, the menu's options,
 * the connecting dots, the back key, and opening the screen over an unfinished match. Console
 * commands play the part of the user, while Do blocks call the screen or set the match state
 * directly where playing up to that point would take a whole match. Table-driven tests add a new
 * device for each case to the same service, so no case inherits the panels or match of the one
 * before, and the trace names the case that failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "platform/online/GameServiceClient.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "services/Ads.h"
#include "shell/AchievementsUI.h"
#include "shell/LeaderboardUI.h"
#include "shell/MainMenuUI.h"
#include "tests/lobby/OnlineLobbyFixture.h"

namespace gsd::test {
namespace {

using Options = std::vector<std::string>;

// Both lists are compared whole and in order with the options the screen shows, so adding,
// removing or moving a menu button means changing them here.
const Options kSignedOutMenu{"SignInButton"};
const Options kSignedInMenu{"SignOutButton",     "QuickGameButton",    "InviteFriendButton",
                            "InvitationsButton", "AchievementsButton", "LeaderboardButton"};

// Tests that need a signed-in player start with SignedIn. Those about signing in, or about the
// signed-out screen, add the device themselves so that it begins without an account in use.
class OnlineLobbyTest : public ::testing::Test {
protected:
    // The device's account on the service, signed in through the online screen's panel.
    LobbyDevice& SignedIn(const std::string& user) {
        // The account must be on the service before the panel is used, because this path leaves
        // account creation off.
        LobbyDevice& device = devices.Add(user);
        devices.Service().RegisterAccount(user, "pw-" + user);
        OnlineDevices::SignInThroughThePanel(devices, device, user, "pw-" + user, false);
        return device;
    }
    // An absent info line reads as an empty string, so a test can compare with "" to say that none
    // is shown.
    static std::string Info(LobbyDevice& device) { return device.Screen().InfoText().value_or(""); }
    static std::string Top(LobbyDevice& device) { return device.Screen().TopPanel(); }
    static Options Menu(LobbyDevice& device) { return device.Screen().ShownMenuOptions(); }
    // Each dot's visibility, "1" for shown.
    static std::string Dots(LobbyDevice& device) {
        // Reads each dot's own flag, not whether it can be seen, so the dots can still be read
        // while the panel around them is hidden. The first two of four dots shown gives "1100".
        const UiObject& dots = device.Screen().panel.Require("ConnectingPanel/Dots");
        std::string shown;
        for (std::size_t i = 0; i < dots.ChildCount(); ++i) shown += dots.Child(i).ActiveSelf() ? '1' : '0';
        return shown;
    }
    GameServiceClient& Client(LobbyDevice& device) { return device.Get<GameServiceClient>(); }

    OnlineDevices devices;
};

TEST_F(OnlineLobbyTest, SignedOutTheScreenOffersOnlySignInAndASignInThroughOurPanelShowsTheFullMenu) {
    // The first user signs in to an account that exists; the second has none and gets it from the
    // panel's toggle. Both must end at the same full menu.
    const struct {
        const char* user;
        bool registered;  // else the panel creates the account
    } cases[] = {{"ann", true}, {"bob", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        LobbyDevice& device = devices.Add(c.user);
        if (c.registered) devices.Service().RegisterAccount(c.user, "secret-1");
        device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
        EXPECT_EQ(device.ActivePanel(), "OnlineGamePanel");
        EXPECT_EQ(Menu(device), kSignedOutMenu);

        device.Expect("click OnlineGamePanel/MenuPanel/SignInButton");
        // Without a stored account the sign-in can't go ahead by itself, so the panel has to ask.
        ASSERT_TRUE(devices.WaitUntil([&] { return Top(device) == "SignInPanel"; })) << "no stored account";
        const std::string dialog = "OnlineGamePanel/SignInPanel/Dialog/";
        device.Expect("type " + dialog + "ServerInputField gsd.test");
        device.Expect("type " + dialog + "UserInputField " + c.user);
        device.Expect("type " + dialog + "PasswordInputField secret-1");
        if (!c.registered) device.Expect("click " + dialog + "CreateAccountToggle");
        const std::string state = device.Run("state");
        // The state dump tells that a password was typed but must not contain it. The field shows
        // asterisks, eight for the eight characters typed here.
        EXPECT_TRUE(Has(state, "\"passwordEntered\":true")) << state;
        EXPECT_FALSE(Has(state, "secret-1")) << "the console never shows the password";
        EXPECT_EQ(device.TextAt(dialog + "PasswordInputField"), "********");

        device.Expect("click " + dialog + "Buttons/PositiveButton");
        // Waiting for the whole menu, not just for authentication, also covers the frames the
        // screen takes to follow.
        ASSERT_TRUE(devices.WaitUntil([&] { return Menu(device) == kSignedInMenu; }));
        EXPECT_EQ(Top(device), "MenuPanel");
        EXPECT_FALSE(device.Screen().SignInDialog().PasswordEntered()) << "the password is forgotten once it served";
        EXPECT_EQ(device.TextAt("OnlineGamePanel/MenuPanel/PlayerName"),
                  std::string("Signed in as <b>") + c.user + "</b>");
    }
}

TEST_F(OnlineLobbyTest, AFailedSignInOpensThePanelAgainWithWhatWasTypedAndWhy) {
    LobbyDevice& device = devices.Add("ann");
    devices.Service().RegisterAccount("ann", "right");
    device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
    device.Expect("click OnlineGamePanel/MenuPanel/SignInButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return Top(device) == "SignInPanel"; }));
    const std::string dialog = "OnlineGamePanel/SignInPanel/Dialog/";
    // With the fields empty the panel refuses on its own: the error is there straight after the
    // click and the panel stays on top.
    device.Expect("click " + dialog + "Buttons/PositiveButton");
    EXPECT_EQ(device.Screen().SignInDialog().Error(), OnlineSignInPanel::MISSING_FIELDS);
    EXPECT_EQ(Top(device), "SignInPanel") << "nothing typed yet: nothing is sent";

    device.Expect("type " + dialog + "ServerInputField gsd.test");
    device.Expect("type " + dialog + "UserInputField ann");
    device.Expect("type " + dialog + "PasswordInputField wrong");
    device.Expect("click " + dialog + "Buttons/PositiveButton");
    // WaitUntil tests its condition before the first frame, so this wait means something only
    // because the panel closes when the request is sent. Its return marks the service's refusal.
    ASSERT_TRUE(devices.WaitUntil([&] { return Top(device) == "SignInPanel"; }));
    EXPECT_EQ(device.Screen().SignInDialog().Error(), "Sign in failed: not-authorized");
    EXPECT_EQ(device.Screen().SignInDialog().User(), "ann");
    // After a refusal the password stays, so the user can correct one field; after a successful
    // sign-in it is dropped.
    EXPECT_TRUE(device.Screen().SignInDialog().PasswordEntered());
    // After the notice of the connectivity probe, which finds no internet here.
    EXPECT_TRUE(devices.WaitUntil([&] {
        return std::find(device.toasts.begin(), device.toasts.end(), "Sign in failed") != device.toasts.end();
    }));

    // The back key first ends the typing in the password field, then closes the panel onto the
    // signed-out menu.
    device.Expect("key back");
    EXPECT_EQ(Top(device), "SignInPanel");
    device.Expect("key back");
    EXPECT_EQ(Top(device), "MenuPanel");
    EXPECT_EQ(Menu(device), kSignedOutMenu);
}

TEST_F(OnlineLobbyTest, OpeningTheScreenWhileThePreviousMatchIsLeftSaysSoInsteadOfTheMenu) {
    LobbyDevice& device = SignedIn("ann");
    // The state is set by hand just before Show, in the same block, so the screen decides on it
    // before any frame could change it.
    device.Do([&] {
        device.Match().state = MultiplayerMatch::State::LeavingMatch;
        device.Screen().Show();
    });
    EXPECT_EQ(Info(device), OnlineGameUI::LEAVING_PREVIOUS_GAME);
    EXPECT_FALSE(device.Screen().isMenuShown());
}

TEST_F(OnlineLobbyTest, WithoutAGameServiceClientTheScreenSaysOnlinePlayIsNotAvailable) {
    LobbyDevice& device = devices.AddWithoutService("ann");
    device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
    EXPECT_EQ(device.ActivePanel(), "OnlineGamePanel");
    EXPECT_EQ(Top(device), "InfoPanel");
    EXPECT_EQ(Info(device), OnlineGame::NOT_AVAILABLE_TEXT);
    // Nothing but the info line is open, so one press of the back key leaves the screen.
    device.Expect("key back");
    EXPECT_EQ(device.ActivePanel(), "MainMenuPanel");
}

TEST_F(OnlineLobbyTest, AchievementsAndLeaderboardsWhileSignedOutSayNotSignedIn) {
    LobbyDevice& device = devices.Add("ann");
    // The main menu's own buttons must refuse with a toast and leave the menu where it is, and the
    // online screen's method must refuse in the same way further down.
    for (const char* button : {"MainMenuPanel/Top/AchievementsButton", "MainMenuPanel/Top/LeaderboardButton"}) {
        device.Expect(std::string("click ") + button);
        EXPECT_TRUE(Has(device.Run("state"), "\"toast\":\"Not signed in\"")) << button;
        EXPECT_EQ(device.ActivePanel(), "MainMenuPanel") << button;
    }
    device.Do([&] { device.Screen().Achievements(); });
    // The toast is read from what is shown, so a frame has to pass first.
    devices.Frame();
    EXPECT_EQ(device.Get<Toast>().ShownText(), OnlineGameUI::NOT_SIGNED_IN);
    EXPECT_FALSE(device.Get<AchievementsUI>().IsShown());
}

TEST_F(OnlineLobbyTest, TheConnectingDotsFillAndEmptyOneByOneAndStopOnceThePanelIsHidden) {
    LobbyDevice& device = devices.Add("ann");
    device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
    device.Do([&] { device.Screen().ShowConnectingAnimation(); });
    std::vector<std::string> seen;
    for (int step = 0; step < 8; ++step) {
        // A step of no length lets the newly started routine show its first dot without time
        // passing. The full step below then brings the next pattern.
        device.Step(0.0f);  // the routine's step of this moment
        seen.push_back(Dots(device));
        device.Step(static_cast<float>(OnlineGameUI::DOTS_STEP_SECONDS));
    }
    // The dots fill from the left and then empty from the left. Four dots make eight patterns, so
    // the eighth full step leads back to "1000".
    EXPECT_EQ(seen, (std::vector<std::string>{"1000", "1100", "1110", "1111", "0111", "0011", "0001", "0000"}));
    EXPECT_EQ(Dots(device), "1000") << "and round again";

    device.Do([&] {
        device.Screen().ShowConnectingAnimation();  // shown again while running: still one routine
    });
    // One step after "1000" must give "1100", as if the second call had not been made; a restarted
    // animation would break the sequence.
    device.Step(static_cast<float>(OnlineGameUI::DOTS_STEP_SECONDS));
    EXPECT_EQ(Dots(device), "1100");
    device.Do([&] { device.Screen().HideConnectingAnimation(); });
    // Two steps make a surviving routine plain: it would have gone from "1100" to "1111".
    device.Step(static_cast<float>(OnlineGameUI::DOTS_STEP_SECONDS));
    device.Step(static_cast<float>(OnlineGameUI::DOTS_STEP_SECONDS));
    EXPECT_EQ(Dots(device), "1100") << "no dot changes once hidden";
    // A routine that had not ended would go on from here; a new one starts from no dot.
    device.Do([&] { device.Screen().ShowConnectingAnimation(); });
    device.Step(0.0f);
    EXPECT_EQ(Dots(device), "1000");
    device.Step(static_cast<float>(OnlineGameUI::DOTS_STEP_SECONDS));
    EXPECT_EQ(Dots(device), "1100");
}

TEST_F(OnlineLobbyTest, SigningInFromTheMenuShowsItBusyThenHidesTheButtonAndSaysSignedInOnce) {
    LobbyDevice& device = devices.Add("ann");
    devices.Service().RegisterAccount("ann", "pw-ann");
    // The stored account belongs to this one device and must match the registered one. With it the
    // sign-in runs from the main menu without asking for anything in the panel.
    devices.Service().StoreAccount(devices.Id(device), {"gsd.test", "ann", "pw-ann"});
    UiObject& button = device.GetScene().GetUi().Require("UI/Canvas/MainMenuPanel/Top/SignInButton");
    device.Do([&] { device.Get<MainMenuUI>().OnlineGameSignIn(); });
    // Checked before the service can answer: the busy image replaces the normal one and the button
    // takes no second press.
    EXPECT_TRUE(button.Require("SigningImage").ActiveSelf());
    EXPECT_FALSE(button.Require("Image").ActiveSelf());
    EXPECT_FALSE(button.Require<UiButton>().Interactable());
    ASSERT_TRUE(devices.WaitUntil([&] { return device.Online().Authenticated(); }));
    devices.Frames(2);
    EXPECT_FALSE(button.ActiveSelf());
    // Leaving the menu and coming back, then 300 frames or five seconds, gives a repeated notice
    // every chance to appear. The count of exactly one rules it out.
    device.Expect("click MainMenuPanel/Menu/Statistics");
    device.Expect("key back");
    devices.Frames(300);
    EXPECT_EQ(std::count(device.toasts.begin(), device.toasts.end(), "Signed in"), 1);

    // Signed out on the online screen, the menu offers signing in again.
    device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
    device.Expect("click OnlineGamePanel/MenuPanel/SignOutButton");
    EXPECT_EQ(Menu(device), kSignedOutMenu);
    device.Expect("key back");
    // Unlike the earlier check of the button's own flag, this one also needs the main menu around
    // it to be shown again.
    EXPECT_TRUE(button.ActiveInHierarchy());
    EXPECT_TRUE(button.Require<UiButton>().Interactable());
}

// A match that was not cleared is reported and taken down: one that runs is left (the screen says so
// until it is), one standing by is cleared at once.
TEST_F(OnlineLobbyTest, OpeningTheScreenOverAMatchNotClearedReportsItAndTakesItDown) {
    using State = MultiplayerMatch::State;
    const struct {
        State state;
        bool left;  // else cleared at once
    } cases[] = {{State::Connected, true}, {State::StandBy, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.state));
        LobbyDevice& device = devices.Add("ann");
        device.Do([&] {
            // The own participant is what makes the match count as not cleared, even in the
            // StandBy case, where the state alone looks finished.
            device.Match().CreateMyParticipant("ann@gsd.test", "ann");
            device.Match().state = c.state;
            device.Screen().Show();
        });
        // Stops here if nothing was reported, since reading the last element of an empty list is
        // undefined.
        ASSERT_FALSE(device.errors.reports.empty());
        EXPECT_EQ(device.errors.reports.back().script, "OnlineGameUI");
        EXPECT_EQ(device.errors.reports.back().message, "previous-game-not-cleared");
        // The report is meant for the log of errors only; the player gets no toast about it.
        EXPECT_FALSE(device.errors.reports.back().toast);
        // Connected has to be left first, so the screen says so. StandBy is cleared within the
        // call and shows no info line.
        EXPECT_EQ(Info(device), c.left ? OnlineGameUI::LEAVING_PREVIOUS_GAME : "");
        // Both cases must end alike: standing by, no participant and the menu on top. Checking all
        // three together avoids passing on a state that is only halfway there.
        EXPECT_TRUE(devices.WaitUntil([&] {
            return device.Match().state == State::StandBy && !device.Match().MyParticipant() &&
                   Top(device) == "MenuPanel";
        }));
    }
}

TEST_F(OnlineLobbyTest, TheBackKeyOnTheOnlineScreenClosesWhatIsOnTopFirst) {
    using State = MultiplayerMatch::State;
    // Each case opens something on the online screen in prepare, and check tells what a single
    // press of the back key must have done to it.
    const struct {
        const char* name;
        std::function<void(LobbyDevice&)> prepare;
        std::function<void(LobbyDevice&)> check;
    } cases[] = {
        {"variants over the client info",
         [](LobbyDevice& d) {
             // Two panels are open at once, and one press may close only the upper one.
             d.Screen().ShowClientInfoPanel();
             d.Screen().ShowQuickGameVariantsPanel();
         },
         [](LobbyDevice& d) {
             EXPECT_FALSE(d.Screen().isQuickGameVariantsPanelActive());
             EXPECT_TRUE(d.Screen().isClientInfoPanelActive());
         }},
        {"client info", [](LobbyDevice& d) { d.Screen().ShowClientInfoPanel(); },
         [](LobbyDevice& d) {
             // With the client info alone on top, the back key brings up the question about
             // quitting to the main menu.
             EXPECT_TRUE(d.GetScene().GetUi().Require("UI/Canvas/QuitToMainMenuPanel").ActiveSelf());
         }},
        {"connecting while the room is set up",
         [](LobbyDevice& d) {
             // While a room is being set up, going back means giving up the room, so the match
             // must move to LeavingMatch. The next two cases hold the same rule for the info line
             // and the friend picker.
             d.Match().state = State::MatchSetup;
             d.Screen().ShowConnectingAnimation();
         },
         [](LobbyDevice& d) { EXPECT_EQ(d.Match().state, State::LeavingMatch); }},
        {"info line while the room is set up",
         [](LobbyDevice& d) {
             d.Match().state = State::MatchSetup;
             d.Screen().ShowInfoText(OnlineGameUI::PREPARING_MATCH);
         },
         [](LobbyDevice& d) { EXPECT_EQ(d.Match().state, State::LeavingMatch); }},
        {"friend picker while the room is set up",
         [](LobbyDevice& d) {
             d.Match().state = State::MatchSetup;
             d.Screen().ShowFriendPicker();
         },
         [](LobbyDevice& d) {
             // Here the key has two effects: the picker closes and the room is left as well.
             EXPECT_NE(d.Screen().TopPanel(), "FriendsPanel");
             EXPECT_EQ(d.Match().state, State::LeavingMatch);
         }},
        {"inbox standing by", [](LobbyDevice& d) { d.Screen().ShowInvitationsInbox(); },
         [](LobbyDevice& d) { EXPECT_EQ(d.Screen().TopPanel(), "MenuPanel"); }},
        {"info line standing by", [](LobbyDevice& d) { d.Screen().ShowInfoText(OnlineGameUI::LOADING); },
         [](LobbyDevice& d) { EXPECT_EQ(d.ActivePanel(), "MainMenuPanel"); }},
        {"menu", [](LobbyDevice&) {}, [](LobbyDevice& d) { EXPECT_EQ(d.ActivePanel(), "MainMenuPanel"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyDevice& device = devices.Add("ann");
        device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
        device.Do([&] { c.prepare(device); });
        device.Expect("key back");
        device.Do([&] { c.check(device); });
    }
}

TEST_F(OnlineLobbyTest, TheMenuKeepsClearOfTheBannerAndTheVariantsFollowTheOrientation) {
    LobbyDevice& device = SignedIn("ann");
    const UiObject& middle = device.Screen().panel.Require("MenuPanel/MiddlePanel");
    const UiObject& bottom = device.Screen().panel.Require("MenuPanel/BottomPanel");
    auto& ads = device.Get<Ads>();
    ASSERT_TRUE(ads.IsBannerVisible());
    // The banner's height is divided by the canvas scale to get the units the panels are laid out
    // in. A height of 100 at a scale of 2 would lift them by 50.
    const float lift = static_cast<float>(ads.BannerHeight()) / device.Get<UIController>().canvasScaler();
    // Both positions are copied while the banner shows, because hiding it moves the panels. The
    // middle panel is measured at its lower edge, the bottom panel by its anchored position.
    const float middleBottom = middle.RectTransform().OffsetMin().y;
    const float bottomY = bottom.RectTransform().anchoredPosition.y;
    device.Do([&] { ads.HideBanner(); });
    // The old position less the new one is the lift, so both panels must come down by exactly the
    // room the banner took.
    EXPECT_FLOAT_EQ(middleBottom - middle.RectTransform().OffsetMin().y, lift);
    EXPECT_FLOAT_EQ(bottomY - bottom.RectTransform().anchoredPosition.y, lift);

    // A second variant, as a scene may offer.
    UiObject& variantList = device.Screen().panel.Require("QuickGameVariantsPanel/Variants");
    // With a single variant one row and one column would both mean one grid column, and the
    // orientation could not be told from it.
    Clone(variantList.Child(0), variantList);
    const auto& grid = variantList.Require<UiGridLayoutGroup>();
    const int variants = 2;
    device.Expect("resize 1280 720");
    // The grid is held by reference, so each frame of the wait reads the current column count
    // after the resize.
    ASSERT_TRUE(devices.WaitUntil([&] { return grid.columns == variants; })) << "one row in landscape";
    device.Expect("resize 720 1280");
    ASSERT_TRUE(devices.WaitUntil([&] { return grid.columns == 1; })) << "one column in portrait";
}

}  // namespace
}  // namespace gsd::test
