#pragma once

#include <vector>

#include "platform/gui/GuiStyle.h"

namespace gsd {

class BoardRenderer;
class GameController;
class Gui;
class Ship;
class SquareGrid;

// Both grids after a match, every ship drawn: side by side in landscape, the own above the
// enemy's in portrait. The squares keep their hits and misses; the enemy's ships still afloat
// are faded, outlined and explained by a legend. A Back button ends the view.
class RevealedBoards {
public:
    RevealedBoards();

    // The enemy's ships the view marks: those never sunk.
    static std::vector<const Ship*> Unfound(const std::vector<Ship>& enemyFleet);

    // Draws the view in the screen above a banner of that height; true when Back was pressed.
    bool Draw(Gui& gui, const GameController& controller, const BoardRenderer& board, int bannerHeight);

private:
    static void DrawFleet(Gui& gui, const GameController& controller, bool enemy, int x, int y, int s);
    static void DrawSquares(Gui& gui, const BoardRenderer& board, const SquareGrid& squares, int x, int y, int s);
    void DrawOutline(Gui& gui, const UiRect& rect, int thickness);
    void DrawLegend(Gui& gui, int centreX, int y, int height);

    GuiStyle mOutlineStyle;
};

}  // namespace gsd
