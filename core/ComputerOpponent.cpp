/*
 * Chooses the computer's shots: at random while no hit is open, next to a single hit, or at the
 * ends of a line of hits. ChooseTarget runs before a shot and Learn after the grid has been
 * marked, which adds a hit to aiHits or drops those of a sunk ship. Hunt removes what it draws
 * from aiPossibleTargets; shots aimed around hits stay in that list and are noted in aiSkipHits,
 * so that Hunt can discard them later.
 */
#include "core/ComputerOpponent.h"

#include <algorithm>

#include "core/GameController.h"

namespace gsd {

namespace {

int Step(ComputerOpponent::Direction direction) {
    switch (direction) {
        case ComputerOpponent::Direction::Positive: return 1;
        case ComputerOpponent::Direction::Negative: return -1;
        case ComputerOpponent::Direction::None: return 0;
    }
    return 0;
}

int Row(Vector2 cell) { return static_cast<int>(cell.y); }
int Col(Vector2 cell) { return static_cast<int>(cell.x); }
Vector2 Cell(int row, int col) { return {static_cast<float>(col), static_cast<float>(row)}; }

template <class List>
int RandomIndex(const List& list, Random& random) {
    // The upper bound is exclusive, so the list must not be empty.
    return random.Range(0, static_cast<int>(list.size()));
}

}  // namespace

void ComputerOpponent::Reset(int gridSize) {
    aiPossibleTargets.clear();
    aiPossibleTargets.reserve(static_cast<std::size_t>(gridSize * gridSize));
    for (int row = 0; row < gridSize; ++row)
        for (int col = 0; col < gridSize; ++col) aiPossibleTargets.push_back(Cell(row, col));
    aiHits.clear();
    aiSkipHits.clear();
}

Vector2 ComputerOpponent::ChooseTarget(const SquareGrid& grid, Random& random) {
    if (!aiHits.empty()) return GetPossiblePosAround(grid, aiHits, random);
    return Hunt(random);
}

// Each draw removes a square, so the loop ends: if (2,3) was fired at while targeting, it leaves
// both lists and another is drawn.
Vector2 ComputerOpponent::Hunt(Random& random) {
    while (!aiPossibleTargets.empty()) {
        const auto index = static_cast<std::size_t>(RandomIndex(aiPossibleTargets, random));
        const Vector2 candidate = aiPossibleTargets[index];
        aiPossibleTargets.erase(aiPossibleTargets.begin() + static_cast<std::ptrdiff_t>(index));
        const auto skipped = std::find(aiSkipHits.begin(), aiSkipHits.end(), candidate);
        if (skipped == aiSkipHits.end()) return candidate;
        // Already fired at while targeting: drop it from both lists and draw again.
        aiSkipHits.erase(skipped);
    }
    return kNoCell;
}

Vector2 ComputerOpponent::GetPossiblePosAround(const SquareGrid& grid, const std::vector<Vector2>& hits,
                                               Random& random) {
    std::vector<Vector2> candidates;
    const int gridSize = grid.Size();
    const int r = Row(hits[0]);
    const int c = Col(hits[0]);
    if (hits.size() == 1) {
        const auto addIfEmpty = [&](bool inside, int row, int col) {
            // The bounds flag is tested first, so the grid is not read outside its edges.
            if (inside && grid(row, col) == GameController::SQUARE_EMPTY) candidates.push_back(Cell(row, col));
        };
        addIfEmpty(c > 0, r, c - 1);
        addIfEmpty(c < gridSize - 1, r, c + 1);
        addIfEmpty(r > 0, r - 1, c);
        addIfEmpty(r < gridSize - 1, r + 1, c);
    } else {
        // The first two hits decide the line: the same row means the search runs left and right,
        // otherwise up and down.
        const bool alongRow = hits[0].y == hits[1].y;
        const Direction none = Direction::None;
        const Vector2 ends[2] = {
            alongRow ? GetEmptyPosInDirection(grid, r, c, none, Direction::Negative)
                     : GetEmptyPosInDirection(grid, r, c, Direction::Negative, none),
            alongRow ? GetEmptyPosInDirection(grid, r, c, none, Direction::Positive)
                     : GetEmptyPosInDirection(grid, r, c, Direction::Positive, none),
        };
        for (const Vector2& end : ends)
            if (end != kNoCell) candidates.push_back(end);
    }

    if (candidates.empty()) {
        // Nothing free next to or along the hits: any square not fired at yet. (Drawing from every
        // remembered target could repeat a square fired at while targeting.)
        for (const Vector2& cell : aiPossibleTargets)
            if (grid(Row(cell), Col(cell)) == GameController::SQUARE_EMPTY) candidates.push_back(cell);
        if (candidates.empty()) return kNoCell;
    }
    const Vector2 chosen = candidates[static_cast<std::size_t>(RandomIndex(candidates, random))];
    // The square is still in aiPossibleTargets, so Hunt must know to skip it.
    aiSkipHits.push_back(chosen);
    return chosen;
}

Vector2 ComputerOpponent::GetEmptyPosInDirection(const SquareGrid& grid, int row, int col, Direction rowDir,
                                                 Direction colDir) const {
    const int dr = Step(rowDir);
    const int dc = Step(colDir);
    // Walks over hits and stops at a miss or the edge: with hits at columns 4 and 5, a walk right
    // from 4 passes 5 and returns 6 if it is empty.
    for (int i = 1; i < grid.Size(); ++i) {
        const int r = row + i * dr;
        const int c = col + i * dc;
        if (!grid.Contains(r, c)) break;
        const int square = grid(r, c);
        if (square == GameController::SQUARE_MISS) break;
        if (square == GameController::SQUARE_EMPTY) return Cell(r, c);
    }
    return kNoCell;
}

// A miss changes nothing here. The final hit on a ship reads as destroyed, so it is not added but
// clears the ship's earlier hits.
void ComputerOpponent::Learn(const SquareGrid& grid, int row, int col) {
    const int square = grid(row, col);
    if (square == GameController::SQUARE_HIT) {
        aiHits.push_back(Cell(row, col));
    } else if (square == GameController::SQUARE_DESTROYED) {
        // The sunk ship's squares are all marked destroyed now; hits on other ships stay.
        std::erase_if(aiHits, [&grid](Vector2 hit) {
            return grid(Row(hit), Col(hit)) == GameController::SQUARE_DESTROYED;
        });
    }
}

}  // namespace gsd
