#pragma once

#include <utility>
#include <vector>

#include "core/SquareGrid.h"
#include "platform/gui/GuiStyle.h"

namespace gsd {

class GameController;
class Gui;
struct BoardPalette;

// Draws the match controller's board with the immediate-mode GUI: both grids (the opponent's one
// is the fire control), the ships, the match clock, the theme button and the remaining-ships
// panels, for portrait and landscape.
class BoardRenderer {
public:
    explicit BoardRenderer(GameController& controller);

    // The square styles from the controller's pictures; a missing picture draws as nothing.
    void SetSquaresStyles();

    // The whole board, once per GUI pass; the other drawing steps are parts of it.
    void OnGUI();
    void DrawMyGrid();
    void DrawOpponentGrid();
    // An empty-text button in the square's style; true when pressed.
    bool DrawSquare(const SquareGrid& squareState, int row, int col, int s, int xOffset, int yOffset);
    void DrawRemainingShips();
    // `remainingShips`: (ship type, ships afloat) in fleet order.
    void DrawPlayerRemainingShips(const std::vector<std::pair<int, int>>& remainingShips, int player);

    GuiStyle squareStyle;
    GuiStyle highlightStyle;
    GuiStyle targetStyle;
    GuiStyle hitStyle;
    GuiStyle missStyle;
    GuiStyle missWhiteStyle;
    GuiStyle miss2WhiteStyle;
    GuiStyle destroyedStyle;

private:
    // How the controls that follow look and answer: pressable; looking normal but ignoring
    // presses (the doubled alpha cancels the GUI's half opacity for disabled controls); or
    // ignoring presses and faded.
    enum class Mode { Active, Passive, Dimmed };
    void SetMode(Mode mode);

    bool Running() const;
    bool MyTurn() const;
    bool Portrait() const;
    bool SquarePressable(int code) const;
    void DrawShipPictures(bool destroyedOnly, bool opponent);
    void DrawThemeButton();

    Gui& TheGui() const;
    const BoardPalette& Palette() const;

    GameController& mController;
    GuiSkin mSkin;
    GuiStyle mPictureButtonStyle;
};

}  // namespace gsd
