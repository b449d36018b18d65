/*
 * Plays online matches between two or three consoles on one simulated service, from quick game or
 * invitation to fleet setup, and reads back the scores and achievements it stores. A test adds its
 * players with Player, drives them by console commands and checks the panels, lists, toasts and
 * match state of each device. The service's clock moves only with the frames of the shared device
 * set, so whatever needs an answer from the service is awaited with WaitUntil or given a few
 * frames. What a command or call must do at once is checked without such a wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "platform/online/GameServiceClient.h"
#include "platform/settings/BuildSettings.h"
#include "platform/ui/UiSelectables.h"
#include "shell/AchievementsUI.h"
#include "shell/LeaderboardUI.h"
#include "tests/lobby/OnlineLobbyFixture.h"

namespace gsd::test {
namespace {

// Two players on the simulated game service, each signed in through the online screen.
class OnlineLobbyMatchTest : public ::testing::Test {
protected:
    // The account is registered first because the panel signs in with account creation off. With
    // signIn false the account exists but nobody is signed in, which gives others an offline
    // player to invite. The returned reference stays valid when more players are added, since the
    // device set holds each device by its own pointer.
    LobbyDevice& Player(const std::string& user, bool signIn = true) {
        LobbyDevice& device = devices.Add(user);
        devices.Service().RegisterAccount(user, "pw-" + user);
        if (signIn) OnlineDevices::SignInThroughThePanel(devices, device, user, "pw-" + user, false);
        return device;
    }
    // Asks the service by user name, so the account must have been registered through Player
    // before.
    std::string Id(const std::string& user) { return devices.Service().PlayerId(user); }
    static std::string Info(LobbyDevice& device) { return device.Screen().InfoText().value_or(""); }
    static std::string Top(LobbyDevice& device) { return device.Screen().TopPanel(); }
    // One line per row of the list on top: the row's name, or its text where it has no name, then
    // a space and the status if there is one. A row with name "ann" and status "joined" gives "ann
    // joined". No shown list gives no rows, so a wait for a row count can begin before the list is
    // there.
    static std::vector<std::string> ListRows(LobbyDevice& device) {
        std::vector<std::string> rows;
        const OnlineList* list = device.Screen().ShownList();
        for (std::size_t i = 0; list && i < list->list.ChildCount(); ++i) {
            const UiObject& row = list->list.Child(i);
            const UiObject* text = row.Find("Name") ? row.Find("Name") : row.Find("Text");
            std::string line = text ? text->Require<UiText>().Text() : "";
            if (const UiObject* status = row.Find("Status")) line += " " + status->Require<UiText>().Text();
            rows.push_back(line);
        }
        return rows;
    }
    bool InSetUp(LobbyDevice& device) { return device.ActivePanel() == "MultiplayerGameSetupPanel"; }
    bool BothInSetUp(LobbyDevice& a, LobbyDevice& b) { return InSetUp(a) && InSetUp(b); }
    // Searches every toast the device has recorded, so a later toast doesn't hide the one looked
    // for.
    static bool Toasted(LobbyDevice& device, const std::string& text) {
        return std::find(device.toasts.begin(), device.toasts.end(), text) != device.toasts.end();
    }

    // The inviter adds the invitee as a friend on the friend picker and invites them.
    void InviteThroughThePicker(LobbyDevice& inviter, const std::string& invitee) {
        OpenThePicker(inviter);
        // The condition dereferences the shown list, so the picker must already be open, which
        // OpenThePicker waits for. The title appears only for an inviter without friends; a test
        // that has added one beforehand calls OpenThePicker and ChooseTheOnlyFriend itself.
        ASSERT_TRUE(
            devices.WaitUntil([&] { return inviter.Screen().ShownList()->Title() == OnlineFriendPicker::NO_FRIENDS; }));
        inviter.Expect("type OnlineGamePanel/FriendsPanel/Dialog/FriendIdInputField " + Id(invitee));
        inviter.Expect("click OnlineGamePanel/FriendsPanel/Dialog/AddFriendButton");
        ChooseTheOnlyFriend(inviter, invitee);
    }
    // Needs the inviter signed in with the online menu on top, since the invite button is found
    // there.
    void OpenThePicker(LobbyDevice& inviter) {
        inviter.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/InviteFriendButton");
        ASSERT_TRUE(devices.WaitUntil([&] { return Top(inviter) == "FriendsPanel"; }));
    }
    // Waits for exactly one row, so an inviter with two friends would run into the frame limit.
    // Row 0 is then certain to be the invitee.
    void ChooseTheOnlyFriend(LobbyDevice& inviter, const std::string& invitee) {
        ASSERT_TRUE(devices.WaitUntil([&] { return ListRows(inviter).size() == 1; }));
        // A search that may match only at position 0 is a prefix test. The space after the name
        // keeps a longer name from passing, and the status behind it is left open because the
        // invitee may be online or offline.
        EXPECT_EQ(ListRows(inviter)[0].rfind(invitee + " ", 0), 0u) << ListRows(inviter)[0];
        inviter.Expect("click OnlineGamePanel/FriendsPanel/Dialog/Friends/0");
        EXPECT_NE(Top(inviter), "FriendsPanel");
        // The room may or may not be ready by now, so either the preparing line or the waiting
        // room counts.
        EXPECT_TRUE(Info(inviter) == OnlineGameUI::PREPARING_MATCH || Top(inviter) == "WaitingRoomPanel")
            << Top(inviter);
    }

    // GoogleTest builds a new fixture for each test, so accounts, friends and scores start empty
    // every time.
    OnlineDevices devices;
};

// The second player asks only after the first is seen waiting; if both asked together, the waiting
// room might never be observed.
TEST_F(OnlineLobbyMatchTest, QuickGameShowsTheWaitingRoomUntilASecondPlayerComesThenBothSetUpTheirFleets) {
    LobbyDevice& ann = Player("ann");
    LobbyDevice& bob = Player("bob");
    ann.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return Top(ann) == "WaitingRoomPanel"; }));
    EXPECT_EQ(Info(ann), OnlineGameUI::PREPARING_MATCH) << "under the waiting room";
    EXPECT_EQ(ListRows(ann), std::vector<std::string>{"ann joined"});
    const std::string state = ann.Run("state");
    EXPECT_TRUE(Has(state, "\"panel\":\"WaitingRoomPanel\"")) << state.substr(state.find("\"online\""));

    bob.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return BothInSetUp(ann, bob); }));
    EXPECT_FALSE(ann.Screen().isConnectingPanelActive());
}

TEST_F(OnlineLobbyMatchTest, TheBackKeyInTheWaitingRoomLeavesTheRoomForTheMenu) {
    LobbyDevice& ann = Player("ann");
    ann.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return Top(ann) == "WaitingRoomPanel"; }));
    ann.Expect("key back");
    // Leaving the room needs the service's answer, so the state is awaited first; the few frames
    // after it let the screen follow.
    ASSERT_TRUE(devices.WaitUntil([&] { return ann.Match().state == MultiplayerMatch::State::StandBy; }));
    devices.Frames(3);
    EXPECT_EQ(ann.ActivePanel(), "OnlineGamePanel");
    EXPECT_EQ(Top(ann), "MenuPanel");
}

TEST_F(OnlineLobbyMatchTest, AnInvitationAcceptedDuringASinglePlayerGameEndsItAndPreparesTheMatch) {
    LobbyDevice& ann = Player("ann");
    LobbyDevice& bob = Player("bob");
    // Going back to the main menu doesn't sign the player out, so the invitation can still arrive
    // during the game.
    bob.Expect("key back");
    bob.Expect("click MainMenuPanel/Menu/Singleplayer");
    bob.Expect("press Random");
    bob.Expect("press Start");
    ASSERT_EQ(bob.Game().gameState, GameController::GameState::Running);

    InviteThroughThePicker(ann, "bob");
    auto& dialog = bob.Get<OnlineGameInvitationUI>();
    ASSERT_TRUE(devices.WaitUntil([&] { return dialog.IsShown(); }));
    EXPECT_EQ(dialog.Text(), "Invitation received from <b>ann</b>");
    EXPECT_TRUE(Has(bob.Run("state"), "\"invitation\":\"Invitation received from <b>ann</b>\""));
    bob.Expect("key back");
    EXPECT_TRUE(dialog.IsShown()) << "the back key leaves the dialog alone";
    EXPECT_EQ(bob.Game().gameState, GameController::GameState::Running);

    // Accepted as the dialog's button does; what it shows is seen before the next frame.
    bob.Do([&] { dialog.AcceptInvitation(); });
    // No wait stands before these checks: accepting must itself close the dialog, end the game,
    // switch the game type and show the preparing line. Only the joining of the room takes further
    // frames.
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_NE(bob.Game().gameState, GameController::GameState::Running);
    EXPECT_EQ(bob.Game().gameType, GameController::GameType::Multiplayer);
    EXPECT_EQ(bob.ActivePanel(), "OnlineGamePanel");
    EXPECT_EQ(Info(bob), OnlineGameUI::PREPARING_MATCH);
    ASSERT_TRUE(devices.WaitUntil([&] { return BothInSetUp(ann, bob); }));
}

// Accepted during an online match, the match is left first; the new room is joined once it is gone.
TEST_F(OnlineLobbyMatchTest, AnInvitationAcceptedDuringAnOnlineMatchLeavesItThenJoinsTheInvitersRoom) {
    LobbyDevice& ann = Player("ann");
    LobbyDevice& bob = Player("bob");
    LobbyDevice& cid = Player("cid");
    for (LobbyDevice* device : {&ann, &bob})
        device->Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return BothInSetUp(ann, bob); }));
    // Both players must place a fleet and report ready before either game can be expected to run.
    for (LobbyDevice* device : {&ann, &bob}) {
        device->Expect("press Random");
        device->Expect("press Ready");
    }
    const auto running = [](LobbyDevice& device) {
        return device.Game().gameState == GameController::GameState::Running;
    };
    ASSERT_TRUE(devices.WaitUntil([&] { return running(ann) && running(bob); }));

    // The friend is added through the client instead of the picker, so the picker opens with one
    // row and never shows its empty title. The frames after it let the service answer first.
    cid.Do([&] { cid.Get<GameServiceClient>().addFriend(Id("bob"), [](bool) {}); });
    devices.Frames(3);
    OpenThePicker(cid);
    ChooseTheOnlyFriend(cid, "bob");
    auto& dialog = bob.Get<OnlineGameInvitationUI>();
    ASSERT_TRUE(devices.WaitUntil([&] { return dialog.IsShown(); }));
    bob.Expect("click OnlineGameInvitationPanel/Dialog/Buttons/PositiveButton");
    // This one wait spans both steps, leaving the old match and joining the new room, since setup
    // with the new partner can't begin before them.
    ASSERT_TRUE(devices.WaitUntil([&] { return BothInSetUp(bob, cid); }));
    EXPECT_FALSE(running(ann)) << "ann's match ended with bob gone";
}

TEST_F(OnlineLobbyMatchTest, ADeclinedInvitationTellsTheInviterAndLeavesTheInviteeWhereTheyWere) {
    LobbyDevice& ann = Player("ann");
    LobbyDevice& bob = Player("bob");
    InviteThroughThePicker(ann, "bob");
    auto& dialog = bob.Get<OnlineGameInvitationUI>();
    ASSERT_TRUE(devices.WaitUntil([&] { return dialog.IsShown(); }));
    bob.Expect("click OnlineGameInvitationPanel/Dialog/Buttons/NegativeButton");
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(Top(bob), "MenuPanel");
    // The invitee's dialog closes at once, but the refusal reaches the inviter through the
    // service, so the toast and the return to the menu are awaited.
    ASSERT_TRUE(devices.WaitUntil([&] { return Toasted(ann, "Failed to create a game"); }));
    ASSERT_TRUE(devices.WaitUntil([&] { return Top(ann) == "MenuPanel"; }));
    EXPECT_EQ(ann.Match().state, MultiplayerMatch::State::StandBy);
}

TEST_F(OnlineLobbyMatchTest, AnInvitationSentWhileTheInviteeWasOfflineWaitsInTheInboxAndARowAcceptsIt) {
    LobbyDevice& ann = Player("ann");
    // The account has to exist although nobody is signed in on it, because adding a friend needs
    // its player id.
    LobbyDevice& bob = Player("bob", false);
    ann.Do([&] { ann.Get<GameServiceClient>().addFriend(Id("bob"), [](bool) {}); });
    devices.Frames(3);
    OpenThePicker(ann);
    ChooseTheOnlyFriend(ann, "bob");
    OnlineDevices::SignInThroughThePanel(devices, bob, "bob", "pw-bob", false);
    bob.Expect("click OnlineGamePanel/MenuPanel/MiddlePanel/InvitationsButton");
    // Comparing the whole list also proves that the invitation is stored once, not once for each
    // place that shows it.
    ASSERT_TRUE(devices.WaitUntil([&] { return ListRows(bob) == std::vector<std::string>{"From <b>ann</b>"}; }));
    EXPECT_EQ(Top(bob), "InvitationsPanel");
    EXPECT_TRUE(bob.Get<OnlineGameInvitationUI>().IsShown()) << "it came at the sign-in too";
    // The invitation is open in two places, the dialog and the inbox. Answering it by the row must
    // close the dialog too, or it could be answered a second time.
    bob.Expect("click OnlineGamePanel/InvitationsPanel/Dialog/Invitations/0");
    EXPECT_FALSE(bob.Get<OnlineGameInvitationUI>().IsShown()) << "the same invitation, answered";
    EXPECT_NE(Top(bob), "InvitationsPanel");
    ASSERT_TRUE(devices.WaitUntil([&] { return BothInSetUp(ann, bob); }));
}

TEST_F(OnlineLobbyMatchTest, TheAchievementsAndLeaderboardScreensShowWhatTheServiceKeeps) {
    LobbyDevice& bob = Player("bob");
    LobbyDevice& ann = Player("ann");
    const std::string singleplayer(setting::LEADERBOARD_SINGLEPLAYER);
    // The player with the lower score is added and submits first, so the board's order below can't
    // come from the order of arrival.
    bob.Do([&] { bob.Get<GameServiceClient>().submitScore(singleplayer, 17, [](bool) {}); });
    ann.Do([&] {
        GameServiceClient& client = ann.Get<GameServiceClient>();
        client.submitScore(singleplayer, 42, [](bool) {});
        // Three increments show as "3 / 100" and leave the achievement locked, while a reported
        // progress of 100 percent unlocks the other. That makes one unlocked out of five.
        client.incrementAchievement(std::string(setting::ACHIEVEMENT_DESTROYER), 3, [](bool) {});
        client.reportAchievementProgress(std::string(setting::ACHIEVEMENT_RECON), 100.0, [](bool) {});
    });
    // The submissions must have reached the service before the screens ask for them.
    devices.Frames(5);

    ann.Expect("click OnlineGamePanel/MenuPanel/BottomPanel/AchievementsButton");
    EXPECT_EQ(ann.ActivePanel(), "AchievementsPanel");
    ASSERT_TRUE(devices.WaitUntil([&] { return ann.Get<AchievementsUI>().InfoText() == "1 of 5 unlocked"; }));
    const std::string achievements = ann.Run("state");
    EXPECT_TRUE(Has(achievements, "{\"name\":\"Destroyer\",\"progress\":\"3 / 100\",\"unlocked\":false}"))
        << achievements;
    EXPECT_TRUE(Has(achievements, "{\"name\":\"Recon\",\"progress\":\"Unlocked\",\"unlocked\":true}")) << achievements;
    ann.Expect("key back");
    EXPECT_EQ(ann.ActivePanel(), "OnlineGamePanel") << "back where it was opened";

    ann.Expect("click OnlineGamePanel/MenuPanel/BottomPanel/LeaderboardButton");
    auto& leaderboard = ann.Get<LeaderboardUI>();
    // The own rank is the sign that the board's answer has come; the extra frames give the rows
    // time to be filled.
    ASSERT_TRUE(devices.WaitUntil([&] { return leaderboard.OwnRankText() != LeaderboardUI::LOADING; }));
    devices.Frames(3);
    EXPECT_EQ(leaderboard.OwnRankText(), "Your rank: <b>#1</b> with <b>42</b> points");
    const std::string top = ann.Run("state");
    // The row's object name counts from 0 and its rank from 1, so the score of 42 is row "0" with
    // rank "1".
    EXPECT_TRUE(Has(top,
                    "\"rows\":[{\"name\":\"0\",\"Rank\":\"1\",\"Name\":\"ann\",\"Score\":\"42\"},"
                    "{\"name\":\"1\",\"Rank\":\"2\",\"Name\":\"bob\",\"Score\":\"17\"}]"))
        << top;
    // Scores went only to the single-player board, so this one has none for the player.
    ann.Expect("click LeaderboardPanel/Boards/MultiplayerButton");
    ASSERT_TRUE(devices.WaitUntil([&] { return leaderboard.OwnRankText() == LeaderboardUI::NO_OWN_SCORE; }));
    EXPECT_EQ(leaderboard.LeaderboardId(), setting::LEADERBOARD_MULTIPLAYER);
    ann.Expect("key back");
    EXPECT_EQ(ann.ActivePanel(), "OnlineGamePanel");
}

}  // namespace
}  // namespace gsd::test
