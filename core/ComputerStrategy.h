#pragma once

#include "core/SquareGrid.h"
#include "platform/engine/Random.h"
#include "platform/engine/Vector2.h"

namespace gsd {

// How the computer chooses its shots. It learns only from the square codes of the grid it fires at
// and from the results of its own shots, never from where the ships stand.
class ComputerStrategy {
public:
    static constexpr Vector2 kNoCell{-1.0f, -1.0f};

    virtual ~ComputerStrategy() = default;

    // A new match on an untouched grid.
    virtual void Reset(int gridSize) = 0;

    // The next square to fire at (x = column, y = row), or kNoCell when every square was fired at.
    virtual Vector2 ChooseTarget(const SquareGrid& grid, Random& random) = 0;

    // After a shot at (row, col) has been marked in the grid.
    virtual void Learn(const SquareGrid& grid, int row, int col) = 0;
};

}  // namespace gsd
