#pragma once

#include <vector>

#include "core/SquareGrid.h"
#include "platform/engine/Random.h"
#include "platform/engine/Vector2.h"

namespace gsd {

// The computer's hunt-and-target memory and choice of square. It learns only from the square
// codes of the grid it fires at and from the results of its own shots.
class ComputerOpponent {
public:
    enum class Direction { None = 0, Positive = 1, Negative = 2 };

    static constexpr Vector2 kNoCell{-1.0f, -1.0f};

    explicit ComputerOpponent(int gridSize = 10) { Reset(gridSize); }

    // Every cell a target again, no hits remembered.
    void Reset(int gridSize);

    // The next square to fire at (x = column, y = row), or kNoCell when every square was fired at.
    Vector2 ChooseTarget(const SquareGrid& grid, Random& random);

    Vector2 GetPossiblePosAround(const SquareGrid& grid, const std::vector<Vector2>& hits, Random& random);
    Vector2 GetEmptyPosInDirection(const SquareGrid& grid, int row, int col, Direction rowDir,
                                   Direction colDir) const;

    // After a shot at (row, col) has been marked in the grid: remember a hit, forget a sunk ship.
    void Learn(const SquareGrid& grid, int row, int col);

    std::vector<Vector2> aiPossibleTargets;
    std::vector<Vector2> aiHits;
    std::vector<Vector2> aiSkipHits;

private:
    Vector2 Hunt(Random& random);
};

}  // namespace gsd
