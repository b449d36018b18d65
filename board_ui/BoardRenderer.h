#pragma once

#include <array>
#include <utility>
#include <vector>

#include "core/SquareGrid.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/gui/GuiStyle.h"
#include "platform/gui/Texture.h"

namespace gsd {

class GameController;
class Gui;
struct BoardPalette;

// Draws the match controller's board with the immediate-mode GUI while the controller is enabled:
// both grids (the opponent's one is the fire control), the ships, the match clock, the theme
// button and the remaining-ships panels, for portrait and landscape. Added to the scene right after
// the controller, so the board is drawn where the controller's turn in the GUI pass would be.
//
// During a match the arrow keys move a target cursor over the enemy grid (from the last square
// fired at, or the middle of the grid in a new match) and Enter or Space fires there, unless the
// keyboard focus rests on a button.
class BoardRenderer : public Component {
public:
    explicit BoardRenderer(GameController& controller);
    ~BoardRenderer() override;

    static BoardRenderer* Instance() { return CurrentInstance<BoardRenderer>(); }

    // Board pictures; one left null draws as nothing.
    const Texture* squareTex = nullptr;
    const Texture* highlightTex = nullptr;
    const Texture* targetTex = nullptr;
    const Texture* hitTex = nullptr;
    std::array<const Texture*, 3> missTex{};  // miss, miss in the white theme, second white-theme miss
    const Texture* destroyedTex = nullptr;
    const Texture* themeSwitchTex = nullptr;

    // The square styles from the pictures above.
    void SetSquaresStyles();

    // The whole board, once per GUI pass; the other drawing steps are parts of it.
    void OnGUI() override;
    void DrawMyGrid();
    void DrawOpponentGrid();
    // The look of a square with that code; an empty one shows the target while the pointer is over it.
    const GuiStyle& StyleForSquare(int code) const;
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

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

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
    // Whether the match takes the arrows, Enter and Space for the target cursor now.
    bool AimsWithKeys() const;
    void AimWithKeys();

    Gui& TheGui() const;
    const BoardPalette& Palette() const;

    GameController& mController;
    GuiSkin mSkin;
    GuiStyle mPictureButtonStyle;
    int mTargetRow = 0;  // the target cursor on the enemy grid
    int mTargetCol = 0;
    bool mWasRunning = false;
};

}  // namespace gsd
