/*
 * Keeps a ship's grid cell and its pixel rectangle in step. SetScreenPosition moves only the
 * rectangle, while SetGridPosition records cell, pixels and orientation together as the placement
 * ResetPosition returns to. Hit tests and cell lists work from row, col and the current
 * orientation, not from pixels. Pixel sizes come from the shared board metrics.
 */
#include "core/Ship.h"

namespace gsd {

namespace {
// Vector2 takes the column first: row 2, col 5 becomes (5, 2).
Vector2 Cell(int row, int col) { return {static_cast<float>(col), static_cast<float>(row)}; }
}  // namespace

// Only a pointer to the board is kept, so the board must outlive the ship and its copies.
Ship::Ship(int shipId, int shipType, TextureArray vertical, TextureArray horizontal, const BoardMetrics& board)
    : id(shipId),
      type(shipType),
      size(SizeOf(shipType)),
      vTex(vertical),
      hTex(horizontal),
      mBoard(&board) {
    FitRectangle();
}

const Texture* Ship::GetTexture(int forcedOrientation) const {
    const TextureArray& textures = forcedOrientation == ORIENTATION_HORIZONTAL ? hTex : vTex;
    return textures[mBoard->themeIndex == 1 ? 1 : 0];
}

void Ship::FitRectangle() {
    const int sq = mBoard->squareSize;
    width = Horizontal() ? size * sq : sq;
    height = Horizontal() ? sq : size * sq;
}

void Ship::SetInitPosition(int dockX, int dockY, int offsetX, int offsetY) {
    initX = dockX;
    initY = dockY;
    FitRectangle();
    if (mPlaced) {
        // With 40-pixel squares and offsetX 20, column 3 gives x = 20 + 3 * 40 = 140.
        x = offsetX + col * mBoard->squareSize;
        y = offsetY + row * mBoard->squareSize;
        // The confirmed placement moves with the grid, so a later failed drop returns here.
        placedX = x;
        placedY = y;
    } else {
        x = initX;
        y = initY;
    }
}

void Ship::SetScreenPosition(int screenX, int screenY) {
    x = screenX;
    y = screenY;
}

void Ship::SetGridPosition(int headRow, int headCol, int offsetX, int offsetY) {
    x = offsetX + headCol * mBoard->squareSize;
    y = offsetY + headRow * mBoard->squareSize;
    mPlaced = true;
    placedX = x;
    placedY = y;
    placedOrientation = orientation;
    row = headRow;
    col = headCol;
}

void Ship::SetOrientation(int o) {
    if (o != orientation) ChangeOrientation();
}

void Ship::ChangeOrientation() {
    orientation = Horizontal() ? ORIENTATION_VERTICAL : ORIENTATION_HORIZONTAL;
    FitRectangle();
}

void Ship::ResetPosition() {
    if (mPlaced) {
        SetScreenPosition(placedX, placedY);
        // ChangeOrientation only toggles, hence the comparison first; it also refits width and
        // height.
        if (orientation != placedOrientation) ChangeOrientation();
    } else {
        SetScreenPosition(initX, initY);
        if (!Horizontal()) ChangeOrientation();
    }
}

bool Ship::IsOnPosition(int atRow, int atCol) const {
    if (!mPlaced) return false;
    if (Horizontal()) return atRow == row && atCol >= col && atCol < col + size;
    return atCol == col && atRow >= row && atRow < row + size;
}

void Ship::AppendSurroundings(std::vector<Vector2>& cells, int atRow, int atCol) const {
    const int gridSize = mBoard->gridSize;
    if (Horizontal()) {
        if (atRow >= 1) cells.push_back(Cell(atRow - 1, atCol));
        if (atRow < gridSize - 1) cells.push_back(Cell(atRow + 1, atCol));
    } else {
        if (atCol >= 1) cells.push_back(Cell(atRow, atCol - 1));
        if (atCol < gridSize - 1) cells.push_back(Cell(atRow, atCol + 1));
    }
}

std::vector<Vector2> Ship::GetSurroundingsPos(int atRow, int atCol) const {
    std::vector<Vector2> cells;
    AppendSurroundings(cells, atRow, atCol);
    return cells;
}

std::vector<Vector2> Ship::GetPositions(bool includeSurroundings) const {
    std::vector<Vector2> cells;
    // The ship's cells and the two end cells each bring themselves and two side cells, so at most
    // 3 * (size + 2): 15 for size 3.
    cells.reserve(includeSurroundings ? static_cast<std::size_t>(3 * size + 6) : static_cast<std::size_t>(size));
    const int dr = Horizontal() ? 0 : 1;
    const int dc = Horizontal() ? 1 : 0;
    const int gridSize = mBoard->gridSize;
    for (int i = 0; i < size; ++i) {
        const int r = row + i * dr;
        const int c = col + i * dc;
        cells.push_back(Cell(r, c));
        if (!includeSurroundings) continue;
        // The cell before the head is added only when it lies inside the grid, and its side cells
        // supply the diagonal corners. A horizontal ship of size 2 at row 0, col 0 skips this step
        // and yields 6 cells in all.
        if (i == 0 && r - dr >= 0 && c - dc >= 0) {
            cells.push_back(Cell(r - dr, c - dc));
            AppendSurroundings(cells, r - dr, c - dc);
        }
        AppendSurroundings(cells, r, c);
        if (i == size - 1 && r + dr < gridSize && c + dc < gridSize) {
            cells.push_back(Cell(r + dr, c + dc));
            AppendSurroundings(cells, r + dr, c + dc);
        }
    }
    return cells;
}

// Hits are counted, not remembered by square, so callers must pass each square once: a repeat on a
// ship still afloat counts again.
bool Ship::CheckForHit(int atRow, int atCol) {
    if (mDestroyed || !IsOnPosition(atRow, atCol)) return false;
    ++hits;
    if (hits >= size) mDestroyed = true;
    return true;
}

Ship Ship::Repaired() const {
    Ship fresh = *this;
    fresh.hits = 0;
    fresh.mDestroyed = false;
    return fresh;
}

}  // namespace gsd
