#include "board_ui/RevealedBoards.h"

#include <algorithm>
#include <string_view>

#include "board_ui/BoardRenderer.h"
#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"
#include "platform/gui/Gui.h"

namespace gsd {

namespace {

// Orange reads on the dark sea, on the light chart and over the result's veil.
constexpr UiColor kUnfoundColor{1.0f, 0.55f, 0.0f, 1.0f};
constexpr float kUnfoundShipAlpha = 0.4f;
constexpr std::string_view kUnfoundLegend = "Not found";

UiRect Rect(int x, int y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

// The squares the ship covers on the grid whose top-left corner is (x, y).
UiRect ShipRect(const Ship& ship, int x, int y, int s) {
    const int length = ship.size * s;
    return Rect(x + ship.col * s, y + ship.row * s, ship.Horizontal() ? length : s, ship.Horizontal() ? s : length);
}

// Where the view's pieces stand: each grid with its heading above, the legend under the enemy's
// grid, and Back at the bottom, the whole block centred in the room above the banner. The grids
// keep out of the top-left corner, where the game screen's back button stays.
struct Layout {
    int square = 1;
    int ownX = 0, ownY = 0;
    int enemyX = 0, enemyY = 0;
    int heading = 0, legendY = 0, legend = 0;
    int backX = 0, backY = 0, backWidth = 0, backHeight = 0;
};

Layout LayOut(int w, int h, int bannerHeight, int n) {
    Layout l;
    const int margin = Gu::Dim(20);
    const int corner = Gu::Dim(200);
    l.heading = Gu::Dim(70);
    l.legend = Gu::Dim(70);
    l.backWidth = Gu::Dim(360);
    l.backHeight = Gu::Dim(120);
    const int room = h - bannerHeight;
    const bool landscape = h < w;
    // Landscape: the grids stand clear of the corner at both sides, so the pair stays centred.
    // Portrait: the upper grid begins below it.
    const int top = landscape ? margin : std::max(margin, corner - l.heading);
    const int belowGrids = l.legend + margin + l.backHeight + margin;
    const int fixedHeight = top + belowGrids + (landscape ? l.heading : 2 * l.heading + margin);
    const int fromHeight = (room - fixedHeight) / (landscape ? n : 2 * n);
    const int fromWidth = landscape ? (w - 2 * corner - margin) / (2 * n) : (w - 2 * margin) / n;
    l.square = std::max(1, std::min(fromHeight, fromWidth));
    const int g = l.square * n;

    const int spare = std::max(0, room - fixedHeight - (landscape ? g : 2 * g));
    l.ownY = top + spare / 2 + l.heading;
    if (landscape) {
        l.ownX = std::max((w - 2 * g) / 3, corner);
        l.enemyX = w - l.ownX - g;
        l.enemyY = l.ownY;
    } else {
        l.ownX = l.enemyX = (w - g) / 2;
        l.enemyY = l.ownY + g + margin + l.heading;
    }
    l.legendY = l.enemyY + g;
    l.backX = (w - l.backWidth) / 2;
    l.backY = l.legendY + l.legend + margin;
    return l;
}

}  // namespace

RevealedBoards::RevealedBoards() {
    mOutlineStyle.name = "unfound";
    mOutlineStyle.normal.fill = kUnfoundColor;
}

std::vector<const Ship*> RevealedBoards::Unfound(const std::vector<Ship>& enemyFleet) {
    std::vector<const Ship*> unfound;
    for (const Ship& ship : enemyFleet)
        if (!ship.Destroyed()) unfound.push_back(&ship);
    return unfound;
}

bool RevealedBoards::Draw(Gui& gui, const GameController& controller, const BoardRenderer& board,
                          int bannerHeight) {
    const Screen& screen = controller.GetScene().GetScreen();
    const int n = controller.GridSize();
    const Layout l = LayOut(screen.width, screen.height, bannerHeight, n);
    const int s = l.square;

    GuiStyle heading = gui.skin->label;
    heading.fontSize = Gu::Dim(45);
    heading.alignment = UiAlignment::MiddleCenter;
    gui.Label(Rect(l.ownX, l.ownY - l.heading, s * n, l.heading), "Your ships", heading);
    gui.Label(Rect(l.enemyX, l.enemyY - l.heading, s * n, l.heading), "Enemy's ships", heading);

    // The ships first: the square pictures let them show through, as on the match's board.
    DrawFleet(gui, controller, false, l.ownX, l.ownY, s);
    DrawFleet(gui, controller, true, l.enemyX, l.enemyY, s);
    DrawSquares(gui, board, controller.mySquareState, l.ownX, l.ownY, s);
    DrawSquares(gui, board, controller.opponentSquareState, l.enemyX, l.enemyY, s);

    const std::vector<const Ship*> unfound = Unfound(controller.opponentShips);
    const int thickness = std::max(2, s / 15);
    for (const Ship* ship : unfound) DrawOutline(gui, ShipRect(*ship, l.enemyX, l.enemyY, s), thickness);
    if (!unfound.empty()) DrawLegend(gui, l.enemyX + s * n / 2, l.legendY, l.legend);

    GuiStyle button = gui.skin->button;
    button.fontSize = Gu::Dim(50);
    return gui.Button(Rect(l.backX, l.backY, l.backWidth, l.backHeight), "Back", button);
}

void RevealedBoards::DrawFleet(Gui& gui, const GameController& controller, bool enemy, int x, int y, int s) {
    for (const Ship& ship : enemy ? controller.opponentShips : controller.ships) {
        gui.color.a = enemy && !ship.Destroyed() ? kUnfoundShipAlpha : 1.0f;
        gui.DrawTexture(ShipRect(ship, x, y, s), ship.GetTexture(ship.orientation));
    }
    gui.color.a = 1.0f;
}

// Labels, not buttons: nothing here can be pressed.
void RevealedBoards::DrawSquares(Gui& gui, const BoardRenderer& board, const SquareGrid& squares, int x, int y,
                                 int s) {
    for (int row = 0; row < squares.Size(); ++row)
        for (int col = 0; col < squares.Size(); ++col)
            gui.Label(Rect(x + col * s, y + row * s, s, s), "", board.StyleForSquare(squares(row, col)));
}

void RevealedBoards::DrawOutline(Gui& gui, const UiRect& rect, int thickness) {
    const auto t = static_cast<float>(thickness);
    gui.Label({rect.x, rect.y, rect.width, t}, "", mOutlineStyle);
    gui.Label({rect.x, rect.Bottom() - t, rect.width, t}, "", mOutlineStyle);
    gui.Label({rect.x, rect.y, t, rect.height}, "", mOutlineStyle);
    gui.Label({rect.Right() - t, rect.y, t, rect.height}, "", mOutlineStyle);
}

// An outlined swatch and its words, centred under the enemy's grid.
void RevealedBoards::DrawLegend(Gui& gui, int centreX, int y, int height) {
    GuiStyle words = gui.skin->label;
    words.fontSize = Gu::Dim(40);
    words.alignment = UiAlignment::MiddleLeft;
    const int swatch = height / 2;
    const int gap = Gu::Dim(15);
    const int textWidth = static_cast<int>(gui.CalcSize(words, kUnfoundLegend).x) + 1;
    const int x = centreX - (swatch + gap + textWidth) / 2;
    DrawOutline(gui, Rect(x, y + (height - swatch) / 2, swatch, swatch), std::max(2, swatch / 8));
    gui.Label(Rect(x + swatch + gap, y, textWidth, height), kUnfoundLegend, words);
}

}  // namespace gsd
