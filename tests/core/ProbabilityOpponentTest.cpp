/*
 * Checks the computer opponent that picks its shots from where ships can still lie, first on
 * boards drawn by hand and then in matches played through GameController. The first tests call
 * ChooseTarget and Learn directly on a SquareGrid. The match tests fire with AI(), find the shot
 * by comparing the grid before and after, and judge it with Fits and InLineWithAHit, which work
 * out the rules apart from the opponent's own code. The last tests check that a seed fixes the
 * shots and that the stored level decides which opponent opens.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/Prefs.h"
#include "tests/core/MatchFixture.h"

namespace gsd {
namespace {

constexpr int E = GameController::SQUARE_EMPTY;
constexpr int H = GameController::SQUARE_HIT;
constexpr int M = GameController::SQUARE_MISS;
using Level = GameController::ComputerLevel;

// Targets come as a Vector2 with x as the column and y as the row, the reverse of the (row, col)
// pairs used here.
int Row(Vector2 cell) { return static_cast<int>(cell.y); }
int Col(Vector2 cell) { return static_cast<int>(cell.x); }

// Rows of '.' (not fired at), 'x' (miss) and 'o' (unresolved hit).
SquareGrid Board(const std::array<std::string, 10>& rows) {
    SquareGrid grid(10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const char square = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            grid(r, c) = square == 'x' ? M : square == 'o' ? H : E;
        }
    return grid;
}

// Whether a ship of this size can lie over (row, col) on squares not known empty of ships.
bool Fits(const SquareGrid& grid, int size, int row, int col) {
    // The ship lies across or down, and head says which of its squares is on (row, col). For size
    // 3 and head 2 across column 5 it covers columns 3, 4 and 5.
    for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}})
        for (int head = 0; head < size; ++head) {
            bool fits = true;
            for (int i = 0; i < size && fits; ++i) {
                const int r = row + (i - head) * dr;
                const int c = col + (i - head) * dc;
                // Contains has to come first, since the grid must not be read outside its edges.
                // Misses and destroyed squares both block a ship.
                fits = grid.Contains(r, c) && (grid(r, c) == E || grid(r, c) == H);
            }
            if (fits) return true;
        }
    return false;
}

bool AnyHit(const SquareGrid& grid) {
    for (int r = 0; r < grid.Size(); ++r)
        for (int c = 0; c < grid.Size(); ++c)
            if (grid(r, c) == H) return true;
    return false;
}

// A hit square in line with (row, col) with nothing but hits and unfired squares between them.
bool InLineWithAHit(const SquareGrid& grid, int row, int col) {
    // Walks outwards from the neighbouring square, stopping at the edge or at the first square
    // that is neither empty nor hit. With a lone hit at (5, 5) and a miss at (5, 4), (5, 7) is in
    // line but (5, 3) is not.
    for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}})
        for (int r = row + dr, c = col + dc; grid.Contains(r, c) && (grid(r, c) == E || grid(r, c) == H);
             r += dr, c += dc)
            if (grid(r, c) == H) return true;
    return false;
}

// The allowed sets bound the choice and need not be used up. On the first board the runs of four
// in row 1 and column 8 are one too short for the five. On the last, misses above and to the left
// of the hit at (5, 5) leave the three only the lines to (5, 7) and to (7, 5).
TEST(ProbabilityOpponentTest, FiresOnlyWhereAShipStillAfloatFits) {
    const struct Case {
        const char* name;
        std::vector<int> fleet;
        std::array<std::string, 10> board;
        std::set<std::pair<int, int>> allowed;  // (row, col)
    } cases[] = {
        {"only one run is long enough for the five",
         {5},
         {"xxxxxxxxxx", "xxx....xxx", "xxxxxxxxxx", "xxxxxxxx.x", "xxxxxxxx.x", "xxxxxxxx.x", "xxxxxxxx.x",
          "xx.x.x.xxx", "xxxxxxxxxx", ".....xxxxx"},
         {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}}},
        {"a single square holds no ship",
         {3, 2},
         {"..xxxxxxxx", "xxxxxxxxxx", "xxxx.xxxxx", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxx.x", "xxxxxxxxxx",
          "xx.x.x.xxx", "xxxxxxxxxx", "xxxxxxxxxx"},
         {{0, 0}, {0, 1}}},
        {"a hit ship is sought only along the open lines through the hit",
         {3},
         {"..........", "..........", "..........", "..........", ".....x....", "....xo....", "..........",
          "..........", "..........", ".........."},
         {{5, 6}, {5, 7}, {6, 5}, {7, 5}}},
    };
    for (const Case& c : cases) {
        ProbabilityOpponent hard(c.fleet);
        const SquareGrid grid = Board(c.board);
        Random random(3);
        for (int i = 0; i < 40; ++i) {
            const Vector2 target = hard.ChooseTarget(grid, random);
            EXPECT_TRUE(c.allowed.contains({Row(target), Col(target)}))
                << c.name << ": (" << Row(target) << ", " << Col(target) << ")";
        }
    }
}

TEST(ProbabilityOpponentTest, ASunkShipLeavesTheFleetAfloatAndItsSquaresAreNotSearched) {
    ProbabilityOpponent hard(std::vector<int>{3, 2});
    SquareGrid grid(10);
    grid(0, 0) = grid(0, 1) = GameController::SQUARE_DESTROYED;  // the two sank at the shot at (0, 1)
    // Learn is told only the grid and the square of the last shot, so the size of the sunk ship
    // has to come from the destroyed squares.
    hard.Learn(grid, 0, 1);
    EXPECT_EQ(hard.Afloat(2), 0);
    EXPECT_EQ(hard.Afloat(3), 1);
    hard.Learn(grid, 0, 1);  // told twice of one sinking
    EXPECT_EQ(hard.Afloat(3), 1);

    // A gap of two is left only for the two, which is gone.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (grid(r, c) == E) grid(r, c) = M;
    // The three fits only in row 8. A shot in row 5 would mean that the sunk two is still being
    // looked for.
    grid(5, 5) = grid(5, 6) = E;
    grid(8, 2) = grid(8, 3) = grid(8, 4) = E;
    Random random(9);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Row(hard.ChooseTarget(grid, random)), 8);
}

class HardMatchTest : public test::MatchFixture {
protected:
    // The computer's shot, as (row, col) read back from the grid.
    std::pair<int, int> Shoot() {
        // A copy, since AI() changes the grid itself. Only squares that were empty before count,
        // so hits that turn into destroyed squares when a ship sinks are not taken for the shot.
        const SquareGrid before = gc->mySquareState;
        gc->AI();
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                if (before(r, c) == E && gc->mySquareState(r, c) != E) return {r, c};
        ADD_FAILURE() << "no square was fired at";
        return {-1, -1};
    }

    // Sets the level by hand, because StartGame(), which takes it from the stored preference, is
    // not called here. Player 2 is the computer.
    void NewRandomFleet() {
        gc->Clear();
        gc->DeployRandomShipsPosition();
        gc->computerLevel = Level::Hard;
        gc->gameState = GameController::GameState::Running;
        gc->currentPlayer = 2;
    }

    bool FleetSunk() const {
        for (const Ship& ship : gc->ships)
            if (!ship.Destroyed()) return false;
        return true;
    }
};

// Checked before every shot against the fleet as it really stands.
TEST_F(HardMatchTest, EveryShotIsNewFitsAnAfloatShipAndStaysOnHitShips) {
    for (int fleet = 0; fleet < 200; ++fleet) {
        NewRandomFleet();
        int shots = 0;
        while (!FleetSunk()) {
            const SquareGrid grid = gc->mySquareState;
            std::set<int> afloat;
            for (const Ship& ship : gc->ships)
                if (!ship.Destroyed()) afloat.insert(ship.size);
            const auto [row, col] = Shoot();
            ASSERT_EQ(grid(row, col), E) << "fleet " << fleet << ", shot " << shots + 1;
            bool fits = false;
            for (const int size : afloat) fits = fits || Fits(grid, size, row, col);
            ASSERT_TRUE(fits) << "fleet " << fleet << ": no afloat ship fits at (" << row << ", " << col << ")";
            // A hit stays SQUARE_HIT until its ship sinks, so while one is left the hunt must go
            // on in line with it.
            if (AnyHit(grid)) {
                ASSERT_TRUE(InLineWithAHit(grid, row, col))
                    << "fleet " << fleet << ": (" << row << ", " << col << ") left the hit ships";
            }
            ASSERT_LE(++shots, 100);
        }
    }
}

TEST_F(HardMatchTest, AfterAHitItFinishesThatShipAlongItsLine) {
    // The five across row 3 from column 2; the rest of the fleet well away from it.
    const struct Placement {
        int row, col, orientation;
    } fleet[] = {{3, 2, Ship::ORIENTATION_HORIZONTAL}, {9, 0, Ship::ORIENTATION_HORIZONTAL},
                 {9, 6, Ship::ORIENTATION_HORIZONTAL}, {0, 9, Ship::ORIENTATION_VERTICAL},
                 {0, 0, Ship::ORIENTATION_HORIZONTAL}, {6, 9, Ship::ORIENTATION_VERTICAL}};
    // Tries each square of the five as the first hit, both ends included. From column 4 the worst
    // case is misses at (2, 4), (4, 4) and one of (3, 1) and (3, 7), plus hits on the other four
    // squares: seven shots.
    for (int firstHit = 2; firstHit <= 6; ++firstHit) {
        gc->Clear();
        gc->computerLevel = Level::Hard;
        gc->gameState = GameController::GameState::Running;
        for (std::size_t i = 0; i < gc->ships.size(); ++i) {
            gc->ships[i].SetOrientation(fleet[i].orientation);
            gc->ships[i].SetGridPosition(fleet[i].row, fleet[i].col, gc->myGridOffsetX, gc->myGridOffsetY);
        }
        gc->AIFireOnPosition(3, firstHit);
        int shots = 0;
        while (!gc->ships[0].Destroyed()) {
            const auto [row, col] = Shoot();
            EXPECT_TRUE(row == 3 || col == firstHit) << "hit at column " << firstHit << ", shot at (" << row << ", "
                                                     << col << ")";
            ASSERT_LE(++shots, 7) << "hit at column " << firstHit;  // four hits, two sides and one end missed
        }
    }
}

// Each call builds a scene of its own, so only the seed is carried in. The grid is scanned after
// each AI() call, so the vectors compare the order of the shots as well as the squares.
TEST(HardLevelTest, TheSameSeedGivesTheSameShots) {
    const auto shotsAtARandomFleet = [](std::uint64_t seed) {
        Scene::Options options;
        options.seed = seed;
        Scene scene(std::move(options));
        Scene::Activation active(scene);
        scene.Log().SetEcho(false);
        auto& gc = scene.AddComponent<GameController>();
        scene.Step(0.0f);
        gc.DeployRandomShipsPosition();
        gc.computerLevel = Level::Hard;
        gc.gameState = GameController::GameState::Running;
        gc.currentPlayer = 2;
        std::vector<std::pair<int, int>> shots;
        while (gc.OpponentShotHitCount() < 19 && shots.size() < 100) {
            const SquareGrid before = gc.mySquareState;
            gc.AI();
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c)
                    if (before(r, c) == E && gc.mySquareState(r, c) != E) shots.emplace_back(r, c);
        }
        return shots;
    };
    const auto shots = shotsAtARandomFleet(7);
    EXPECT_EQ(shotsAtARandomFleet(7), shots);
    EXPECT_NE(shotsAtARandomFleet(8), shots);
}

class ComputerLevelTest : public test::MatchFixture {
protected:
    // A single-player match the computer opens; returns its first shot as (row, col).
    std::pair<int, int> StartWithTheComputerFirst() {
        gc->Clear();
        gc->gameState = GameController::GameState::Setup;
        PlaceFleetsInRows();
        gc->currentPlayer = 2;
        // With player 2 to move, StartGame() fires the computer's first shot before it returns, so
        // the scan finds it without a call to AI().
        gc->StartGame();
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                if (gc->mySquareState(r, c) != E) return {r, c};
        return {-1, -1};
    }
};

TEST_F(ComputerLevelTest, TheStoredLevelPicksTheOpponentAtMatchStart) {
    const std::set<std::pair<int, int>> centre = {{4, 4}, {4, 5}, {5, 4}, {5, 5}};
    // The order matters: a saved preference outlives the match, so the case with nothing stored
    // has to come first. Values other than 1 fall back to the standard level, and the closing 1
    // shows that the hard level can be chosen again after that.
    const struct Case {
        std::optional<int> stored;
        Level level;
    } cases[] = {{std::nullopt, Level::Standard}, {1, Level::Hard}, {0, Level::Standard},
                 {2, Level::Standard},            {-1, Level::Standard}, {1, Level::Hard}};
    for (const Case& c : cases) {
        if (c.stored) Prefs::Save(GameController::PREF_COMPUTER_LEVEL, *c.stored);
        const std::string name = c.stored ? std::to_string(*c.stored) : "nothing";
        const auto shot = StartWithTheComputerFirst();
        EXPECT_EQ(gc->computerLevel, c.level) << "stored " << name;
        // The standard level draws its first shot from its list of targets; the hard one opens in the
        // middle, where most placements cross.
        EXPECT_EQ(gc->ai.aiPossibleTargets.size(), c.level == Level::Standard ? 99u : 100u) << "stored " << name;
        if (c.level == Level::Hard) {
            EXPECT_TRUE(centre.contains(shot)) << shot.first << ", " << shot.second;
        }
    }
}

}  // namespace
}  // namespace gsd
