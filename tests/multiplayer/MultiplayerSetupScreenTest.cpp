/*
 * Plays through the fleet set-up screen on the devices of a match and checks when the game starts
 * and what each side then knows. A test adds the screens, lets frames run so that drawing, input
 * and messages take place, and reads the game state of the devices. Buttons are found by their
 * text in the GUI draw list, so a frame must have drawn a button before it can be pressed.
 */
#include <gtest/gtest.h>

#include "board_ui/MultiplayerGameSetupUI.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "tests/multiplayer/MatchFixture.h"

namespace gsd::test {
namespace {

// Two players on their set-up screens, each placing the fleet at random and pressing "Ready".
class MultiplayerSetupScreenTest : public MatchFixture {
protected:
    // The screen gets a plain reference to the UI tree, so mPanels keeps the tree alive once the
    // local pointer is gone.
    MultiplayerGameSetupUI& AddSetupScreen(MatchDevice& device) {
        auto ui = UiObject::Create("UI");
        UiObject& panel = ui->AddChild("Canvas").AddChild("MultiplayerGameSetupPanel");
        panel.AddChild("BackButton").AddComponent<UiButton>();
        panel.AddChild("PlayButton").AddComponent<UiButton>();
        mPanels.push_back(ui);
        return device.Do([&]() -> MultiplayerGameSetupUI& { return device.scene.AddComponent<MultiplayerGameSetupUI>(*ui); });
    }

    // Presses the board's button with that text on that device; false when none is drawn.
    bool Press(MatchDevice& device, std::string_view text) {
        const GuiDrawItem* button = device.scene.GetGui().DrawList().FindButton(text);
        if (!button || !button->enabled) return false;
        device.scene.GetInput().Injector().Press(button->rect);
        Frames(3);
        return true;
    }

    std::vector<std::shared_ptr<UiObject>> mPanels;
};

TEST_F(MultiplayerSetupScreenTest, ReadyOnBothScreensStartsTheGameAndTheFleetsTravel) {
    MatchDevice& host = HostWithClients(1);
    MatchDevice& client = Client(1);
    AddSetupScreen(host);
    AddSetupScreen(client);
    Frames(2);
    StartMatch(host);
    for (MatchDevice* device : {&host, &client}) {
        ASSERT_TRUE(Press(*device, "Random"));
        EXPECT_TRUE(device->game->AllShipsPlaced());
    }
    ASSERT_TRUE(Press(host, "Ready"));
    Frames(10);
    EXPECT_EQ(host.game->gameState, GameController::GameState::Setup) << "the client is not ready yet";
    EXPECT_NE(host.scene.GetGui().DrawList().FindButton("Wait..."), nullptr);
    // The line above has shown that the button is drawn, so false here means that it is disabled.
    EXPECT_FALSE(Press(host, "Wait...")) << "a second press sends nothing";

    ASSERT_TRUE(Press(client, "Ready"));
    Frames(20);
    for (MatchDevice* device : {&host, &client}) EXPECT_EQ(device->game->gameState, GameController::GameState::Running);
    // The fleets were placed at random, so equal rows, columns and orientations show that the
    // host's placement reached the client.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(host.game->ships[i].row, client.game->opponentShips[i].row);
        EXPECT_EQ(host.game->ships[i].col, client.game->opponentShips[i].col);
        EXPECT_EQ(host.game->ships[i].orientation, client.game->opponentShips[i].orientation);
    }
}

TEST_F(MultiplayerSetupScreenTest, ReadyWithoutAPlayerSlotOnlyTellsThePlayer) {
    MatchDevice& host = HostWithClients(1);
    MultiplayerGameSetupUI& screen = AddSetupScreen(host);
    Frames(1);
    // StartMatch is left out and the handler is called directly, so the click meets a participant
    // without a slot.
    host.Do([&] { screen.PlayButtonClick(); });
    EXPECT_FALSE(host.match->MyParticipant()->readyToPlay) << "no slot before the match starts";
}

}  // namespace
}  // namespace gsd::test
