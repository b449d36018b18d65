/*
 * Checks how ships are previewed, dropped, turned and dealt at random, and where the grids sit on
 * the screen. A test turns a square into a pointer position, hands it to the placement call as a
 * preview or a drop, and reads the highlighted squares or the ship's position. The grid is reset
 * before such a call so that earlier highlights are not counted. Tests of random fleets seed the
 * scene's generator when they need a run to repeat.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/core/MatchFixture.h"

namespace gsd {
namespace {

using test::MatchFixture;

// 1080 × 1920 portrait: squares of 78 px, own grid at (150, 656).
class PlacementTest : public MatchFixture {
protected:
    // The pointer helpers use these numbers as literals, so a changed layout stops a test here.
    // Ten squares of 78 px make 780, and (1080 − 780) / 2 = 150.
    void SetUp() override {
        ASSERT_EQ(gc->SquareSize(), 78);
        ASSERT_EQ(gc->myGridOffsetX, 150);
        ASSERT_EQ(gc->myGridOffsetY, 656);
    }
    // A pointer at GUI pixel (x, y), given in input coordinates (y up) as the set-up screens pass it.
    Vector2 Pointer(int x, int yGui) const { return {static_cast<float>(x), static_cast<float>(1920 - yGui)}; }
    // Five pixels inside the square's top left corner: (3, 8) gives GUI pixel (779, 895), passed
    // on as input y 1025.
    Vector2 OverSquare(int row, int col) const { return Pointer(150 + col * 78 + 5, 656 + row * 78 + 5); }

    void Drop(Ship& ship, Vector2 at) {
        gc->ResetGrid();
        gc->ShipPlacementVector(ship, at, true);
    }
    int HighlightedSquares() const {
        int count = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) count += gc->mySquareState(r, c) == GameController::SQUARE_HIGHLIGHT;
        return count;
    }
};

TEST_F(PlacementTest, DockPositionsInPortrait) {
    // b = Dim(250) = 216 on a large portrait screen; c = b + 2·78 − 26.
    const std::pair<int, int> expected[] = {{150, 216}, {189, 346}, {657, 216}, {657, 216}, {696, 346}, {696, 346}};
    // From the grid's left edge at 150, x 189 is half a square in, 657 six and a half and 696
    // seven.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::make_pair(gc->ships[i].initX, gc->ships[i].initY), expected[i]) << "ship " << i + 1;
}

TEST_F(PlacementTest, ADropNearTheRightEdgeIsShiftedBackInside) {
    Ship& four = gc->ships[1];
    gc->ResetGrid();
    gc->ShipPlacementVector(four, OverSquare(3, 8), false);
    // Four squares from column 8 would end at column 11, so the ship moves back two and covers 6
    // to 9. The preview must show the squares that the drop then takes.
    for (int c = 6; c < 10; ++c) EXPECT_EQ(gc->mySquareState(3, c), GameController::SQUARE_HIGHLIGHT) << c;
    EXPECT_EQ(HighlightedSquares(), 4);
    Drop(four, OverSquare(3, 8));
    EXPECT_TRUE(four.Placed());
    EXPECT_EQ(std::make_pair(four.row, four.col), std::make_pair(3, 6));
    EXPECT_EQ(std::make_pair(four.x, four.y), std::make_pair(150 + 6 * 78, 656 + 3 * 78));
}

TEST_F(PlacementTest, OverlapSendsTheShipBackAndShowsNoPreviewButTouchingIsFine) {
    Ship& five = gc->ships[0];
    Ship& four = gc->ships[1];
    Drop(five, OverSquare(3, 0));
    ASSERT_TRUE(five.Placed());

    // The five-square ship holds columns 0 to 4 of row 3, so a four-square ship from column 2
    // would share three squares with it.
    gc->ResetGrid();
    gc->ShipPlacementVector(four, OverSquare(3, 2), false);
    EXPECT_EQ(HighlightedSquares(), 0);
    Drop(four, OverSquare(3, 2));
    EXPECT_FALSE(four.Placed());
    EXPECT_EQ(std::make_pair(four.x, four.y), std::make_pair(four.initX, four.initY));

    Drop(four, OverSquare(4, 5));  // touches the five-square ship at a corner
    EXPECT_TRUE(four.Placed());
    Drop(four, OverSquare(3, 2));  // a failed move returns it to its last placement
    EXPECT_EQ(std::make_pair(four.row, four.col), std::make_pair(4, 5));
    EXPECT_EQ(std::make_pair(four.x, four.y), std::make_pair(four.placedX, four.placedY));
}

TEST_F(PlacementTest, TheGridsLeftEdgeIsInclusive) {
    Ship& four = gc->ships[1];
    const int width = four.width;
    // The pointer gives the ship's left side, so its right side is at 149 here and at 150 in the
    // next drop, which is then shifted in to column 0.
    Drop(four, Pointer(150 - width - 1, 656 + 5));
    EXPECT_FALSE(four.Placed()) << "one pixel left of the grid";
    Drop(four, Pointer(150 - width, 656 + 5));
    EXPECT_TRUE(four.Placed()) << "right edge on the grid's left edge";
    EXPECT_EQ(four.col, 0);
}

TEST_F(PlacementTest, AFractionalPointerFallsInTheRowItIsIn) {
    // Row 1 begins at GUI y 734, input y 1186; a finger half a pixel higher is still in row 0.
    const struct Case {
        float inputY;
        int row;
    } cases[] = {{1186.0f, 1}, {1186.5f, 0}, {1186.99f, 0}, {1185.5f, 1}};
    // 1920 − 1186.5 = 733.5, and (733.5 − 656) / 78 is just under 1, so row 0. Cutting the input
    // to 1186 first would give row 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputY);
        Ship& four = gc->ships[1];
        // Otherwise the placement from the previous case could hide a drop that fails.
        four.SetPlaced(false);
        Drop(four, {150.0f + 5.0f, c.inputY});
        ASSERT_TRUE(four.Placed());
        EXPECT_EQ(four.row, c.row);
    }
}

TEST_F(PlacementTest, TapToTurnIsRefusedWhenEitherOrientationWouldStickOutOrCollide) {
    Ship& five = gc->ships[0];
    Drop(five, OverSquare(6, 2));
    ASSERT_TRUE(five.Placed());
    gc->ChangeShipOrientationIfPossible(five);
    EXPECT_TRUE(five.Horizontal()) << "row 6 + 4 would leave the grid when vertical";

    Drop(five, OverSquare(0, 0));
    Ship& three = gc->ships[2];
    Drop(three, OverSquare(2, 0));
    // Turning keeps the head square, so the ship would cover rows 0 to 4 of column 0, where row 2
    // is taken.
    gc->ChangeShipOrientationIfPossible(five);
    EXPECT_TRUE(five.Horizontal()) << "turning would cover the three-square ship";

    Drop(three, OverSquare(2, 5));
    gc->ChangeShipOrientationIfPossible(five);
    EXPECT_FALSE(five.Horizontal());
    EXPECT_EQ(five.placedOrientation, Ship::ORIENTATION_HORIZONTAL) << "a turn is not a confirmed placement";
}

// Squares at most one apart in both directions count, corners included. Equal squares would count
// too, so the caller rules out overlap first.
bool Touch(const Ship& a, const Ship& b) {
    for (const Vector2& p : a.GetPositions(false))
        for (const Vector2& q : b.GetPositions(false))
            if (std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1) return true;
    return false;
}

TEST_F(PlacementTest, RandomFleetsNeverOverlapStayInsideAndSometimesTouch) {
    // Gathered over all seeds, since a single deal need not bring two ships together.
    bool someTouch = false;
    for (int seed = 0; seed < 200; ++seed) {
        scene.Rng().Seed(static_cast<std::uint64_t>(seed));
        gc->DeployRandomShipsPosition();
        gc->CreateOpponentShips();
        for (const auto* fleet : {&gc->ships, &gc->opponentShips}) {
            std::set<std::pair<int, int>> taken;
            for (const Ship& ship : *fleet) {
                ASSERT_TRUE(ship.Placed());
                for (const Vector2& cell : ship.GetPositions(false)) {
                    ASSERT_TRUE(gc->mySquareState.Contains(static_cast<int>(cell.y), static_cast<int>(cell.x)));
                    ASSERT_TRUE(taken.insert({static_cast<int>(cell.y), static_cast<int>(cell.x)}).second)
                        << "seed " << seed << ": two ships share a square";
                }
            }
            for (std::size_t i = 0; i < fleet->size(); ++i)
                for (std::size_t j = i + 1; j < fleet->size(); ++j) someTouch |= Touch((*fleet)[i], (*fleet)[j]);
        }
        EXPECT_EQ(gc->opponentShips[0].x, gc->opponentGridOffsetX + gc->opponentShips[0].col * 78);
    }
    EXPECT_TRUE(someTouch);
}

TEST_F(PlacementTest, RandomDeploymentRepeatsForTheSameSeed) {
    const auto cellsFor = [this](std::uint64_t seed) {
        scene.Rng().Seed(seed);
        gc->DeployRandomShipsPosition();
        std::vector<std::tuple<int, int, int>> cells;
        for (const Ship& ship : gc->ships) cells.emplace_back(ship.row, ship.col, ship.orientation);
        return cells;
    };
    EXPECT_EQ(cellsFor(99), cellsFor(99));
    EXPECT_NE(cellsFor(99), cellsFor(100));
}

class LandscapePlacementTest : public MatchFixture {
protected:
    LandscapePlacementTest() : MatchFixture(1280, 720) {}
};

TEST_F(LandscapePlacementTest, GridIsCentredForSetupAndMovesLeftWhenTheMatchStarts) {
    EXPECT_EQ(gc->SquareSize(), 52);
    // Ten squares of 52 px are 520 wide, so the centred grid starts at 380. The opponent's 746 is
    // 1280 − 520 − 14, the same margin that the own grid moves to later.
    EXPECT_EQ(gc->myGridOffsetX, (1280 - 520) / 2);
    EXPECT_EQ(gc->myGridOffsetY, 139);
    EXPECT_EQ(gc->opponentGridOffsetX, 746);
    // Deployed while the grid is still centred, so StartGame has to move the ships' pixels too: a
    // ship in column 3 goes from 536 to 170.
    gc->DeployRandomShipsPosition();
    gc->StartGame();
    EXPECT_EQ(gc->myGridOffsetX, 14);
    EXPECT_EQ(gc->ships[0].x, 14 + gc->ships[0].col * 52) << "ships follow their grid";
}

}  // namespace
}  // namespace gsd
