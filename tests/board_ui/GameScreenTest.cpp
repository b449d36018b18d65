/*
 * Plays or forces matches to their end and checks what the screen then shows: the result overlay
 * with its figures, the game panel with its rematch button, and the turn text. One test wins
 * through real presses on the opponent's grid, while the others call LoseMatch, which lets the
 * computer fire straight at the fleet. Expected positions are written as sums of the screen's
 * centre and scaled lengths, so they hold only for the size the world was opened with. Labels are
 * looked up in the last drawn frame, so a step must come between a change and its check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "shell/EventHandler.h"
#include "tests/board_ui/BoardFixture.h"

namespace gsd::test {
namespace {

// Gives (row, col) pairs although a cell keeps its column in x. It sits in the unnamed namespace,
// so another test file can have a function of the same name.
std::vector<std::pair<int, int>> FleetCells(const std::vector<Ship>& fleet) {
    std::vector<std::pair<int, int>> cells;
    for (const Ship& ship : fleet)
        for (const Vector2& cell : ship.GetPositions(false))
            cells.emplace_back(static_cast<int>(cell.y), static_cast<int>(cell.x));
    return cells;
}

// Builds the figure with the bold markup of the labels: 19 hits and 1 miss give <b>95.00</b>.
// Without a shot it gives 0.00 instead of dividing by zero.
std::string Percent(int hits, int misses) {
    char text[32];
    std::snprintf(text, sizeof text, "<b>%.2f</b>", hits + misses == 0 ? 0.0 : 100.0 * hits / (hits + misses));
    return text;
}

int Sunk(const std::vector<Ship>& fleet) {
    return static_cast<int>(
        std::count_if(fleet.begin(), fleet.end(), [](const Ship& ship) { return ship.Destroyed(); }));
}

// The computer sinks the whole local fleet without a miss; the local player never fires.
void LoseMatch(BoardWorld& world) {
    // Takes any board world, so that the portrait fixture and a world opened in landscape can
    // share it. The turn and the click lock are set before the first shot, as the local player
    // never plays a move that would pass the turn.
    GameController& gc = *world.gc;
    world.StartMatch();
    gc.currentPlayer = 2;
    gc.clickEnabled = false;
    for (const auto& [row, col] : FleetCells(gc.ships)) gc.AIFireOnPosition(row, col);
    world.scene.Step(1.0f);  // the pause after the final shot
}

class GameScreenTest : public BoardFixture {};

// A whole match played through presses on the opponent's grid: one miss, then every ship square.
TEST_F(GameScreenTest, AWonMatchEndsInTheResultOverlay) {
    StartMatch();
    const auto shipCells = FleetCells(gc->opponentShips);
    std::vector<std::pair<int, int>> targets;
    // Takes the first square without a ship, row by row; the check for an empty list in both
    // conditions ends both loops once it is found.
    for (int r = 0; r < 10 && targets.empty(); ++r)
        for (int c = 0; c < 10 && targets.empty(); ++c)
            if (std::find(shipCells.begin(), shipCells.end(), std::pair{r, c}) == shipCells.end())
                targets.emplace_back(r, c);
    // One miss and 19 ship squares make 20 shots, from which the accuracy below follows.
    targets.insert(targets.end(), shipCells.begin(), shipCells.end());

    std::size_t next = 0;
    // The bound of 5000 frames, 250 s of scene time, ends the test if the match never does.
    for (int frame = 0; frame < 5000 && gc->gameState == GameController::GameState::Running; ++frame) {
        // Presses only while clicks are open and the last press has been played out; in the other
        // frames just time passes, which lets the computer take its turns.
        if (gc->clickEnabled && !scene.GetInput().Injector().Busy() && next < targets.size()) {
            scene.GetInput().Injector().Press(OpponentSquareRect(targets[next].first, targets[next].second));
            ++next;
        }
        scene.Step(0.05f);
    }
    ASSERT_EQ(gc->gameState, GameController::GameState::Ended);
    ASSERT_EQ(gc->GameResult(), GameController::GameResultType::Win);
    EXPECT_TRUE(finished->Enabled());
    EXPECT_EQ(gc->ShotHitCount(), 19);
    EXPECT_EQ(gc->ShotMissCount(), 1);

    // 1080 x 1920: Dim(170) = 146, Dim(15) = 12, Dim(360) = 311, Dim(100) = 86.
    const GuiDrawItem* outcome = LabelStartingWith("You Win!");
    ASSERT_NE(outcome, nullptr);
    // The label starts at 802, its height of 200 reaching below the screen's centre at 960.
    EXPECT_EQ(outcome->rect, (UiRect{0, 960 - 146 - 12, 1080, 200}));
    EXPECT_EQ(outcome->depth, 1);
    ASSERT_NE(LabelStartingWith("Your accuracy:"), nullptr);
    // 19 hits out of 20 shots.
    EXPECT_EQ(LabelStartingWith("Your accuracy:")->text, "Your accuracy: <b>95.00</b> %");
    EXPECT_EQ(LabelStartingWith("You destroyed:")->text, "You destroyed: <b>6</b> / <b>6</b> ships");
    // The computer's shots are not fixed by the test, so the expected text is built from the
    // controller's own counters.
    EXPECT_EQ(LabelStartingWith("Opponent accuracy:")->text,
              "Opponent accuracy: " + Percent(gc->OpponentShotHitCount(), gc->OpponentShotMissCount()) + " %");
    EXPECT_EQ(LabelStartingWith("Opponent destroyed:")->text,
              "Opponent destroyed: <b>" + std::to_string(Sunk(gc->ships)) + "</b> / <b>6</b> ships");
    const GuiDrawItem* time = LabelStartingWith("Match time: ");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text, "Match time: " + gc->ProcessTime());
    // The button ends at 887 + 146 = 1033, so the time at 1046 starts 13 px below it.
    EXPECT_EQ(time->rect.y, 960 + 86) << "in portrait below the button";
    const GuiDrawItem* back = scene.GetGui().DrawList().FindButton("Back to menu");
    ASSERT_NE(back, nullptr);
    // Centred on (540, 960): half of 311 is rounded down to 155, half of 146 is 73.
    EXPECT_EQ(back->rect, (UiRect{540 - 155, 960 - 73, 311, 146}));
    const auto overlay = DrawnWhere([&](const GuiDrawItem& item) { return item.image == &art.overlay; });
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0]->rect, (UiRect{0, 0, 1080, 1920}));
}

TEST_F(GameScreenTest, BackToMenuLeavesTheResultForTheMenu) {
    LoseMatch(*this);
    ASSERT_EQ(gc->gameState, GameController::GameState::Ended);
    ASSERT_TRUE(PressButton("Back to menu"));
    EXPECT_EQ(gc->gameState, GameController::GameState::Menu);
    EXPECT_FALSE(finished->Enabled());
    // Both lookups read the frame drawn after the press, so a result still drawn over the menu
    // would be found here.
    EXPECT_EQ(scene.GetGui().DrawList().FindButton("Back to menu"), nullptr);
    EXPECT_EQ(LabelStartingWith("You Lose!"), nullptr);
}

TEST_F(GameScreenTest, ALostMatchWithoutShotsAndABannerBelow) {
    FixedBanner banner(150);
    // Registered before the match is lost, so the banner is already there when the result is laid
    // out.
    scene.RegisterInstance<AdsPort>(&banner);
    LoseMatch(*this);
    ASSERT_TRUE(finished->Enabled());
    EXPECT_NE(LabelStartingWith("You Lose!"), nullptr);
    EXPECT_EQ(LabelStartingWith("Your accuracy:")->text, "Your accuracy: <b>0.00</b> %") << "no shot: no division by 0";
    EXPECT_EQ(LabelStartingWith("You destroyed:")->text, "You destroyed: <b>0</b> / <b>6</b> ships");
    const GuiDrawItem* accuracy = LabelStartingWith("Opponent accuracy:");
    // LoseMatch fires at ship squares only, so the computer has no miss.
    EXPECT_EQ(accuracy->text, "Opponent accuracy: <b>100.00</b> %");
    // The opponent's lines stand above the banner: Dim(120) = 103 and Dim(40) = 34 plus its 150 px.
    EXPECT_EQ(accuracy->rect, (UiRect{0, 0, 1080, 1920 - 103 - 150}));
    EXPECT_EQ(LabelStartingWith("Opponent destroyed:")->rect, (UiRect{0, 0, 1080, 1920 - 34 - 150}));
    EXPECT_EQ(LabelStartingWith("Opponent destroyed:")->text, "Opponent destroyed: <b>6</b> / <b>6</b> ships");
    // The scene was given the address of a local object and outlives it, so the banner is taken
    // out before it goes.
    scene.UnregisterInstance<AdsPort>(&banner);
}

TEST(GameScreenLandscape, TheMatchTimeStandsAboveTheOutcome) {
    // The world is built directly because the screen size is chosen in its constructor. Its height
    // of 1080 puts the centre at 540, and the time at 299.
    BoardWorld world(BoardWorld::kLandscape);
    LoseMatch(world);
    const GuiDrawItem* time = world.LabelStartingWith("Match time: ");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->rect.y, 540 - 241);  // Dim(280) = 241
}

TEST_F(GameScreenTest, TheGamePanelShowsItsResultAndRematches) {
    UiObject& resultPanel = gameUI->panel.Require("ResultPanel");
    LoseMatch(*this);
    // Called by hand, so the panel's own result is tested apart from the overlay that is already
    // up.
    gameUI->DisplayResult("You Lose!");
    EXPECT_TRUE(resultPanel.ActiveSelf());
    EXPECT_EQ(resultPanel.Require("GameResult").Require<UiText>().Text(), "You Lose!");
    EXPECT_FALSE(resultPanel.Require("WaitingText").ActiveSelf());

    resultPanel.Require("RematchButton").Require<UiButton>().Press();
    // One press has to start the new match and also take down both the overlay and the panel's
    // result.
    EXPECT_EQ(gc->gameState, GameController::GameState::Running);
    EXPECT_FALSE(finished->Enabled());
    EXPECT_FALSE(resultPanel.ActiveSelf());
}

TEST_F(GameScreenTest, TheTurnTextFollowsTheOrientation) {
    UiObject& turnText = gameUI->panel.Require("PlayerTurnText");
    const struct {
        ScreenUtil::Orientation orientation;
        Vector2 position, size;
        float fontSize;
    } cases[] = {
        {ScreenUtil::Orientation::Landscape, {0, -105}, {1400, 200}, 44},
        {ScreenUtil::Orientation::Portrait, {0, -150}, {585, 200}, 52},
    };
    for (const auto& c : cases) {
        // The event is raised without resizing the screen, so the layout can only come from the
        // orientation it carries. Landscape goes first, so that the portrait case has to change
        // the values back.
        EventHandler::Of(scene).onScreenOrientationChanged.Raise(c.orientation);
        EXPECT_EQ(turnText.RectTransform().anchoredPosition, c.position);
        EXPECT_EQ(turnText.RectTransform().sizeDelta, c.size);
        EXPECT_EQ(turnText.Require<UiText>().FontSize(), c.fontSize);
    }
    gameUI->SetPlayerTurnText("Your turn");
    EXPECT_EQ(turnText.Require<UiText>().Text(), "Your turn");
}

}  // namespace
}  // namespace gsd::test
