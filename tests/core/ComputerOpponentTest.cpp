/*
 * Checks how the computer chooses its targets, first on a bare grid with hand-set memory and then
 * in whole matches. The fixture tests fill the grid together with the lists of hits, skipped
 * squares and possible targets, since ChooseTarget works from both, and repeat the draw where
 * chance is involved. The match tests let the controller fire instead and check that the board and
 * the computer's memory stay in step.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/core/MatchFixture.h"

namespace gsd {
namespace {

constexpr int E = GameController::SQUARE_EMPTY;
constexpr int H = GameController::SQUARE_HIT;
constexpr int M = GameController::SQUARE_MISS;

// Targets are column first while the grid is indexed row first, so XY(4, 5) is the square grid(5,
// 4).
Vector2 XY(float x, float y) { return {x, y}; }

class ComputerOpponentTest : public ::testing::Test {
protected:
    SquareGrid grid{10};
    ComputerOpponent ai{10};
    Random random{5};
};

TEST_F(ComputerOpponentTest, AfterOneHitInACornerItTriesBothNeighboursEvenly) {
    grid(0, 0) = H;
    ai.aiHits = {XY(0, 0)};
    std::map<std::pair<float, float>, int> chosen;
    for (int i = 0; i < 2000; ++i) {
        // Empties the skipped squares so that each draw starts from the same state and earlier
        // choices can't tilt the counts.
        ai.aiSkipHits.clear();
        const Vector2 target = ai.ChooseTarget(grid, random);
        ++chosen[{target.x, target.y}];
    }
    ASSERT_EQ(chosen.size(), 2u);
    // An even choice has a standard deviation of about 22 over 2000 draws, so 120 leaves wide room
    // while still exposing a bias.
    EXPECT_NEAR((chosen[{1.0f, 0.0f}]), 1000, 120);
    EXPECT_NEAR((chosen[{0.0f, 1.0f}]), 1000, 120);
}

TEST_F(ComputerOpponentTest, TwoHitsOnALineFollowTheLineAndAMissClosesOneEnd) {
    grid(5, 4) = H;
    grid(5, 5) = H;
    grid(5, 3) = M;
    ai.aiHits = {XY(4, 5), XY(5, 5)};
    // The hits cover columns 4 and 5 of row 5 and column 3 is a miss, which leaves column 6 as the
    // only open end.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ai.ChooseTarget(grid, random), XY(6, 5));
}

TEST_F(ComputerOpponentTest, HitsOnDifferentRowsFollowTheColumnOfTheFirst) {
    grid(3, 2) = H;
    grid(4, 4) = H;
    ai.aiHits = {XY(2, 3), XY(4, 4)};
    for (int i = 0; i < 50; ++i) {
        const Vector2 target = ai.ChooseTarget(grid, random);
        // The hits share no row, so the first one's column 2 is followed, to the rows above and
        // below its row 3.
        EXPECT_TRUE(target == XY(2, 2) || target == XY(2, 4)) << target.x << "," << target.y;
    }
}

TEST_F(ComputerOpponentTest, HuntingSkipsSquaresFiredAtWhileTargeting) {
    ai.aiPossibleTargets = {XY(1, 1), XY(2, 2)};
    ai.aiSkipHits = {XY(1, 1)};
    EXPECT_EQ(ai.ChooseTarget(grid, random), XY(2, 2));
    // Which target is drawn first is left open: drawing (1, 1) first discards it and empties the
    // list, while drawing (2, 2) first leaves it behind.
    EXPECT_TRUE(ai.aiPossibleTargets.empty() || ai.aiPossibleTargets == std::vector<Vector2>{XY(1, 1)});
}

TEST_F(ComputerOpponentTest, BoxedInHitsFallBackOnlyToSquaresNotFiredAt) {
    // The hit's neighbours were fired at while targeting; they are still hunting targets.
    grid(0, 0) = H;
    grid(0, 1) = M;
    grid(1, 0) = M;
    ai.aiHits = {XY(0, 0)};
    ai.aiSkipHits = {XY(1, 0), XY(0, 1)};
    for (int i = 0; i < 300; ++i) {
        const Vector2 target = ai.ChooseTarget(grid, random);
        ASSERT_EQ(grid(static_cast<int>(target.y), static_cast<int>(target.x)), E);
        // Cuts the list back to the two preset squares, dropping what the draw may have added.
        ai.aiSkipHits.resize(2);
    }
}

class ComputerMatchTest : public test::MatchFixture {};

TEST_F(ComputerMatchTest, NeverFiresTwiceAtASquareAndSinksEveryFleetWithinAHundredShots) {
    for (int fleet = 0; fleet < 300; ++fleet) {
        gc->Clear();
        gc->DeployRandomShipsPosition();
        gc->gameState = GameController::GameState::Running;
        gc->currentPlayer = 2;
        int shots = 0;
        // Losing alone doesn't end the loop; the countdown after the final shot has to be running
        // too.
        while (gc->GameResult() != GameController::GameResultType::Lose || !gc->gameFinishedCountdown.Active()) {
            int emptyBefore = 0;
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c) emptyBefore += gc->mySquareState(r, c) == E;
            gc->AI();
            int emptyAfter = 0;
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c) emptyAfter += gc->mySquareState(r, c) == E;
            // A shot at a square already fired at would leave the number of empty squares
            // unchanged, so a drop of exactly one proves a fresh square each time.
            ASSERT_EQ(emptyAfter, emptyBefore - 1) << "fleet " << fleet << ", shot " << shots + 1;
            ASSERT_LE(++shots, 100);
        }
        for (const Ship& ship : gc->ships) EXPECT_EQ(ship.hits, ship.size);
        // The fleet covers 19 squares, and each of them counts as one hit.
        EXPECT_EQ(gc->OpponentShotHitCount(), 19);
        EXPECT_TRUE(gc->ai.aiHits.empty());
    }
}

TEST_F(ComputerMatchTest, SinkingAShipKeepsHitsOnAnotherShip) {
    PlaceFleetsInRows();
    gc->gameState = GameController::GameState::Running;
    gc->currentPlayer = 2;
    gc->AIFireOnPosition(5, 0);  // the last two-square ship, rows 5
    gc->AIFireOnPosition(4, 0);  // the other two-square ship
    gc->AIFireOnPosition(5, 1);  // sinks the first
    // Only the sunk ship's hits are forgotten. The one at row 4, column 0 stays, so the computer
    // can go on with that ship.
    EXPECT_EQ(gc->ai.aiHits, std::vector<Vector2>{XY(0, 4)});
    EXPECT_EQ(gc->mySquareState(5, 0), GameController::SQUARE_DESTROYED);
    EXPECT_EQ(gc->mySquareState(4, 0), H);
}

}  // namespace
}  // namespace gsd
