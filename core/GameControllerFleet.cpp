// Fleets, their placement on the grids, and the board layout of the match controller.
#include <algorithm>

#include "board_ui/BoardLayout.h"
#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"

namespace gsd {

namespace {
// Cells travel as Vector2 with x as the column and y as the row, so these two helpers keep the
// order from being swapped where a (row, col) pair is expected.
int Row(Vector2 cell) { return static_cast<int>(cell.y); }
int Col(Vector2 cell) { return static_cast<int>(cell.x); }
}  // namespace

// Only the square size and the grid offsets change here; ships stay where they were until
// InitShipsPosition runs. The result also depends on the game type and on whether the match is
// running, so a change of either needs a new call. Without an AdsPort the banner height counts as
// 0.
void GameController::SetGridLayout() {
    const Screen& screen = GetScene().GetScreen();
    const auto* ads = GetScene().Find<AdsPort>();
    const BoardLayout layout = BoardLayout::Compute({screen.width, screen.height, mBoard.gridSize,
                                                     ads ? ads->BannerHeight() : 0, IsMultiplayer(),
                                                     gameState == GameState::Running});
    // FollowScreenSize compares against this size; if it were not stored, each call there would
    // lay the board out again.
    mLayoutWidth = screen.width;
    mLayoutHeight = screen.height;
    mBoard.squareSize = layout.squareSize;
    myGridOffsetX = layout.myGridOffsetX;
    myGridOffsetY = layout.myGridOffsetY;
    opponentGridOffsetX = layout.opponentGridOffsetX;
    opponentGridOffsetY = layout.opponentGridOffsetY;
}

// The grids come first because InitShipsPosition works from the new square size and offsets.
void GameController::LayOutBoardAndFleets() {
    SetGridLayout();
    InitShipsPosition(myPlayer);
    InitShipsPosition(OpponentPlayer());
}

void GameController::FollowScreenSize() {
    const Screen& screen = GetScene().GetScreen();
    if (screen.width != mLayoutWidth || screen.height != mLayoutHeight) LayOutBoardAndFleets();
}

// The argument is ignored because the layout reads the current width and height from the screen
// itself.
void GameController::HandleScreenOrientationChanged(int /*orientation*/) { LayOutBoardAndFleets(); }

void GameController::HandleAdBannerVisibilityChanged(bool /*visible*/) { LayOutBoardAndFleets(); }

// Static because hardAi is initialised from it while the controller is still being constructed.
std::array<int, GameController::FLEET_TYPES.size()> GameController::FleetSizes() {
    std::array<int, FLEET_TYPES.size()> sizes{};
    std::transform(FLEET_TYPES.begin(), FLEET_TYPES.end(), sizes.begin(), Ship::SizeOf);
    return sizes;
}

std::vector<Ship> GameController::BuildFleet() const {
    const std::array<const TextureArray*, 4> vertical{&ship5VTex, &ship4VTex, &ship3VTex, &ship2VTex};
    const std::array<const TextureArray*, 4> horizontal{&ship5HTex, &ship4HTex, &ship3HTex, &ship2HTex};
    std::vector<Ship> fleet;
    fleet.reserve(FLEET_TYPES.size());
    for (const int type : FLEET_TYPES) {
        // The type's distance from TYPE1 indexes both texture tables, so the ship types must stay
        // consecutive and in the same order as the tables.
        const auto textures = static_cast<std::size_t>(type - Ship::TYPE1);
        fleet.emplace_back(static_cast<int>(fleet.size()) + 1, type, *vertical[textures], *horizontal[textures],
                           mBoard);
    }
    return fleet;
}

void GameController::CreateShips() {
    // Replacing the vector invalidates pointers and references to the former ships, including
    // those returned by GetShipByType.
    ships = BuildFleet();
    InitShipsPosition(myPlayer);
}

void GameController::CreateOpponentShips() {
    opponentShips = BuildFleet();
    // In multiplayer the fleet stays undeployed here, since its placement comes through
    // MultiplayerSetOpponentShip.
    if (!IsMultiplayer()) AIDeployShips();
}

void GameController::InitShipsPosition(int player) {
    const Screen& screen = GetScene().GetScreen();
    const int w = screen.width;
    const int h = screen.height;
    const int sq = mBoard.squareSize;
    int dockX[6];
    int dockY[6];
    if (w < h) {
        // Portrait docks form two staggered rows, measured from the middle of the screen. With w =
        // 720 and sq = 60 the columns are 60, 90, 450 and 480, and the second row lies 100 below
        // the first (120 - 20).
        const int b = (w > 1000 && h > 1000) ? Gu::Dim(250) : Gu::Dim(165);
        const int c = b + 2 * sq - sq / 3;
        const int xs[4] = {w / 2 - 5 * sq, w / 2 - 4 * sq - sq / 2, w / 2 + sq + sq / 2, w / 2 + 2 * sq};
        const int ys[4] = {b, c, b, c};
        // Ships of one type share a dock: the third and fourth both use slot 2, the fifth and
        // sixth slot 3. This must match the order of FLEET_TYPES.
        const int slot[6] = {0, 1, 2, 2, 3, 3};
        for (int i = 0; i < 6; ++i) dockX[i] = xs[slot[i]], dockY[i] = ys[slot[i]];
    } else {
        // Landscape docks stack in the margin left of the player's grid, starting two and a half
        // squares left of its middle: with an offset of 400 and sq = 60, bx is 200 - 120 - 30 =
        // 50.
        const int bx = myGridOffsetX / 2 - 2 * sq - sq / 2;
        const int by = myGridOffsetY + (sq * mBoard.gridSize) / 2 - 4 * sq;
        const int xs[4] = {bx, bx + sq / 2, bx + sq, bx + 2 * sq - sq / 2};
        const int ys[4] = {by, by + 2 * sq + sq / 3, by + 4 * sq + (2 * sq) / 3, by + 7 * sq};
        const int slot[6] = {0, 1, 2, 2, 3, 3};
        for (int i = 0; i < 6; ++i) dockX[i] = xs[slot[i]], dockY[i] = ys[slot[i]];
    }
    const bool mine = player == myPlayer;
    std::vector<Ship>& fleet = mine ? ships : opponentShips;
    const int offsetX = mine ? myGridOffsetX : opponentGridOffsetX;
    const int offsetY = mine ? myGridOffsetY : opponentGridOffsetY;
    for (std::size_t i = 0; i < fleet.size() && i < 6; ++i) fleet[i].SetInitPosition(dockX[i], dockY[i], offsetX, offsetY);
}

// Handles both a drag and its release: the ship follows the pointer either way, but only confirm
// places it or sends it back. The incoming y is flipped against the screen height to match the
// grid offsets.
void GameController::ShipPlacementVector(Ship& ship, Vector2 position, bool confirm) {
    const int h = GetScene().GetScreen().height;
    const int pointerX = static_cast<int>(position.x);
    const int pointerY = h - static_cast<int>(position.y);
    ship.SetScreenPosition(pointerX, pointerY);

    const int g = mBoard.squareSize * mBoard.gridSize;
    const bool touchesGrid = ship.x + ship.width >= myGridOffsetX && ship.x < myGridOffsetX + g &&
                             ship.y + ship.height >= myGridOffsetY && ship.y < myGridOffsetY + g;
    if (!touchesGrid) {
        if (confirm) ship.ResetPosition();
        return;
    }
    // The row is where the pointer itself is: its fraction of a pixel is dropped only after flipping.
    const int pointerRow = static_cast<int>(static_cast<float>(h) - position.y);
    // With h = 800, y = 300.6, a grid offset of 100 and squares of 40, pointerRow is 499 and gives
    // row 9, while pointerY is 500 and would give row 10. Clamping at 0 maps a pointer above or
    // left of the grid to the first row or column.
    const int startRow = std::max(0, pointerRow - myGridOffsetY) / mBoard.squareSize;
    const int startCol = std::max(0, pointerX - myGridOffsetX) / mBoard.squareSize;
    // Every cell is checked before anything is placed or highlighted, so a refused position leaves
    // no partial highlight.
    for (const Vector2& cell : GetShipTmpPositions(ship, startRow, startCol)) {
        if (!IsPositionAvailable(ship, Row(cell), Col(cell))) {
            if (confirm) ship.ResetPosition();
            return;
        }
    }
    if (confirm)
        PlaceShip(ship, startRow, startCol, myGridOffsetX, myGridOffsetY);
    else
        HighlightSquares(ship, startRow, startCol);
}

std::vector<Vector2> GameController::GetShipTmpPositions(const Ship& ship, int startRow, int startCol) const {
    const int n = mBoard.gridSize;
    std::vector<Vector2> cells;
    cells.reserve(static_cast<std::size_t>(ship.size));
    // A ship reaching past the end is pulled back along its own axis: with n = 10 and size 4, a
    // start of 8 becomes 6 and covers 6 to 9. PlaceShip repeats this rule, so the two must agree
    // or the cells checked would differ from those taken.
    const int r = (!ship.Horizontal() && startRow + ship.size >= n) ? n - ship.size : startRow;
    const int c = (ship.Horizontal() && startCol + ship.size >= n) ? n - ship.size : startCol;
    for (int i = 0; i < ship.size; ++i) {
        const int row = ship.Horizontal() ? r : r + i;
        const int col = ship.Horizontal() ? c + i : c;
        cells.push_back({static_cast<float>(col), static_cast<float>(row)});
    }
    return cells;
}

bool GameController::IsPositionAvailable(const Ship& currentShip, int row, int col) const {
    return std::none_of(ships.begin(), ships.end(), [&](const Ship& other) {
        // The ship's own id is skipped so that it can move onto squares it already covers. Only
        // the local fleet is searched, and grid bounds are not tested.
        return other.id != currentShip.id && other.IsOnPosition(row, col);
    });
}

void GameController::PlaceShip(Ship& ship, int startRow, int startCol, int offsetX, int offsetY) {
    const int n = mBoard.gridSize;
    if (ship.Horizontal() && startCol + ship.size >= n) startCol = n - ship.size;
    if (!ship.Horizontal() && startRow + ship.size >= n) startRow = n - ship.size;
    ship.SetGridPosition(startRow, startCol, offsetX, offsetY);
}

void GameController::HighlightSquares(const Ship& ship, int startRow, int startCol) {
    for (const Vector2& cell : GetShipTmpPositions(ship, startRow, startCol))
        mySquareState(Row(cell), Col(cell)) = SQUARE_HIGHLIGHT;
}

void GameController::ChangeShipOrientationIfPossible(Ship& ship) {
    const int n = mBoard.gridSize;
    // Both axes are tested because the turn swaps the one the ship extends along. With n = 10 and
    // size 4, row and column may each be at most 6.
    if (ship.row + ship.size - 1 >= n || ship.col + ship.size - 1 >= n) return;
    // The ship is turned first so that GetPositions yields the new cells; on a collision the
    // second call turns it back.
    ship.ChangeOrientation();
    for (const Vector2& cell : ship.GetPositions(false)) {
        if (!IsPositionAvailable(ship, Row(cell), Col(cell))) {
            ship.ChangeOrientation();
            return;
        }
    }
}

void GameController::ResetShips() {
    for (Ship& ship : ships) {
        ship.SetPlaced(false);
        ship.ResetPosition();
    }
}

void GameController::DeployRandomShipsPosition() {
    // Earlier placements are cleared first, since CreateShipPosition treats placed ships as
    // obstacles.
    ResetShips();
    for (Ship& ship : ships) CreateShipPosition(ship, ships, myGridOffsetX, myGridOffsetY);
}

void GameController::AIDeployShips() {
    for (Ship& ship : opponentShips) CreateShipPosition(ship, opponentShips, opponentGridOffsetX, opponentGridOffsetY);
}

void GameController::CreateShipPosition(Ship& ship, std::vector<Ship>& fleet, int offsetX, int offsetY) {
    Random& random = GetScene().Rng();
    const int n = mBoard.gridSize;
    // Draws random positions until one fits, with no limit on attempts, so the grid must have room
    // for the ship beside those already placed.
    for (;;) {
        ship.SetOrientation(random.Range(0, 2));
        // The bound shrinks only along the ship's length: with n = 10 and size 4 it is 7, as 6 is
        // the last start that fits.
        ship.row = random.Range(0, ship.Horizontal() ? n : n + 1 - ship.size);
        ship.col = random.Range(0, ship.Horizontal() ? n + 1 - ship.size : n);
        const std::vector<Vector2> cells = ship.GetPositions(false);
        bool conflict = false;
        for (const Ship& other : fleet) {
            if (other.id == ship.id || !other.Placed()) continue;
            // Drawn anew for each placed ship and attempt, so the spacing demanded varies between
            // neighbours.
            const bool keepGap = random.Range(0, 2) == 0;
            for (const Vector2& taken : other.GetPositions(keepGap))
                if (std::find(cells.begin(), cells.end(), taken) != cells.end()) conflict = true;
            if (conflict) break;
        }
        if (!conflict) break;
        ship.ResetPosition();
    }
    // The loop set only row and column; this call also passes on the grid offsets. Its clamp
    // leaves a fitting start unchanged.
    PlaceShip(ship, ship.row, ship.col, offsetX, offsetY);
}

// The whole grid is replaced, so shot marks disappear along with highlights.
void GameController::ResetGrid() { mySquareState = SquareGrid(mBoard.gridSize); }

bool GameController::AllShipsPlaced() const {
    // An empty fleet counts as fully placed.
    return std::all_of(ships.begin(), ships.end(), [](const Ship& ship) { return ship.Placed(); });
}

const Ship* GameController::GetShipByType(int type) const {
    // Where two ships share a type, the first in fleet order is returned.
    const auto it = std::find_if(ships.begin(), ships.end(), [type](const Ship& ship) { return ship.type == type; });
    return it == ships.end() ? nullptr : &*it;
}

std::vector<std::pair<int, int>> GameController::GetRemainingShips(int player) const {
    const std::vector<Ship>& fleet = player == myPlayer ? ships : opponentShips;
    std::vector<std::pair<int, int>> remaining;
    for (const Ship& ship : fleet) {
        // A type with no ship afloat is absent from the result, not listed with 0. If the only
        // TYPE2 and one TYPE3 are sunk, the list is TYPE1 with 1, TYPE3 with 1 and TYPE4 with 2.
        if (ship.Destroyed()) continue;
        const auto it = std::find_if(remaining.begin(), remaining.end(),
                                     [&ship](const auto& entry) { return entry.first == ship.type; });
        if (it == remaining.end())
            remaining.emplace_back(ship.type, 1);
        else
            ++it->second;
    }
    return remaining;
}

}  // namespace gsd
