#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/ComputerStrategy.h"

namespace gsd {

// The computer's hard level: fires where a ship most likely stands. Every placement of every ship
// still afloat that the shots so far allow adds to the squares it covers, less when it touches a
// sunk ship; while a hit ship is afloat only placements through unresolved hits count, the more of
// them covered the heavier. Hunting leans towards a lattice spaced by the smallest ship afloat. The
// best square wins, ties drawn at random. Choosing allocates nothing.
class ProbabilityOpponent final : public ComputerStrategy {
public:
    static constexpr int kMaxGridSize = 10;

    // fleetSizes: the size of each ship of the fleet fired at.
    explicit ProbabilityOpponent(std::span<const int> fleetSizes);

    // The whole fleet afloat again.
    void Reset(int gridSize) override;

    // kNoCell too on a grid larger than kMaxGridSize.
    Vector2 ChooseTarget(const SquareGrid& grid, Random& random) override;

    // A shot that sinks a ship marks all its squares destroyed: those new destroyed squares tell its
    // size, and one ship of that size leaves the fleet afloat.
    void Learn(const SquareGrid& grid, int row, int col) override;

    // How many ships of this size are afloat.
    int Afloat(int size) const;

private:
    static constexpr int kMaxSquares = kMaxGridSize * kMaxGridSize;
    using Scores = std::array<std::uint64_t, kMaxSquares>;

    void Score(const SquareGrid& grid, bool targeting, Scores& scores) const;
    // How many sunk ships stand on or next to the placement's squares.
    int SunkShipsAround(int row, int col, int size, bool horizontal, int n) const;
    void FavourLattice(const SquareGrid& grid, Scores& scores) const;

    std::array<int, kMaxGridSize + 1> mFleetBySize{};
    std::array<int, kMaxGridSize + 1> mAfloatBySize{};
    // Per square [row * kMaxGridSize + col]: 0, or the bit of the sunk ship standing there (a fleet of
    // more than 32 ships would share bits).
    std::array<std::uint32_t, kMaxSquares> mSunk{};
    int mSunkCount = 0;
};

}  // namespace gsd
