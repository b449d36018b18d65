/*
 * Lets two complete games, Tom as host and Anna as client, meet and play over a simulated
 * Bluetooth network. The tests act through the devices' screens and console, and step the network
 * until a condition holds. FindTom and Meet are the shared opening; the second test stops after
 * FindTom and then steps Tom alone, to control what has reached whom. Every test runs with shown
 * and with hidden addresses, and ends by checking that neither device reported an error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiSelectables.h"
#include "tests/lobby/BluetoothLobbyFixture.h"

namespace gsd::test {
namespace {

using GameState = GameController::GameState;

// Two players with the whole game each, meeting through the Bluetooth lobby on the simulated
// network; with the parameter set, each device's plugin hides its own address behind the
// placeholder, and each player learns its id from the other's greeting.
class BluetoothLobbyMatch : public ::testing::TestWithParam<bool> {
protected:
    // Allows 3000 frames of 1/60 s, about 50 simulated seconds, plus whatever frames the condition
    // steps by itself. The condition is checked before the first frame, so one that already holds
    // costs nothing.
    void Wait(const std::function<bool()>& condition, const std::string& what) {
        ASSERT_TRUE(network.WaitUntil(condition)) << "waited in vain for " << what;
    }

    // Tom hosts and lets himself be found; Anna searches and finds him by name.
    void FindTom() {
        tom.Expect("click MainMenuPanel/Menu/Multiplayer/BluetoothButton");
        tom.Expect("click BluetoothPanel/Menu/HostButton");
        ASSERT_EQ(tom.SubPanel(), "HostPanel");
        tom.Expect("click BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo/Discoverable/Button");
        // Anna's search lasts 80 simulated milliseconds, about five frames, so Tom has to be
        // visible before she starts it.
        Wait([&] { return tom.Get<Bluetooth>().isDiscoverable(); }, "Tom to be visible");
        anna.Expect("click MainMenuPanel/Menu/Multiplayer/BluetoothButton");
        anna.Expect("click BluetoothPanel/Menu/ClientButton");
        Wait([&] { return anna.Rows() == std::vector<std::string>{"Tom"}; }, "Tom in Anna's found list");
    }
    // ... and taps him.
    void Meet() {
        FindTom();
        anna.Expect("click BluetoothPanel/ScanPanel/Dialog/FoundDevices/0");
        // Both sides are awaited, because each device learns of the connection through its own
        // callbacks and in its own frames.
        Wait([&] { return anna.SubPanel() == "ClientPanel" && anna.Rows() == std::vector<std::string>{"You", "Tom"}; },
             "Anna's waiting panel");
        Wait([&] { return tom.Rows() == std::vector<std::string>{"Anna"}; }, "Anna in Tom's list");
        // The plugin names Anna at once; the tick for her version says that the two have greeted.
        const std::string image = "BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/ConnectedDevices/"
                                  "LobbyHostPlayerRow/Image";
        Wait([&] { return tom.GetScene().GetUi().Locate(image).Value()->Require<UiImage>().Texture() == "icon_check_circle"; },
             "Tom and Anna to greet each other");
    }
    // Picks the first ship square not yet fired at, read from the game's own list of the
    // opponent's ships, so each shot is aimed at a ship and the match stays short. A horizontal
    // ship of size 3 at row 2, column 3 gives (2,3), (2,4), (2,5); a vertical one gives (2,3),
    // (3,3), (4,3). Empty once every ship square has been shot at.
    static std::optional<std::pair<int, int>> NextTarget(GameController& game) {
        for (const Ship& ship : game.opponentShips)
            for (int i = 0; i < ship.size; ++i) {
                const int row = ship.row + (ship.Horizontal() ? 0 : i);
                const int col = ship.col + (ship.Horizontal() ? i : 0);
                if (game.opponentSquareState(row, col) == GameController::SQUARE_EMPTY) return std::pair{row, col};
            }
        return std::nullopt;
    }
    static bool Is(LobbyDevice& device, GameState state) { return device.Game().gameState == state; }

    // Must come before the two references, which are initialised by adding devices to it. The
    // network owns the devices through pointers, so adding Anna does not move Tom. Tom has index 0
    // and Anna index 1.
    BluetoothLobbyNetwork network;
    LobbyDevice& tom = network.Add("Tom", {.hidesOwnAddress = GetParam()});
    LobbyDevice& anna = network.Add("Anna", {.hidesOwnAddress = GetParam()});
};

TEST_P(BluetoothLobbyMatch, TwoPlayersMeetPlayAWholeMatchAndAgreeOnEverySquare) {
    Meet();
    tom.Expect("click BluetoothPanel/HostPanel/Dialog/Buttons/PositiveButton");
    Wait([&] { return tom.ActivePanel() == "MultiplayerGameSetupPanel" && anna.ActivePanel() == "MultiplayerGameSetupPanel"; },
         "both set-up screens");
    for (LobbyDevice* device : {&tom, &anna}) {
        device->Expect("press Random");
        device->Expect("press Ready");
    }
    Wait([&] { return Is(tom, GameState::Running) && Is(anna, GameState::Running); }, "both games to start");
    // The condition itself plays the match: each check fires for a device whose turn it is and
    // then steps the network. The two frames of 0.1 s, with the 1/60 s frame WaitUntil adds, move
    // the game on by about 0.22 s a round.
    Wait(
        [&] {
            for (LobbyDevice* device : {&tom, &anna}) {
                GameController& game = device->Game();
                // A device that is not running, is not taking clicks or is waiting for the other
                // player sits this round out and is asked again in the next.
                if (!Is(*device, GameState::Running) || !game.clickEnabled || game.currentPlayer != game.MyPlayer())
                    continue;
                if (const auto target = NextTarget(game))
                    device->Run("fire " + std::to_string(target->first) + " " + std::to_string(target->second));
            }
            network.Frames(2, 0.1f);
            return Is(tom, GameState::Ended) && Is(anna, GameState::Ended);
        },
        "the end of the match");
    // Each board exists twice, as its owner's and as the opponent's picture of it, and the two
    // copies must agree square by square. The results must differ, since one player wins and the
    // other loses.
    EXPECT_EQ(tom.Game().mySquareState, anna.Game().opponentSquareState);
    EXPECT_EQ(tom.Game().opponentSquareState, anna.Game().mySquareState);
    EXPECT_NE(tom.Game().GameResult(), anna.Game().GameResult());
    for (LobbyDevice* device : {&tom, &anna})
        EXPECT_TRUE(device->errors.reports.empty()) << Join(device->errors.Messages());
}

// Tom presses Start the moment his lobby offers it, while Anna's frames are held back from her
// tap on: her hello cannot have reached him, nor his hers.
TEST_P(BluetoothLobbyMatch, AStartPressedAsSoonAsOfferedTakesTheClientAlong) {
    FindTom();
    // Tapped without the console's frame, which would step every device.
    UiObject& tomsButton = *anna.GetScene().GetUi().Locate("BluetoothPanel/ScanPanel/Dialog/FoundDevices/0").Value();
    anna.Do([&] { tomsButton.Require<UiButton>().Press(); });

    const std::string start = "BluetoothPanel/HostPanel/Dialog/Buttons/PositiveButton";
    bool pressed = false;
    // Called after each frame until the button shows, and presses it once. The click goes through
    // the console, whose frames step every device, so Anna's frames are held back only until then.
    const auto pressWhenOffered = [&] {
        const UiResult<UiObject*> button = tom.GetScene().GetUi().Locate(start);
        if (pressed || !button || !button.Value()->ActiveInHierarchy()) return;
        tom.Expect("click " + start);
        pressed = true;
    };
    // Steps Tom alone until the link shows in his list. The bound of 100 frames lets a link that
    // never comes fail at the assertion below.
    for (int frame = 0; frame < 100 && tom.Rows().empty(); ++frame) network.FrameOf(tom);
    ASSERT_EQ(tom.Rows(), std::vector<std::string>{"Anna"}) << "Anna's link to Tom";
    // The button may be offered within these five frames or not; if not, the wait below goes on
    // looking for it.
    for (int frame = 0; frame < 5; ++frame) {
        network.FrameOf(tom);
        pressWhenOffered();
    }
    Wait(
        [&] {
            pressWhenOffered();
            return tom.ActivePanel() == "MultiplayerGameSetupPanel" && anna.ActivePanel() == "MultiplayerGameSetupPanel";
        },
        "both set-up screens");
    EXPECT_EQ(anna.SubPanel(), "") << "the host's start closes the waiting panel";
    for (LobbyDevice* device : {&tom, &anna})
        EXPECT_TRUE(device->errors.reports.empty()) << Join(device->errors.Messages());
}

TEST_P(BluetoothLobbyMatch, ALostClientLeavesTheHostsListAndAPairedHostIsFoundAgain) {
    Meet();
    // Index 1 is Anna, the second device added.
    network.Radio().CutOff(1);
    Wait([&] { return tom.Rows().empty(); }, "Anna to leave Tom's list");
    // The panel and the match are separate states, and both must be given up before she can join
    // again.
    Wait([&] { return anna.SubPanel() == "" && anna.Match().MyParticipant() == nullptr; }, "Anna to leave the match");
    // Ten more frames show that Anna stays on the Bluetooth menu and is not moved on afterwards.
    network.Frames(10);
    EXPECT_EQ(anna.ActivePanel(), "BluetoothPanel");
    EXPECT_EQ(tom.ListTitle(), "<b>Connected players</b> <size=38>(0)</size>");
    network.Radio().Restore(1);

    // Tom, no longer visible, is still among Anna's paired devices.
    anna.Expect("click BluetoothPanel/Menu/ClientButton");
    network.Frames(10);
    const UiObject& paired = anna.BluetoothScreen().PairedDevices();
    ASSERT_EQ(paired.ChildCount(), 1u);
    EXPECT_EQ(paired.Child(0).Child(0).Require<UiText>().Text(), "Tom");
    anna.Expect("click BluetoothPanel/ScanPanel/Dialog/PairedDevices/0");
    Wait([&] { return tom.Rows() == std::vector<std::string>{"Anna"}; }, "Anna back in Tom's list");
    for (LobbyDevice* device : {&tom, &anna})
        EXPECT_TRUE(device->errors.reports.empty()) << Join(device->errors.Messages());
}

// Bool() yields false and true, so each test appears twice, with the suffix Shown or Hidden.
INSTANTIATE_TEST_SUITE_P(Addresses, BluetoothLobbyMatch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Hidden" : "Shown";
                         });

}  // namespace
}  // namespace gsd::test
