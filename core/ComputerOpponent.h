#pragma once

#include <vector>

#include "core/ComputerStrategy.h"

namespace gsd {

// The computer's standard level: hunts at random, then follows its hits along a line.
class ComputerOpponent final : public ComputerStrategy {
public:
    enum class Direction { None = 0, Positive = 1, Negative = 2 };

    explicit ComputerOpponent(int gridSize = 10) { Reset(gridSize); }

    // Every cell a target again, no hits remembered.
    void Reset(int gridSize) override;

    Vector2 ChooseTarget(const SquareGrid& grid, Random& random) override;

    Vector2 GetPossiblePosAround(const SquareGrid& grid, const std::vector<Vector2>& hits, Random& random);
    Vector2 GetEmptyPosInDirection(const SquareGrid& grid, int row, int col, Direction rowDir,
                                   Direction colDir) const;

    // Remembers a hit, forgets a sunk ship.
    void Learn(const SquareGrid& grid, int row, int col) override;

    std::vector<Vector2> aiPossibleTargets;
    std::vector<Vector2> aiHits;
    std::vector<Vector2> aiSkipHits;

private:
    Vector2 Hunt(Random& random);
};

}  // namespace gsd
