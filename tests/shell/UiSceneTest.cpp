/*
 * Checks the built UI tree against what the screens expect of it: paths, component types, which
 * panels start hidden and the order in which they are drawn. Each test first calls CreateScene or
 * Start, then reaches objects from the canvas by slash-separated paths. Two tables list the
 * expected paths and names, so a new lookup is covered by adding a row. Nothing is rendered: a
 * panel's index among its siblings serves as its drawing order. The last test damages the tree on
 * purpose to see how a screen reports it.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

// What the screens look up, below "UI/Canvas", and whether it must be a button or a text.
enum class Kind { Object, Button, Text, Image };
// One expectation. Object asks only that the path resolves; the other kinds also ask for their
// component on that very object, so a button that merely has a text child does not pass as Text.
struct Required {
    // Relative to the canvas, so it begins with a panel's name; each slash goes one level down, as
    // in "MainMenuPanel/Menu/Settings", a button three levels below the canvas.
    const char* path;
    Kind kind;
};

// The order of the rows matters only for which missing path is reported first. The test walks this
// table and not the tree, so an object that exists in the scene but has no row here goes
// unnoticed, while renaming any object on a listed path fails. A deep path also vouches for its
// parents: "MainMenuPanel/Top/SignInButton/Image" cannot resolve without the button above it.
constexpr Required kRequired[] = {
    {"BgPanel", Kind::Image},
    // Main menu.
    {"MainMenuPanel/Menu/Singleplayer", Kind::Button},
    {"MainMenuPanel/Menu/Multiplayer/OnlineGameButton", Kind::Button},
    {"MainMenuPanel/Menu/Multiplayer/BluetoothButton", Kind::Button},
    {"MainMenuPanel/Menu/Multiplayer/WifiButton", Kind::Button},
    {"MainMenuPanel/Menu/Multiplayer2", Kind::Button},
    {"MainMenuPanel/Menu/Settings", Kind::Button},
    {"MainMenuPanel/Menu/Statistics", Kind::Button},
    {"MainMenuPanel/Top/AchievementsButton", Kind::Button},
    {"MainMenuPanel/Top/LeaderboardButton", Kind::Button},
    {"MainMenuPanel/Top/SignInButton", Kind::Button},
    {"MainMenuPanel/Top/SignInButton/Image", Kind::Image},
    {"MainMenuPanel/Top/SignInButton/SigningImage", Kind::Image},
    {"MainMenuPanel/Top/FeedbackButton", Kind::Button},
    {"MainMenuPanel/Top/InfoButton", Kind::Button},
    {"MainMenuPanel/Top/SoundButton", Kind::Button},
    {"MainMenuPanel/Bottom/Left/FBLogout", Kind::Button},
    {"MainMenuPanel/Bottom/Left/FBShare", Kind::Button},
    {"MainMenuPanel/Bottom/Left/FBInvite", Kind::Button},
    {"MainMenuPanel/Bottom/Right/AndroidShare", Kind::Button},
    {"MainMenuPanel/Bottom/Right/Rate", Kind::Button},
    {"MainMenuPanel/Bottom/Right/MoreGames", Kind::Button},
    // Set-up and game screens.
    {"GameSetupPanel/BackButton", Kind::Button},
    {"GamePanel/BackButton", Kind::Button},
    {"GamePanel/PlayerTurnText", Kind::Text},
    {"GamePanel/ResultPanel/GameResult", Kind::Text},
    {"GamePanel/ResultPanel/RematchButton", Kind::Button},
    {"GamePanel/ResultPanel/WaitingText", Kind::Object},
    // Settings, help and feedback.
    {"SettingsPanel/BackButton", Kind::Button},
    {"SettingsPanel/ScrollView", Kind::Object},
    {"HelpPanel/BackButton", Kind::Button},
    {"HelpPanel/ScrollView", Kind::Object},
    {"FeedbackPanel/Dialog/EmailInputField/Text", Kind::Text},
    {"FeedbackPanel/Dialog/FeedbackInputField", Kind::Object},
    {"FeedbackPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"FeedbackPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"ColorPickerPanel/HSVImage", Kind::Image},
    {"ColorPickerPanel/ColorImage", Kind::Image},
    {"ColorPickerPanel/CancelButton", Kind::Button},
    {"ColorPickerPanel/ConfirmButton", Kind::Button},
    // Statistics.
    {"StatisticsPanel/BackButton", Kind::Button},
    {"StatisticsPanel/ScrollView", Kind::Object},
    // The Wi-Fi lobby.
    {"WifiP2pPanel/BackButton", Kind::Button},
    {"WifiP2pPanel/Menu/HostButton", Kind::Button},
    {"WifiP2pPanel/Menu/ClientButton", Kind::Button},
    {"WifiP2pPanel/ScanPanel/Dialog/Title", Kind::Text},
    {"WifiP2pPanel/ScanPanel/Dialog/FoundDevices", Kind::Text},
    {"WifiP2pPanel/ScanPanel/Dialog/ScanSpinner", Kind::Image},
    {"WifiP2pPanel/ScanPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"WifiP2pPanel/ScanPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"WifiP2pPanel/HostPanel/Dialog/Title", Kind::Text},
    {"WifiP2pPanel/HostPanel/Dialog/Spinner", Kind::Image},
    {"WifiP2pPanel/HostPanel/Dialog/ConnectedDevices", Kind::Text},
    {"WifiP2pPanel/HostPanel/Dialog/GameVariantText", Kind::Text},
    {"WifiP2pPanel/HostPanel/Dialog/GameVariantChange/Button", Kind::Button},
    {"WifiP2pPanel/HostPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"WifiP2pPanel/HostPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"WifiP2pPanel/ClientPanel/Dialog/ConnectedDevices", Kind::Text},
    {"WifiP2pPanel/ClientPanel/Dialog/GameVariantText", Kind::Text},
    {"WifiP2pPanel/ClientPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"WifiP2pPanel/InfoPanel/Dialog/Text", Kind::Text},
    {"WifiP2pPanel/InfoPanel/Dialog/CancelButton", Kind::Button},
    {"WifiP2pPanel/ProblemPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"WifiP2pPanel/ProblemPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    // The Bluetooth lobby.
    {"BluetoothPanel/BackButton", Kind::Button},
    {"BluetoothPanel/Menu/HostButton", Kind::Button},
    {"BluetoothPanel/Menu/ClientButton", Kind::Button},
    {"BluetoothPanel/ScanPanel/Dialog/Title", Kind::Text},
    {"BluetoothPanel/ScanPanel/Dialog/PairedDevices", Kind::Text},
    {"BluetoothPanel/ScanPanel/Dialog/FoundDevices", Kind::Text},
    {"BluetoothPanel/ScanPanel/Dialog/ScanSpinner", Kind::Image},
    {"BluetoothPanel/ScanPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"BluetoothPanel/ScanPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"BluetoothPanel/HostPanel/Dialog/ScrollView", Kind::Object},
    {"BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/ConnectedDevices", Kind::Text},
    {"BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/GameVariant/Text", Kind::Text},
    {"BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/GameVariant/GameVariantChange/Button", Kind::Button},
    {"BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo/Discoverable/Button", Kind::Button},
    {"BluetoothPanel/HostPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"BluetoothPanel/HostPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"BluetoothPanel/ClientPanel/Dialog/ConnectedDevices", Kind::Text},
    {"BluetoothPanel/ClientPanel/Dialog/GameVariantText", Kind::Text},
    {"BluetoothPanel/ClientPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"BluetoothPanel/DiscoverablePanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"BluetoothPanel/DiscoverablePanel/Dialog/Buttons/PositiveButton", Kind::Button},
    // The online screen, our panels over it, and the game service's screens.
    {"OnlineGamePanel/MenuPanel/BackButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/SignInButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/SignOutButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/MiddlePanel/InviteFriendButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/MiddlePanel/InvitationsButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/BottomPanel/AchievementsButton", Kind::Button},
    {"OnlineGamePanel/MenuPanel/BottomPanel/LeaderboardButton", Kind::Button},
    {"OnlineGamePanel/InfoPanel/Text", Kind::Text},
    {"OnlineGamePanel/InfoPanel/BackButton", Kind::Button},
    {"OnlineGamePanel/ConnectingPanel/Dots", Kind::Object},
    {"OnlineGamePanel/ConnectingPanel/BackButton", Kind::Button},
    {"OnlineGamePanel/ClientInfoPanel/BackButton", Kind::Button},
    {"OnlineGamePanel/QuickGameVariantsPanel/Variants", Kind::Object},
    {"OnlineGamePanel/SignInPanel/Dialog/ServerInputField", Kind::Object},
    {"OnlineGamePanel/SignInPanel/Dialog/UserInputField", Kind::Object},
    {"OnlineGamePanel/SignInPanel/Dialog/PasswordInputField", Kind::Object},
    {"OnlineGamePanel/SignInPanel/Dialog/CreateAccountToggle", Kind::Object},
    {"OnlineGamePanel/SignInPanel/Dialog/Error", Kind::Text},
    {"OnlineGamePanel/SignInPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"OnlineGamePanel/SignInPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"OnlineGamePanel/FriendsPanel/Dialog/FriendIdInputField", Kind::Object},
    {"OnlineGamePanel/FriendsPanel/Dialog/AddFriendButton", Kind::Button},
    {"OnlineGamePanel/FriendsPanel/Dialog/Friends", Kind::Text},
    {"OnlineGamePanel/FriendsPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"OnlineGamePanel/InvitationsPanel/Dialog/Invitations", Kind::Text},
    {"OnlineGamePanel/InvitationsPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"OnlineGamePanel/WaitingRoomPanel/Dialog/Participants", Kind::Text},
    {"OnlineGamePanel/WaitingRoomPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"OnlineGameInvitationPanel/Dialog/Text", Kind::Text},
    {"OnlineGameInvitationPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"OnlineGameInvitationPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"AchievementsPanel/BackButton", Kind::Button},
    {"AchievementsPanel/Info", Kind::Text},
    {"AchievementsPanel/ScrollView", Kind::Object},
    {"LeaderboardPanel/BackButton", Kind::Button},
    {"LeaderboardPanel/Boards/SingleplayerButton", Kind::Button},
    {"LeaderboardPanel/Boards/MultiplayerButton", Kind::Button},
    {"LeaderboardPanel/OwnRank", Kind::Text},
    {"LeaderboardPanel/ScrollView", Kind::Object},
    // The game variant screen.
    {"GameVariantsPanel/BackButton", Kind::Button},
    {"GameVariantsPanel/LoadGameButton", Kind::Button},
    {"GameVariantsPanel/Main/Header", Kind::Text},
    {"GameVariantsPanel/Main/Variants/Variant11", Kind::Button},
    {"GameVariantsPanel/Main/Variants/CustomGame", Kind::Button},
    {"GameVariantsPanel/CustomGame/Board/Variants/Board1", Kind::Button},
    {"GameVariantsPanel/CustomGame/Dice/Variants/Dice1", Kind::Button},
    {"GameVariantsPanel/CustomGame/Options/DoneButton", Kind::Button},
    {"GameVariantsPanel/CustomGame/Options/ScrollView", Kind::Object},
    // Dialogs.
    {"QuitGamePanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"QuitGamePanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"QuitToMainMenuPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"QuitToMainMenuPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"NoInternetConnectionPanel/Dialog/Buttons/NegativeButton", Kind::Button},
    {"NoInternetConnectionPanel/Dialog/Buttons/PositiveButton", Kind::Button},
    {"NoInternetConnectionPanel/Dialog/RetryButton", Kind::Button},
    {"NoInternetConnectionPanel/Dialog/RetryButton/Image", Kind::Image},
    {"ToastPanel/Toast/Text", Kind::Text},
};

// Bare object names and not paths, unlike the table above: they are searched for below the content
// of the statistics scroll view.
constexpr const char* kStatisticsTexts[] = {
    "SingleplayerWins", "SingleplayerLosses", "SingleplayerAccuracy", "SingleplayerDestroyedShips",
    "MultiplayerWins",  "MultiplayerLosses",  "MultiplayerAccuracy",  "MultiplayerDestroyedShips",
};

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
// googletest builds a new fixture object for each test, so a panel renamed in one test does not
// carry over into the next.
class UiSceneTest : public ShellScreensTest {};

// Screens address everything below "UI/Canvas", so the canvas has to be there under that name. The
// test also fixes its place as the first child.
TEST_F(UiSceneTest, TheCanvasIsTheFirstChildOfUiWithThePortraitReference) {
    CreateScene();
    UiObject& ui = tree.Require("UI");
    // An ASSERT, because the next lines take Child(0); an EXPECT would record the failure and
    // still go on to the access.
    ASSERT_GT(ui.ChildCount(), 0u);
    EXPECT_EQ(ui.Child(0).Name(), "Canvas");
    const auto* scaler = ui.Child(0).Get<UiCanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    // Comparing floats for equality is exact here, since whole numbers of this size have an exact
    // float form. The reference is narrower than it is high, which makes it portrait.
    EXPECT_EQ(scaler->referenceResolution.x, 1080.0f);
    EXPECT_EQ(scaler->referenceResolution.y, 1920.0f);
}

// Resolves each row of the table from the canvas and then checks the component its kind names. The
// statistics texts follow separately because they are found by name.
TEST_F(UiSceneTest, EveryPathTheScreensUseExistsWithItsComponent) {
    CreateScene();
    for (const Required& required : kRequired) {
        const UiObject* object = Canvas().Find(required.path);
        // A missing path ends the test at once, since the switch below uses the pointer. A wrong
        // component is only an EXPECT, so one run can list several of those but just one missing
        // path. The streamed path tells which row failed.
        ASSERT_NE(object, nullptr) << required.path;
        // There is no default label, so a compiler that warns about unhandled enumerators can
        // point here when a Kind is added.
        switch (required.kind) {
            case Kind::Button: EXPECT_NE(object->Get<UiButton>(), nullptr) << required.path; break;
            case Kind::Text: EXPECT_NE(object->Get<UiText>(), nullptr) << required.path; break;
            case Kind::Image: EXPECT_NE(object->Get<UiImage>(), nullptr) << required.path; break;
            // Nothing is left to check: the ASSERT above has already shown that the object exists.
            case Kind::Object: break;
        }
    }
    // The statistics texts sit in the scroll view's content, each with a label beside it.
    UiObject* content = Canvas().Require("StatisticsPanel/ScrollView").Require<UiScrollView>().Content();
    // The scroll view hands out its content as a pointer, so it is checked before the searches
    // start from it.
    ASSERT_NE(content, nullptr);
    for (const char* name : kStatisticsTexts) {
        // The search goes by name alone, so this test does not fix a full path for each text, only
        // that it can be found from the content.
        const UiObject* text = content->FindByName(name);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_NE(text->Get<UiText>(), nullptr) << name;
        // The labels share one name, so the search has to start at the text's own parent. Started
        // from the content, it could return the label of another text and hide that this one has
        // none.
        EXPECT_NE(text->Parent()->FindByName("Label"), nullptr) << name << " has no label";
    }
}

// Works in two stages: the scene alone, before any screen exists, and then the same tree once the
// screens have been added to it.
TEST_F(UiSceneTest, EveryScreenFindsItsPanelAndOnlyTheMainMenuShowsAtStart) {
    CreateScene();
    // Checked before AddScreens, so it is the scene itself that has to keep these panels hidden; a
    // screen that hides its own panel later would not help here.
    for (const char* panel : {"GameSetupPanel", "GamePanel", "StatisticsPanel", "WifiP2pPanel", "GameVariantsPanel",
                              "OnlineGamePanel", "AchievementsPanel", "LeaderboardPanel", "OnlineGameInvitationPanel",
                              "QuitGamePanel", "QuitToMainMenuPanel", "NoInternetConnectionPanel", "ToastPanel"}) {
        EXPECT_FALSE(Canvas().Require(panel).ActiveSelf()) << panel << " starts active";
    }
    // Adding a screen whose panel is missing throws UiMissingObject, as the last test shows.
    // Passing here means that the screens find their panels even though most of those are
    // inactive.
    EXPECT_NO_THROW(AddScreens());
    // Compares the whole list, so a second visible panel fails just as a hidden main menu does.
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"MainMenuPanel"});
    // Compares addresses: the controller has to hold the menu's own panel member, not merely one
    // that looks the same.
    EXPECT_EQ(controller->ActivePanel(), &menu->panel);
    // The Facebook group never shows; the one-button multiplayer form is not this build's.
    EXPECT_FALSE(Canvas().Require("MainMenuPanel/Bottom/Left").ActiveInHierarchy());
    // ActiveInHierarchy also takes the parents into account, where ActiveSelf reads only the
    // object's own flag. The main menu panel is shown by now, so whatever hides these two must lie
    // below it.
    EXPECT_FALSE(Canvas().Require("MainMenuPanel/Menu/Multiplayer2").ActiveInHierarchy());
}

// Siblings are drawn in index order, the later ones on top, so a dialog with a lower index than a
// screen would be covered by it.
TEST_F(UiSceneTest, DialogsAndTheToastDrawAfterEveryFullScreenPanel) {
    CreateScene();
    // Looks the panel up again on each call and returns its position under the canvas, counted
    // from 0.
    const auto index = [&](const char* name) { return Canvas().Require(name).SiblingIndex(); };
    // The background has to be the very first sibling, or it would cover whatever comes before it.
    EXPECT_EQ(index("BgPanel"), 0u);
    for (const char* screen : {"MainMenuPanel", "GameSetupPanel", "GamePanel", "StatisticsPanel", "WifiP2pPanel",
                               "GameVariantsPanel", "OnlineGamePanel", "AchievementsPanel", "LeaderboardPanel"}) {
        // Pairs each of the nine screens with each of the four dialogs, 36 comparisons in all.
        // Nothing is asked about the order of the screens among themselves, or of the dialogs
        // among themselves.
        for (const char* dialog :
             {"QuitGamePanel", "QuitToMainMenuPanel", "NoInternetConnectionPanel", "OnlineGameInvitationPanel"})
            EXPECT_LT(index(screen), index(dialog)) << screen << " / " << dialog;
    }
    // The toast must be the very last child: with 20 children its index has to be 19. A panel
    // added to the canvas after it breaks this.
    EXPECT_EQ(index("ToastPanel"), Canvas().ChildCount() - 1);
}

// Together the comparisons ask for the order background, settings and help, feedback, toast.
// Settings and help may stand either way round.
TEST_F(UiSceneTest, SettingsAndHelpAreHiddenScreensAndFeedbackADialogOverThem) {
    Start();
    const auto index = [&](const char* name) { return Canvas().Require(name).SiblingIndex(); };
    for (const char* screen : {"SettingsPanel", "HelpPanel"}) {
        EXPECT_FALSE(Canvas().Require(screen).ActiveSelf()) << screen;
        EXPECT_GT(index(screen), index("BgPanel"));
        EXPECT_LT(index(screen), index("FeedbackPanel"));
    }
    EXPECT_FALSE(Canvas().Require("FeedbackPanel").ActiveSelf());
    EXPECT_LT(index("FeedbackPanel"), index("ToastPanel")) << "its notices show over it";
    // Every option's check box is its toggle's first child's first child.
    UiObject& options = settings->options;
    // These paths start at the settings screen's options object, not at the canvas like those in
    // the table at the top.
    for (const char* toggle : {"CameraView/2DToggle", "CameraView/3DToggle", "PieceType/PieceToggle",
                               "PieceType/PawnToggle", "PieceType/KnobToggle", "FastAnimationsToggle",
                               "FastAIAnimationsToggle", "AutoThrowToggle", "AutoMoveToggle"}) {
        UiObject& object = options.Require(toggle);
        EXPECT_NE(object.Get<UiToggle>(), nullptr) << toggle;
        // Compares addresses along the fixed chain toggle, first child, its first child. Putting a
        // new object in front of either child moves the check box to another index and fails here,
        // even if it looks right on screen.
        EXPECT_EQ(object.Require<UiToggle>().Graphic(), &object.Child(0).Child(0)) << toggle;
    }
}

// A broken scene names what is missing instead of failing later.
TEST_F(UiSceneTest, AScreenWhosePanelIsMissingSaysWhichOne) {
    CreateScene();
    // Lookup goes by name, so renaming makes the panel unfindable while the object itself stays in
    // the tree. It has to happen before the screen is added below, as that is when the panel is
    // looked up.
    Canvas().Require("StatisticsPanel").SetName("Renamed");
    // A try block and not EXPECT_THROW, because the text of the exception is examined too. FAIL is
    // reached only if nothing was thrown; an exception of another type leaves the test body and
    // googletest reports it as a failure.
    try {
        scene->AddComponent<StatisticsUI>(tree.Require("UI"));
        FAIL() << "no error";
    } catch (const UiMissingObject& e) {
        // Looks only for the panel's name within the message, so the wording around it may change
        // freely.
        EXPECT_NE(std::string(e.what()).find("StatisticsPanel"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace gsd
