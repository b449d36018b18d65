/*
 * Pins down the geometry, damage and drag behaviour of Ship, and the timing rules of Countdown and
 * TimeUtil. ShipTest builds its ships against one shared BoardMetrics with squares 40 wide and
 * places them with zero grid offsets, so expected pixels are simply the square number times 40.
 * Cells are compared as (row, col) sets, which ignore the order in which GetPositions lists them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/Countdown.h"
#include "core/Ship.h"
#include "core/TimeUtil.h"

namespace gsd {
namespace {

using RowCol = std::pair<int, int>;

// A set drops duplicates, so a test that cares about them must also check the size of the vector.
std::set<RowCol> AsRowCols(const std::vector<Vector2>& cells) {
    std::set<RowCol> out;
    for (const Vector2& cell : cells) out.insert({static_cast<int>(cell.y), static_cast<int>(cell.x)});
    return out;
}

class ShipTest : public ::testing::Test {
protected:
    Ship Make(int type, int orientation, int row, int col) {
        Ship ship(1, type, {}, {}, board);
        ship.SetOrientation(orientation);
        ship.SetGridPosition(row, col, 0, 0);
        return ship;
    }
    // Ships keep reading this object rather than a copy, as the change of themeIndex in the
    // texture test shows, so it has to outlive them.
    BoardMetrics board{10, 40, 0};
};

TEST_F(ShipTest, SizeAndRectangleFollowTypeAndOrientation) {
    // An unknown type such as 7 gives a ship of size 0 and width 0. TYPE1 starts out horizontal at
    // 200 by 40 and turns to 40 by 200.
    const std::pair<int, int> typeToSize[] = {{Ship::TYPE1, 5}, {Ship::TYPE2, 4}, {Ship::TYPE3, 3}, {Ship::TYPE4, 2}, {7, 0}};
    for (const auto& [type, size] : typeToSize) {
        Ship ship(1, type, {}, {}, board);
        EXPECT_EQ(ship.size, size) << "type " << type;
        EXPECT_EQ(ship.width, size * 40);
        EXPECT_EQ(ship.height, 40);
        ship.ChangeOrientation();
        EXPECT_EQ(ship.width, 40);
        EXPECT_EQ(ship.height, size * 40);
    }
}

TEST_F(ShipTest, IsOnPositionCoversExactlyTheShipsCells) {
    const Ship ship = Make(Ship::TYPE3, Ship::ORIENTATION_VERTICAL, 7, 0);
    EXPECT_TRUE(ship.IsOnPosition(7, 0));
    EXPECT_TRUE(ship.IsOnPosition(9, 0));
    EXPECT_FALSE(ship.IsOnPosition(7, 1));
    EXPECT_FALSE(ship.IsOnPosition(6, 0));

    // A ship without a grid position must not pass for one at (0, 0).
    Ship unplaced(2, Ship::TYPE1, {}, {}, board);
    EXPECT_FALSE(unplaced.IsOnPosition(0, 0));
    EXPECT_FALSE(unplaced.CheckForHit(0, 0));
}

TEST_F(ShipTest, PositionsWithSurroundingsStayInsideTheGrid) {
    const Ship corner = Make(Ship::TYPE4, Ship::ORIENTATION_HORIZONTAL, 0, 0);
    EXPECT_EQ(AsRowCols(corner.GetPositions(true)), (std::set<RowCol>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {0, 2}}));
    EXPECT_EQ(corner.GetPositions(true).size(), 6u);  // each ring cell once

    const Ship edge = Make(Ship::TYPE1, Ship::ORIENTATION_VERTICAL, 5, 9);
    // Five squares down column 9 to the last row: the ring loses the column to the right and the
    // row below, leaving two squares in row 4 and two in each of rows 5 to 9, twelve in all.
    std::set<RowCol> expected = {{4, 9}, {4, 8}};
    for (int r = 5; r <= 9; ++r) expected.insert({{r, 9}, {r, 8}});
    EXPECT_EQ(AsRowCols(edge.GetPositions(true)), expected);

    const Ship middle = Make(Ship::TYPE3, Ship::ORIENTATION_HORIZONTAL, 4, 4);
    EXPECT_EQ(middle.GetPositions(true).size(), 15u);  // 3 cells + a full ring of 12
    EXPECT_EQ(AsRowCols(middle.GetPositions(false)), (std::set<RowCol>{{4, 4}, {4, 5}, {4, 6}}));
}

TEST_F(ShipTest, HitsDestroyOnTheLastSquareAndADestroyedShipTakesNoMore) {
    Ship ship = Make(Ship::TYPE1, Ship::ORIENTATION_HORIZONTAL, 2, 3);
    for (int c = 3; c < 7; ++c) EXPECT_TRUE(ship.CheckForHit(2, c));
    EXPECT_FALSE(ship.Destroyed());
    EXPECT_FALSE(ship.CheckForHit(3, 3));
    EXPECT_TRUE(ship.CheckForHit(2, 7));
    EXPECT_TRUE(ship.Destroyed());
    EXPECT_EQ(ship.hits, 5);
    EXPECT_FALSE(ship.CheckForHit(2, 3));
    EXPECT_EQ(ship.hits, 5);

    const Ship repaired = ship.Repaired();
    EXPECT_FALSE(repaired.Destroyed());
    EXPECT_EQ(repaired.hits, 0);
    EXPECT_TRUE(repaired.IsOnPosition(2, 7));
}

TEST_F(ShipTest, ResetPositionUndoesADrag) {
    Ship ship = Make(Ship::TYPE2, Ship::ORIENTATION_HORIZONTAL, 1, 1);
    // Row 1, column 1 lies at (40, 40), where the reset returns the ship together with its old
    // orientation.
    ship.SetScreenPosition(500, 500);
    ship.ChangeOrientation();
    ship.ResetPosition();
    EXPECT_EQ(ship.orientation, Ship::ORIENTATION_HORIZONTAL);
    EXPECT_EQ(std::make_pair(ship.x, ship.y), std::make_pair(40, 40));

    // Never placed on the grid, so resetting falls back to the initial screen position and not to
    // a square.
    Ship docked(3, Ship::TYPE2, {}, {}, board);
    docked.SetInitPosition(11, 22, 0, 0);
    docked.ChangeOrientation();
    docked.SetScreenPosition(300, 300);
    docked.ResetPosition();
    EXPECT_EQ(std::make_pair(docked.x, docked.y), std::make_pair(11, 22));
    EXPECT_TRUE(docked.Horizontal());
}

TEST_F(ShipTest, TexturesFollowOrientationAndTheme) {
    const Texture v0{"v0"}, v1{"v1"}, h0{"h0"}, h1{"h1"};
    Ship ship(1, Ship::TYPE1, {&v0, &v1}, {&h0, &h1}, board);
    EXPECT_EQ(ship.GetTexture(), &h0);
    EXPECT_EQ(ship.GetTexture(Ship::ORIENTATION_VERTICAL), &v0);
    board.themeIndex = 1;
    EXPECT_EQ(ship.GetTexture(), &h1);
}

TEST(CountdownTest, FinishesExactlyOnceWhenTimeRunsOut) {
    // Two steps of 0.35f add up to exactly 0.7f, as doubling a float loses nothing, so no
    // remainder keeps the countdown running.
    Countdown countdown(false, 0.7f);
    countdown.Start();
    countdown.Update(0.35f);
    EXPECT_FALSE(countdown.Finished());
    countdown.Update(0.35f);
    EXPECT_TRUE(countdown.Finished());
    EXPECT_FALSE(countdown.Active());

    // A step longer than the time left is cut to it: 2.0 against 0.5 leaves 0 and not -1.5.
    Countdown overshoot(false, 0.5f);
    overshoot.Start();
    overshoot.Update(2.0f);
    EXPECT_EQ(overshoot.TimeLeft(), 0.0f);
    EXPECT_EQ(overshoot.Elapsed(), 0.5f);
    overshoot.Stop();
    EXPECT_TRUE(overshoot.Finished());
    overshoot.Update(1.0f);  // inactive: nothing changes
    EXPECT_TRUE(overshoot.Finished());
    overshoot.Start();
    EXPECT_FALSE(overshoot.Finished());
    EXPECT_EQ(overshoot.TimeLeft(), 0.5f);
    EXPECT_EQ(overshoot.Elapsed(), 0.0f);
}

TEST(CountdownTest, PauseKeepsTimeAndResetClears) {
    // Quarters and halves are exact in binary, so the times can be compared with plain equality.
    Countdown countdown(false, 1.0f);
    countdown.Start();
    countdown.Update(0.25f);
    EXPECT_EQ(countdown.ToString(), "[Countdown: active=True, initTime=1, timeLeft=0.75]");
    countdown.Pause();
    countdown.Update(0.5f);
    EXPECT_EQ(countdown.TimeLeft(), 0.75f);
    countdown.Resume();
    countdown.Update(0.5f);
    EXPECT_EQ(countdown.TimeLeft(), 0.25f);
    countdown.Reset();
    EXPECT_FALSE(countdown.Active());
    EXPECT_EQ(countdown.TimeLeft(), 1.0f);
}

TEST(TimeUtilTest, MinutesAndSecondsRoundDown) {
    // There is no hours part: 3725 seconds are 62 minutes and 5 seconds.
    const std::pair<float, const char*> cases[] = {{0.0f, "0:00"}, {9.2f, "0:09"}, {59.5f, "0:59"},
                                                   {600.0f, "10:00"}, {3725.0f, "62:05"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeUtil::ProcessTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace gsd
