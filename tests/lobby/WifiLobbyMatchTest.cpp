/*
 * Plays the Wi-Fi lobby with two whole games on one shared network, from the first search to the
 * end of a match. The tests are built from steps that need their order: Meet, which goes through
 * TapTom, then StartSetup, PlaceAndReady and PlayToTheEnd, with waits that bring both devices to
 * the state the next step needs. News from one device reaches the other some frames later, so
 * panels, lists, toasts and match states are polled rather than read once. The cases cover
 * joining, an early start, chat, a third player, the game variant, a rematch, and either side
 * leaving at different stages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "shell/Prefs.h"
#include "tests/lobby/LobbyFixture.h"

namespace gsd::test {
namespace {

using GameState = GameController::GameState;

constexpr const char* HOST_DIALOG = "WifiP2pPanel/HostPanel/Dialog/";
// Anna's list once she has joined: herself first as You, then the host. Lists are compared whole,
// so the order counts as well as the names.
const std::vector<std::string> kAnnasList = {"You", "Tom"};

// Two players on one network, each with the whole game, meeting through the Wi-Fi lobby.
class WifiLobbyMatch : public ::testing::Test {
protected:
    // A wait in vain ends this helper but not the calling test, and `what` tells which step it
    // was. The condition is asked repeatedly, and some callers act inside it, so an action placed
    // there must bear being run again.
    void Wait(const std::function<bool()>& condition, const std::string& what) {
        ASSERT_TRUE(network.WaitUntil(condition)) << "waited in vain for " << what;
    }

    // Tom hosts; Anna searches, finds him by name and taps him.
    void TapTom() {
        tom.Expect("click MainMenuPanel/Menu/Multiplayer/WifiButton");
        tom.Expect("click WifiP2pPanel/Menu/HostButton");
        // The title changes once Tom's group stands. Anna starts searching after that, so there is
        // a host for her to find.
        Wait([&] { return tom.TextAt(std::string(HOST_DIALOG) + "Title") == "Waiting for players..."; }, "the group");
        anna.Expect("click MainMenuPanel/Menu/Multiplayer/WifiButton");
        anna.Expect("click WifiP2pPanel/Menu/ClientButton");
        // The list has to be exactly Tom by name, because the tap that follows goes by position 0
        // and not by name.
        Wait([&] { return anna.Rows() == std::vector<std::string>{"Tom"}; }, "Tom in Anna's list");
        anna.Expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/0");
    }
    // ... and both wait in the lobby.
    void Meet() {
        TapTom();
        // Either side may be complete first, so both are waited for. Anna has two rows, her own
        // included, while Tom has one for the other player. His row bearing her name shows that
        // her greeting has reached him.
        Wait([&] { return anna.SubPanel() == "ClientPanel" && anna.Rows() == kAnnasList; }, "Anna's waiting panel");
        Wait([&] { return tom.Rows() == std::vector<std::string>{"Anna"}; }, "Anna by name in Tom's list");
    }
    // Needs the start button to be on offer, so Meet has to come first. Tom alone presses; Anna's
    // screen must follow his through the network.
    void StartSetup() {
        tom.Expect("click WifiP2pPanel/HostPanel/Dialog/Buttons/PositiveButton");
        Wait(
            [&] {
                return tom.ActivePanel() == "MultiplayerGameSetupPanel" &&
                       anna.ActivePanel() == "MultiplayerGameSetupPanel";
            },
            "both set-up screens");
    }
    void PlaceAndReady() {
        for (LobbyDevice* device : {&tom, &anna}) {
            device->Expect("press Random");
            device->Expect("press Ready");
        }
        // The wait comes after the loop, when both have pressed Ready. Inside it, Tom would be
        // waiting for a game while Anna had not placed a ship yet.
        Wait([&] { return Running(tom) && Running(anna); }, "both games to start");
    }
    static bool Running(LobbyDevice& device) { return device.Game().gameState == GameState::Running; }
    static bool Ended(LobbyDevice& device) { return device.Game().gameState == GameState::Ended; }

    // The first square of the opponent's fleet not fired at yet: both devices hold both fleets.
    static std::optional<std::pair<int, int>> NextTarget(GameController& game) {
        // The squares run from the ship's own position: size 3 at row 2, column 4 gives (2,4),
        // (2,5), (2,6) when horizontal and (2,4), (3,4), (4,4) otherwise. Aiming at ship squares
        // keeps the match short. An empty result means no ship square is left to fire at.
        for (const Ship& ship : game.opponentShips)
            for (int i = 0; i < ship.size; ++i) {
                const int row = ship.row + (ship.Horizontal() ? 0 : i);
                const int col = ship.col + (ship.Horizontal() ? i : 0);
                if (game.opponentSquareState(row, col) == GameController::SQUARE_EMPTY) return std::pair{row, col};
            }
        return std::nullopt;
    }
    // Whoever's turn it is fires, through the console, until both devices show the result.
    void PlayToTheEnd() {
        Wait(
            [&] {
                // This condition plays the match as well as asking about it: whichever device may
                // move fires one shot, then frames pass, then both states are read.
                for (LobbyDevice* device : {&tom, &anna}) {
                    GameController& game = device->Game();
                    // A shot needs a running game, clicks enabled and the device's own turn.
                    // Otherwise the device is passed over and asked again in the next round.
                    if (!Running(*device) || !game.clickEnabled || game.currentPlayer != game.MyPlayer()) continue;
                    if (const auto target = NextTarget(game))
                        device->Run("fire " + std::to_string(target->first) + " " + std::to_string(target->second));
                }
                // The shot has to travel and be worked out on both sides before the next round
                // looks at whose turn it is.
                network.Frames(2, 0.1f);
                return Ended(tom) && Ended(anna);
            },
            "the end of the match");
        // Each board exists twice, as its owner's and as the opponent's view of it. The copies
        // must agree square by square, so a shot that one side lost would show here. The results
        // must differ, as one player wins and the other loses.
        EXPECT_EQ(tom.Game().mySquareState, anna.Game().opponentSquareState);
        EXPECT_EQ(tom.Game().opponentSquareState, anna.Game().mySquareState);
        EXPECT_NE(tom.Game().GameResult(), anna.Game().GameResult());
    }
    // A path that leads nowhere counts as not shown. The parents are asked too, so an active
    // object on a closed panel is not shown either.
    bool Shown(LobbyDevice& device, const std::string& path) {
        const UiResult<UiObject*> object = device.GetScene().GetUi().Locate(path);
        return object && object.Value()->ActiveInHierarchy();
    }
    void LeaveAndExpectBothInTheirLobbies();
    // Errors are gathered on the device rather than ending the test, so a test has to ask for
    // them. This covers Tom and Anna; a device added later needs a check of its own.
    void ExpectNoReports() {
        for (LobbyDevice* device : {&tom, &anna})
            EXPECT_TRUE(device->errors.reports.empty()) << Join(device->errors.Messages());
    }

    // Comes before the references, which are initialised from it in declaration order. Tests add a
    // third device while still using these two, so Add must leave the earlier devices where they
    // are.
    LobbyNetwork network;
    LobbyDevice& tom = network.Add("Tom");
    LobbyDevice& anna = network.Add("Anna");
};

TEST_F(WifiLobbyMatch, AJoinerFindsTheHostByNameAndBothReachTheSetUp) {
    Meet();
    // One pair of players, two counts: the client includes itself and reads 2, the host leaves
    // itself out and reads 1.
    EXPECT_EQ(anna.ListTitle(), "<b>Connected players</b> <size=38>(2)</size>");
    EXPECT_EQ(tom.ListTitle(), "<b>Connected players</b> <size=38>(1)</size>");
    const std::string row = "WifiP2pPanel/HostPanel/Dialog/ConnectedDevices/LobbyHostPlayerRow/";
    // Anna's version may arrive later than her name, so the tick is waited for even though her row
    // is in place after Meet.
    Wait(
        [&] {
            return tom.GetScene().GetUi().Locate(row + "Image").Value()->Require<UiImage>().Texture() ==
                   "icon_check_circle";
        },
        "the tick for Anna's version, the same as Tom's");
    EXPECT_TRUE(Shown(tom, row + "Image"));
    EXPECT_FALSE(Shown(tom, row + "AppVersion"));
    // The answer is compared as a whole, which pins the names and order of its fields. A path that
    // cannot be listed is answered in the same JSON form, with ok set to false.
    EXPECT_EQ(tom.Run("list WifiP2pPanel/HostPanel/Dialog/ConnectedDevices"),
              R"({"ok":true,"rows":[{"name":"LobbyHostPlayerRow","text":"Anna"}]})");
    EXPECT_TRUE(Has(tom.Run("list WifiP2pPanel/Nowhere"), R"({"ok":false,"error":"cannot list)"));
    const std::string lobbyState = anna.Run("state");
    EXPECT_TRUE(Has(lobbyState, R"("subPanel":"ClientPanel")")) << lobbyState;
    EXPECT_TRUE(
        Has(lobbyState,
            R"("rows":[{"name":"LobbyClientPlayerRow","text":"You"},{"name":"LobbyClientPlayerRow","text":"Tom"}])"))
        << lobbyState;

    StartSetup();
    // An empty name means that no sub-panel is open. Anna pressed nothing here, so the closing
    // came from Tom's start.
    EXPECT_EQ(anna.SubPanel(), "") << "the host's start closes the waiting panel";
    EXPECT_EQ(tom.Match().state, MultiplayerMatch::State::Connected);
    EXPECT_EQ(anna.Match().state, MultiplayerMatch::State::Connected);
    EXPECT_TRUE(Shown(tom, "ChatPanel/ChatButton")) << "the chat comes with the match";
    ExpectNoReports();
}

// Tom presses Start the moment his lobby offers it, while Anna's frames are held back from the
// time she asks to connect: her hello cannot have reached him, nor his hers.
TEST_F(WifiLobbyMatch, AStartPressedAsSoonAsOfferedTakesTheClientAlong) {
    // Meet would carry on until the greetings were through. This test needs the moment before
    // that, so it stops after the tap.
    TapTom();
    Wait([&] { return anna.Match().communicationRole == MultiplayerMatch::CommunicationRole::Client; },
         "Anna to connect to Tom's host");

    const std::string start = std::string(HOST_DIALOG) + "Buttons/PositiveButton";
    bool pressed = false;
    // Presses at most once: the flag turns later calls into nothing, so this may be called in each
    // frame and from within a repeated condition.
    const auto pressWhenOffered = [&] {
        if (pressed || !Shown(tom, start)) return;
        tom.Expect("click " + start);
        pressed = true;
    };
    // Tom's device is the one being stepped, so Anna's game does not get a frame. The loop ends
    // when her link counts as a participant, or after 200 frames, and the sleep gives the
    // connection real time to come in.
    for (int frame = 0; frame < 200 && tom.Match().ConnectedParticipantsCount() == 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tom.Step(LobbyNetwork::FRAME);
    }
    ASSERT_EQ(tom.Match().ConnectedParticipantsCount(), 1) << "Anna's link to Tom";
    // Five more frames for Tom alone. If the bare link were enough for the button to be offered,
    // it would be pressed here, ahead of Anna's greeting.
    for (int frame = 0; frame < 5; ++frame) {
        tom.Step(LobbyNetwork::FRAME);
        pressWhenOffered();
    }
    // Now Anna's frames run again. Whether the press happened above or happens here, once the
    // greeting is through, she has to arrive at the set-up with Tom.
    Wait(
        [&] {
            pressWhenOffered();
            return tom.ActivePanel() == "MultiplayerGameSetupPanel" &&
                   anna.ActivePanel() == "MultiplayerGameSetupPanel";
        },
        "both set-up screens");
    EXPECT_EQ(anna.SubPanel(), "") << "the host's start closes the waiting panel";
    ExpectNoReports();
}

TEST_F(WifiLobbyMatch, ALineTypedIntoTheChatThroughTheConsoleReachesTheOther) {
    Meet();
    StartSetup();
    const std::string chat = "list ChatPanel/Panel/ScrollView/Viewport/Content";
    EXPECT_TRUE(Has(tom.Run("type ChatPanel/Panel/Text hi"), "it is inactive")) << "the window is closed";
    EXPECT_TRUE(Has(tom.Run("state"), R"("match":{"state":"Connected","connectionProblem":""})"));
    tom.Expect("click ChatPanel/ChatButton");
    // Two more refusals, told apart by their text: a path to an object without an input field, and
    // a command that lacks the text to type.
    EXPECT_TRUE(Has(tom.Run("type ChatPanel/Panel/SendButton hi"), "it has no input field"));
    EXPECT_TRUE(Has(tom.Run("type ChatPanel/Panel/Text"), "usage: type PATH TEXT"));
    // Angle brackets and an ampersand would spoil a tagged message if sent raw. The line must come
    // out on both devices as it was typed, spaces included, with the sender's name in front.
    tom.Expect("type ChatPanel/Panel/Text Ahoy <Anna> & all");
    tom.Expect("click ChatPanel/Panel/SendButton");
    Wait([&] { return Has(anna.Run(chat), R"("text":"[Tom]: Ahoy <Anna> & all")"); }, "Tom's line on Anna's chat");
    EXPECT_TRUE(Has(tom.Run(chat), R"("text":"[Tom]: Ahoy <Anna> & all")")) << tom.Run(chat);
    ExpectNoReports();
}

TEST_F(WifiLobbyMatch, ASecondJoinerIsListedByEverybodyAndLeavesEveryList) {
    Meet();
    LobbyDevice& ben = network.Add("Ben");
    ben.Expect("click MainMenuPanel/Menu/Multiplayer/WifiButton");
    ben.Expect("click WifiP2pPanel/Menu/ClientButton");
    // Ben finds Anna too, although she is a client of Tom's and not a host.
    Wait([&] { return ben.Rows().size() == 2; }, "Tom and Anna in Ben's list");
    const std::vector<std::string> found = ben.Rows();
    // The order of finding is not fixed, so Tom's button is looked up by name: with Anna found
    // first, his index is 1.
    const auto tomsButton = std::find(found.begin(), found.end(), "Tom") - found.begin();
    ben.Expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/" + std::to_string(tomsButton));
    // A client lists itself, then the host, then the other clients. The host lists its clients in
    // the order they joined and leaves itself out, so the counts below are 2 for Tom and 3 for
    // Anna.
    const std::vector<std::string> bensList = {"You", "Tom", "Anna"};
    const std::vector<std::string> annasList = {"You", "Tom", "Ben"};
    Wait([&] { return ben.Rows() == bensList; }, "Ben's list of everybody");
    Wait([&] { return anna.Rows() == annasList; }, "Ben in Anna's list");
    EXPECT_EQ(tom.Rows(), (std::vector<std::string>{"Anna", "Ben"}));
    EXPECT_EQ(tom.ListTitle(), "<b>Connected players</b> <size=38>(2)</size>");
    EXPECT_EQ(anna.ListTitle(), "<b>Connected players</b> <size=38>(3)</size>");

    // Ben leaves through the button on his waiting panel. Anna's list must shrink as well as the
    // host's, and he lands in the open lobby, not in the main menu.
    ben.Expect("click WifiP2pPanel/ClientPanel/Dialog/Buttons/NegativeButton");
    Wait([&] { return tom.Rows() == std::vector<std::string>{"Anna"}; }, "Ben gone from Tom's list");
    Wait([&] { return anna.Rows() == kAnnasList; }, "Ben gone from Anna's list");
    EXPECT_EQ(anna.ListTitle(), "<b>Connected players</b> <size=38>(2)</size>");
    EXPECT_EQ(ben.SubPanel(), "");
    EXPECT_EQ(ben.ActivePanel(), "WifiP2pPanel");
    ExpectNoReports();
    // ExpectNoReports asks Tom's and Anna's devices, so Ben's is asked here.
    EXPECT_TRUE(ben.errors.reports.empty()) << Join(ben.errors.Messages());
}

TEST_F(WifiLobbyMatch, TheVariantTheHostOffersAndChoosesIsTheClientsToo) {
    // Saved before the lobby opens, as the host's first offer comes from this preference. The
    // number 12 must reach Anna even though its label stays empty between the tags.
    tom.Do([] { Prefs::Save(WifiP2p::PREF_LAST_GAME_VARIANT, 12); });
    Meet();
    // A variant this build does not name.
    Wait([&] { return anna.TextAt("WifiP2pPanel/ClientPanel/Dialog/GameVariantText") == "Game variant: <b></b>"; },
         "the offered variant on Anna's panel");
    EXPECT_EQ(anna.Game().GameVariant(), 12);

    tom.Expect("click WifiP2pPanel/HostPanel/Dialog/GameVariantChange/Button");
    EXPECT_TRUE(Shown(tom, "GameVariantsPanel"));
    EXPECT_EQ(tom.SubPanel(), "HostPanel") << "the screen opens over the host's panel";
    // Choosing closes the variant screen and passes the choice on: Anna's number goes from 12 to
    // 11 without a press on her side.
    tom.Expect("click GameVariantsPanel/Main/Variants/Variant11");
    EXPECT_FALSE(Shown(tom, "GameVariantsPanel"));
    Wait(
        [&] {
            return anna.TextAt("WifiP2pPanel/ClientPanel/Dialog/GameVariantText") == "Game variant: <b>Classic</b>";
        },
        "the chosen variant on Anna's panel");
    EXPECT_EQ(anna.Game().GameVariant(), 11);
    EXPECT_EQ(tom.Game().GameVariant(), 11);
    EXPECT_EQ(tom.TextAt(std::string(HOST_DIALOG) + "GameVariantText"), "Game variant: <b>Classic</b>");
    ExpectNoReports();
}

TEST_F(WifiLobbyMatch, AWholeMatchARematchAndBackToTheLobbyOnBothSides) {
    Meet();
    StartSetup();
    PlaceAndReady();
    PlayToTheEnd();
    for (LobbyDevice* device : {&tom, &anna}) {
        const std::string state = device->Run("state");
        // The three buttons are matched as one run of text, so their order matters too.
        EXPECT_TRUE(Has(state, R"("Back to menu","Show boards","Rematch")")) << "a multiplayer result offers the rematch: " << state;
    }

    // One press starts nothing: Anna is told, Tom waits, and the new game begins when she presses
    // the same button.
    tom.Expect("press Rematch");
    Wait([&] { return Has(anna.Run("state"), "Tom wants rematch"); }, "Anna told of the rematch");
    EXPECT_TRUE(Has(tom.Run("state"), "Waiting for opponent...")) << "the rematch waits for the other";
    anna.Expect("press Rematch");
    Wait([&] { return Running(tom) && Running(anna); }, "the rematch");
    // Marks left from the first match would make the board differ from a newly made grid of 10.
    EXPECT_EQ(tom.Game().mySquareState, SquareGrid(10)) << "a rematch starts on fresh boards";
    PlayToTheEnd();

    tom.Expect("press Back to menu");
    Wait([&] { return tom.ActivePanel() == "WifiP2pPanel" && anna.ActivePanel() == "WifiP2pPanel"; },
         "both lobbies: the host left, so the client left too");
    EXPECT_EQ(tom.SubPanel(), "");
    EXPECT_EQ(anna.SubPanel(), "");
    // Searched for anywhere in the list, since other notices may have been shown before or after
    // it.
    EXPECT_NE(std::find(anna.toasts.begin(), anna.toasts.end(), "Tom has left"), anna.toasts.end())
        << Join(anna.toasts);
    EXPECT_EQ(tom.Match().state, MultiplayerMatch::State::StandBy);
    EXPECT_EQ(anna.Match().state, MultiplayerMatch::State::StandBy);

    // The plugin stays initialised while the lobby is open, even with no match. Going back to the
    // main menu is what releases it.
    anna.Expect("key back");
    EXPECT_EQ(anna.ActivePanel(), "MainMenuPanel");
    EXPECT_FALSE(anna.Wifi().isInitialized()) << "leaving the lobby lets the radio go";
    ExpectNoReports();
}

// Tom asks for a rematch; Anna leaves instead. Tom keeps his result, with the way back but no
// rematch to wait for.
TEST_F(WifiLobbyMatch, AResultWhoseOpponentLeftOffersNoRematch) {
    Meet();
    StartSetup();
    PlaceAndReady();
    PlayToTheEnd();
    tom.Expect("press Rematch");
    EXPECT_TRUE(Has(tom.Run("state"), "Waiting for opponent..."));
    anna.Expect("press Back to menu");
    // The toast shows that Tom's device has dealt with the departure. Before that, his state would
    // still hold the waiting text.
    Wait([&] { return std::find(tom.toasts.begin(), tom.toasts.end(), "Anna has left") != tom.toasts.end(); },
         "Tom told that Anna left");
    network.Frames(2, 0.1f);
    const std::string state = tom.Run("state");
    EXPECT_TRUE(Ended(tom)) << "the result stays: " << state;
    EXPECT_TRUE(Has(state, R"("Back to menu")")) << state;
    // Both must be gone: the button would invite a second request, and the waiting text would
    // promise an answer that cannot come.
    EXPECT_FALSE(Has(state, R"("Rematch")") || Has(state, "Waiting for opponent...")) << state;
    tom.Expect("press Back to menu");
    Wait([&] { return tom.ActivePanel() == "WifiP2pPanel"; }, "Tom's lobby");
    ExpectNoReports();
}

// Anna leaves through the quit dialog; with nobody left to play against, Tom leaves too.
void WifiLobbyMatch::LeaveAndExpectBothInTheirLobbies() {
    // Needs a set-up or a running match, where the back key asks first. In the lobby it would
    // leave without a question.
    anna.Expect("key back");
    ASSERT_TRUE(Shown(anna, "QuitToMainMenuPanel"));
    anna.Expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton");
    Wait([&] { return anna.ActivePanel() == "WifiP2pPanel" && tom.ActivePanel() == "WifiP2pPanel"; }, "both lobbies");
    // Told once a notice cleared when the game started has had its time.
    Wait([&] { return std::find(tom.toasts.begin(), tom.toasts.end(), "Anna has left") != tom.toasts.end(); },
         "Tom told that Anna left");
    for (LobbyDevice* device : {&tom, &anna}) {
        EXPECT_EQ(device->Match().state, MultiplayerMatch::State::StandBy);
        EXPECT_EQ(device->SubPanel(), "");
        EXPECT_FALSE(Shown(*device, "ChatPanel")) << "the chat goes with the match";
        const std::string state = device->Run("state");
        EXPECT_FALSE(Has(state, "\"Random\"") || Has(state, "\"Ready\""))
            << "no set-up drawn over the lobby: " << state;
    }
    ExpectNoReports();
}

TEST_F(WifiLobbyMatch, LeavingTheSetUpTakesBothBackToTheirLobbies) {
    Meet();
    StartSetup();
    LeaveAndExpectBothInTheirLobbies();
}

TEST_F(WifiLobbyMatch, TheHostLeavingTheSetUpTakesTheClientBackToItsLobby) {
    Meet();
    StartSetup();
    // Anna has finished her part of the set-up and is waiting for Tom when he leaves, so his
    // departure has to undo more than an untouched set-up.
    anna.Expect("press Random");
    anna.Expect("press Ready");
    network.Frames(5, 0.1f);
    tom.Expect("key back");
    tom.Expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton");
    Wait([&] { return anna.ActivePanel() == "WifiP2pPanel" && anna.Match().state == MultiplayerMatch::State::StandBy; },
         "Anna's lobby");
    // Further frames after she is back, so that anything arriving late and reopening the set-up
    // would be caught by the checks below.
    network.Frames(10, 0.1f);
    const std::string state = anna.Run("state");
    EXPECT_FALSE(Has(state, "\"Random\"") || Has(state, "\"Ready\"")) << "no set-up drawn over the lobby: " << state;
    EXPECT_EQ(anna.ActivePanel(), "WifiP2pPanel");
    EXPECT_NE(std::find(anna.toasts.begin(), anna.toasts.end(), "Tom has left"), anna.toasts.end()) << Join(anna.toasts);
}

// Anna is asked whether to leave when Tom leaves first: the question goes with the match.
TEST_F(WifiLobbyMatch, TheOtherLeavingClosesTheQuitDialogOpenOnTheSetUp) {
    Meet();
    StartSetup();
    anna.Expect("key back");
    ASSERT_TRUE(Shown(anna, "QuitToMainMenuPanel"));
    tom.Expect("key back");
    tom.Expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton");
    Wait([&] { return anna.Match().state == MultiplayerMatch::State::StandBy; }, "Anna's match over");
    network.Frames(2, 0.1f);
    EXPECT_EQ(anna.ActivePanel(), "WifiP2pPanel");
    EXPECT_FALSE(Shown(anna, "QuitToMainMenuPanel"));
    // A dialog that was hidden but still held the back key would swallow this press; one press has
    // to reach the lobby and close it.
    anna.Expect("key back");
    EXPECT_EQ(anna.ActivePanel(), "MainMenuPanel") << "the back key leaves the lobby at once";
}

TEST_F(WifiLobbyMatch, LeavingARunningMatchTakesBothBackToTheirLobbies) {
    Meet();
    StartSetup();
    // The same departure as from the set-up, one stage later: both games are running, and the end
    // in both lobbies must be the same.
    PlaceAndReady();
    LeaveAndExpectBothInTheirLobbies();
}

}  // namespace
}  // namespace gsd::test
