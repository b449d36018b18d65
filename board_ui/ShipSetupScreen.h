#pragma once

#include <cstddef>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/gui/GuiStyle.h"

namespace gsd {

class GameController;
class Gui;
class Ship;
class UiObject;

// What both fleet set-up screens share: while enabled, the local ships follow the mouse or a
// finger onto the own grid (a short touch or a right click turns a ship, a second finger, the wheel
// or a right click turns the held one), and the ships, the play button and the "Random" button are
// drawn above the board. The screens differ in what the play button says and does.
//
// The keyboard does the same: a number key picks that ship of the fleet (Tab the next one, Shift+Tab
// the previous one, past the last to the screen's buttons), the arrows move it square by square with
// the preview a drag shows, R turns it, Enter or Space places it where it fits and Backspace takes
// it back to the dock. A press of the mouse or a finger puts the picked ship back where it was.
class ShipSetupScreen : public Component {
public:
    GuiSkin skin = GuiSkin::Default();
    Ship* placedShip = nullptr;  // the ship held by the finger or mouse
    int placementFingerId = -1;
    float placementTime = 0.0f;  // seconds the ship has been held

    // A preview (or, with `confirm`, a drop) of the held ship at `position` (input coordinates, y up).
    void PlaceShip(bool confirm, Vector2 position);
    // The first local ship whose screen rectangle holds the point (input coordinates), edges included.
    Ship* CheckShipTouch(Vector2 pos) const;
    bool DrawPlayButton();
    bool DrawShipsRandomPositions();

    // A held ship counts as turned after this long; a shorter touch is a tap.
    static constexpr float TAP_SECONDS = 0.2f;

protected:
    explicit ShipSetupScreen(UiObject& setupPanel);

    // The game in set-up, this screen's panel shown over the game background, its input and drawing on.
    void ShowSetup();

    virtual std::string_view PlayButtonText() const = 0;
    // Whether the play button takes presses now.
    virtual bool PlayButtonEnabled() const { return true; }
    virtual void OnPlayPressed() = 0;
    // Drawn first, under the ships (depth 1, the screen's skin).
    virtual void DrawHeader(Gui& /*gui*/) {}

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;

    UiObject& mSetupPanel;

private:
    // The set-up lasts as long as the game is in set-up: once the match starts, or is cleared and
    // its fleet rebuilt, the screen lets go of its ship and turns itself off.
    bool StillSettingUp();
    void FollowMouse(GameController& controller);
    void FollowTouches(GameController& controller);
    void Release();

    void FollowKeys(GameController& controller);
    // The picked ship at its square, previewed on the grid as a drag shows it.
    void PickByKey(GameController& controller, std::size_t index);
    void PreviewKeyShip(GameController& controller);
    // Where the picked ship would lie on the grid.
    bool KeyShipFits(const GameController& controller) const;
    // The picked ship back where it was before it was picked.
    void PutBackKeyShip(GameController& controller);
    // The top-left corner of the own grid's square in input coordinates (y up).
    Vector2 SquareCorner(const GameController& controller, int row, int col) const;

    Ship* mKeyShip = nullptr;  // picked with the keyboard
    int mKeyRow = 0;
    int mKeyCol = 0;
};

}  // namespace gsd
