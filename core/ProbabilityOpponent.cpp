#include "core/ProbabilityOpponent.h"

#include <algorithm>
#include <bit>

#include "core/GameController.h"

namespace gsd {

namespace {

// How much more a placement weighs for each unresolved hit it covers: one ship through two hits in
// a line is far likelier than two ships each through one of them.
constexpr std::uint64_t kHitWeight = 64;

// Fleets are deployed so that a ship touching one already placed is kept only half the time, so a
// placement weighs half as much for each sunk ship it touches. Weights start this many halvings up.
constexpr int kMaxTouchHalvings = 8;

// While hunting, squares of the favoured lattice score this many tenths of their likelihood.
constexpr std::uint64_t kLatticeTenths = 11;

int Index(int row, int col) { return row * ProbabilityOpponent::kMaxGridSize + col; }

bool AnyHit(const SquareGrid& grid) {
    for (int row = 0; row < grid.Size(); ++row)
        for (int col = 0; col < grid.Size(); ++col)
            if (grid(row, col) == GameController::SQUARE_HIT) return true;
    return false;
}

}  // namespace

ProbabilityOpponent::ProbabilityOpponent(std::span<const int> fleetSizes) {
    for (const int size : fleetSizes)
        if (size >= 1 && size <= kMaxGridSize) ++mFleetBySize[static_cast<std::size_t>(size)];
    Reset(kMaxGridSize);
}

void ProbabilityOpponent::Reset(int /*gridSize*/) {
    mAfloatBySize = mFleetBySize;
    mSunk.fill(0);
    mSunkCount = 0;
}

int ProbabilityOpponent::Afloat(int size) const {
    return size >= 1 && size <= kMaxGridSize ? mAfloatBySize[static_cast<std::size_t>(size)] : 0;
}

Vector2 ProbabilityOpponent::ChooseTarget(const SquareGrid& grid, Random& random) {
    const int n = grid.Size();
    if (n > kMaxGridSize) return kNoCell;
    const bool targeting = AnyHit(grid);
    Scores scores{};
    Score(grid, targeting, scores);
    if (!targeting) FavourLattice(grid, scores);

    std::array<int, kMaxSquares> best{};
    int bestCount = 0;
    std::uint64_t bestScore = 0;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            if (grid(row, col) != GameController::SQUARE_EMPTY) continue;
            const std::uint64_t score = scores[static_cast<std::size_t>(Index(row, col))];
            if (bestCount > 0 && score < bestScore) continue;
            if (bestCount == 0 || score > bestScore) {
                bestScore = score;
                bestCount = 0;
            }
            best[static_cast<std::size_t>(bestCount++)] = Index(row, col);
        }
    if (bestCount == 0) return kNoCell;
    const int chosen = best[static_cast<std::size_t>(random.Range(0, bestCount))];
    return {static_cast<float>(chosen % kMaxGridSize), static_cast<float>(chosen / kMaxGridSize)};
}

void ProbabilityOpponent::Score(const SquareGrid& grid, bool targeting, Scores& scores) const {
    const int n = grid.Size();
    for (int size = 1; size <= n; ++size) {
        const auto ships = static_cast<std::uint64_t>(mAfloatBySize[static_cast<std::size_t>(size)]);
        if (ships == 0) continue;
        for (const bool horizontal : {true, false}) {
            if (size == 1 && !horizontal) break;  // one square lies the same both ways
            const int dr = horizontal ? 0 : 1;
            const int dc = horizontal ? 1 : 0;
            for (int row = 0; row + dr * (size - 1) < n; ++row)
                for (int col = 0; col + dc * (size - 1) < n; ++col) {
                    int hits = 0;
                    bool fits = true;
                    for (int i = 0; i < size && fits; ++i) {
                        const int square = grid(row + i * dr, col + i * dc);
                        hits += square == GameController::SQUARE_HIT;
                        fits = square == GameController::SQUARE_EMPTY || square == GameController::SQUARE_HIT;
                    }
                    if (!fits || (targeting && hits == 0)) continue;
                    std::uint64_t weight = ships << kMaxTouchHalvings;
                    for (int h = 0; h < hits; ++h) weight *= kHitWeight;
                    if (mSunkCount > 0)
                        weight >>= std::min(kMaxTouchHalvings, SunkShipsAround(row, col, size, horizontal, n));
                    for (int i = 0; i < size; ++i)
                        if (grid(row + i * dr, col + i * dc) == GameController::SQUARE_EMPTY)
                            scores[static_cast<std::size_t>(Index(row + i * dr, col + i * dc))] += weight;
                }
        }
    }
}

int ProbabilityOpponent::SunkShipsAround(int row, int col, int size, bool horizontal, int n) const {
    const int lastRow = std::min(row + (horizontal ? 0 : size - 1) + 1, n - 1);
    const int lastCol = std::min(col + (horizontal ? size - 1 : 0) + 1, n - 1);
    std::uint32_t ships = 0;
    for (int r = std::max(row - 1, 0); r <= lastRow; ++r)
        for (int c = std::max(col - 1, 0); c <= lastCol; ++c) ships |= mSunk[static_cast<std::size_t>(Index(r, c))];
    return std::popcount(ships);
}

// Any `spacing` squares in a line hold one square of each class (row + col) mod spacing, so every
// ship afloat covers a square of every class. Leaning towards the class with the fewest squares
// left to search sweeps the grid in fewer shots than the likeliest square alone.
void ProbabilityOpponent::FavourLattice(const SquareGrid& grid, Scores& scores) const {
    int spacing = 1;
    while (spacing <= kMaxGridSize && mAfloatBySize[static_cast<std::size_t>(spacing)] == 0) ++spacing;
    if (spacing < 2 || spacing > kMaxGridSize) return;
    const int n = grid.Size();
    std::array<int, kMaxGridSize> unsearched{};
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            if (grid(row, col) == GameController::SQUARE_EMPTY && scores[static_cast<std::size_t>(Index(row, col))] > 0)
                ++unsearched[static_cast<std::size_t>((row + col) % spacing)];
    const auto lattice = static_cast<int>(std::min_element(unsearched.begin(), unsearched.begin() + spacing) -
                                          unsearched.begin());
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            scores[static_cast<std::size_t>(Index(row, col))] *= (row + col) % spacing == lattice ? kLatticeTenths : 10;
}

void ProbabilityOpponent::Learn(const SquareGrid& grid, int row, int col) {
    const int n = grid.Size();
    if (n > kMaxGridSize || grid(row, col) != GameController::SQUARE_DESTROYED ||
        mSunk[static_cast<std::size_t>(Index(row, col))] != 0)
        return;
    const std::uint32_t ship = 1u << (mSunkCount++ % 32);
    int size = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            std::uint32_t& sunk = mSunk[static_cast<std::size_t>(Index(r, c))];
            if (sunk != 0 || grid(r, c) != GameController::SQUARE_DESTROYED) continue;
            sunk = ship;
            ++size;
        }
    if (Afloat(size) > 0) --mAfloatBySize[static_cast<std::size_t>(size)];
}

}  // namespace gsd
