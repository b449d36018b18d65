/*
 * Lets the player arrange the local fleet by mouse, touch or keyboard, and draws the ships and
 * buttons. Update first makes sure the game is still in set-up, then handles the keys, then either
 * the mouse or the touches. placedShip is the ship held by a pointer and mKeyShip the one picked
 * by key; FollowKeys runs first so that a press puts the key ship back before the pointer code may
 * pick one up. Both kinds of move go through ShipPlacementVector, as a preview while moving and
 * confirmed on the drop. OnGUI draws the ships from their current screen rectangles.
 */
#include "board_ui/ShipSetupScreen.h"

#include <algorithm>

#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"
#include "shell/ShellScreens.h"

namespace gsd {

namespace {

UiRect Rect(int x, int y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

// The play button and "Random" are one kind of button: one size and one font. At this height both
// fit above the grid in landscape, however short the screen.
constexpr float kButtonWidth = 285.0f;
constexpr float kButtonHeight = 135.0f;
constexpr float kButtonFontSize = 45.0f;
// Their distance from the top of the screen, and the play button's from the grid below it.
constexpr float kButtonMargin = 20.0f;

bool Portrait(const Screen& screen) { return screen.width < screen.height; }

}  // namespace

ShipSetupScreen::ShipSetupScreen(UiObject& setupPanel) : mSetupPanel(setupPanel) {}

void ShipSetupScreen::Awake() {
    // Off until shown: the main menu comes first.
    SetEnabled(false);
}

// The state is set before the screen is enabled, because Update and OnGUI switch it off again
// whenever the game is not in set-up.
void ShipSetupScreen::ShowSetup() {
    if (GameController* controller = GameController::Instance())
        controller->gameState = GameController::GameState::Setup;
    PanelNavigator* ui = CurrentInstance<PanelNavigator>();
    if (ui) ui->ShowPanel(mSetupPanel);
    Release();  // a ship held before belongs to a fleet that may since have been rebuilt
    SetEnabled(true);
    if (ui) ui->SetBgPanelImage(1);
}

void ShipSetupScreen::OnDisable() { Release(); }

// Not a plain query: when the answer is no it disables the screen, so callers must return at once.
bool ShipSetupScreen::StillSettingUp() {
    const GameController* controller = GameController::Instance();
    if (controller && controller->gameState == GameController::GameState::Setup) return true;
    SetEnabled(false);
    return false;
}

void ShipSetupScreen::Release() {
    placedShip = nullptr;
    placementFingerId = -1;
    mKeyShip = nullptr;
}

void ShipSetupScreen::PlaceShip(bool confirm, Vector2 position) {
    GameController* controller = GameController::Instance();
    if (!controller || !placedShip) return;
    // The grid holds at most the preview of this one ship.
    controller->ResetGrid();
    controller->ShipPlacementVector(*placedShip, position, confirm);
}

Ship* ShipSetupScreen::CheckShipTouch(Vector2 pos) const {
    GameController* controller = GameController::Instance();
    if (!controller) return nullptr;
    const float x = pos.x;
    // Input runs y up but ship rectangles run y down: on a screen 1000 high, a pointer at y 900 is
    // tested at 100.
    const float y = static_cast<float>(GetScene().GetScreen().height) - pos.y;
    for (Ship& ship : controller->ships) {
        if (x >= static_cast<float>(ship.x) && x <= static_cast<float>(ship.x + ship.width) &&
            y >= static_cast<float>(ship.y) && y <= static_cast<float>(ship.y + ship.height))
            return &ship;
    }
    return nullptr;
}

void ShipSetupScreen::Update() {
    GameController* controller = GameController::Instance();
    if (!controller || !StillSettingUp()) return;
    FollowKeys(*controller);
    if (GetScene().GetInput().TouchCount() == 0)
        FollowMouse(*controller);
    else
        FollowTouches(*controller);
    // The held ship follows the pointer although nothing else may change.
    if (placedShip) GetScene().RequestNextFrame();
}

// A left press picks the ship under the pointer and the release drops it. Release then clears
// placedShip, so the preview at the end does not run after a drop.
void ShipSetupScreen::FollowMouse(GameController& controller) {
    const Input& input = GetScene().GetInput();
    const Vector2 mouse = input.MousePosition();
    if (input.GetMouseButtonDown(Input::kLeftButton)) {
        placedShip = CheckShipTouch(mouse);
    } else if (input.GetMouseButtonUp(Input::kLeftButton) && placedShip) {
        PlaceShip(true, mouse);
        Release();
    }
    // The right button turns the held ship as the wheel does, and otherwise the one under the
    // pointer as a tap does.
    const bool rightClick = input.GetMouseButtonDown(Input::kRightButton);
    if (rightClick && !placedShip) {
        if (Ship* ship = CheckShipTouch(mouse)) controller.ChangeShipOrientationIfPossible(*ship);
        return;
    }
    if (rightClick || input.MouseScrollDelta().y != 0.0f) {
        if (!placedShip) return;
        placedShip->ChangeOrientation();
        PlaceShip(false, mouse);
    }
    if (placedShip) PlaceShip(false, mouse);
}

void ShipSetupScreen::FollowTouches(GameController& controller) {
    Scene& scene = GetScene();
    const float h = static_cast<float>(scene.GetScreen().height);
    // Added before the touches are read, so the frame in which the finger lifts counts towards the
    // hold.
    if (placedShip) placementTime += scene.DeltaTime();
    for (const Touch& touch : scene.GetInput().Touches()) {
        if (touch.phase == TouchPhase::Began) {
            if (!placedShip) {
                // The finger is recorded even when it touches no ship; placedShip then stays null
                // and the next new touch starts over.
                placementFingerId = touch.fingerId;
                placementTime = 0.0f;
                placedShip = CheckShipTouch(touch.position);
            } else {
                // A second finger turns the held ship where it is.
                placedShip->ChangeOrientation();
                // The ship's own corner, turned back to y up, is the position, so the turn does
                // not pull it to the second finger.
                PlaceShip(false, {static_cast<float>(placedShip->x), h - static_cast<float>(placedShip->y)});
            }
            continue;
        }
        // Only the finger that picked the ship may move or drop it.
        if (!placedShip || touch.fingerId != placementFingerId) continue;
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            // A hold of 0.15 s turns the ship, one of 0.25 s drops it. Movement is previewed only
            // past the same limit, so a tap does not drag the ship along.
            if (placementTime < TAP_SECONDS)
                controller.ChangeShipOrientationIfPossible(*placedShip);
            else
                PlaceShip(true, touch.position);
            Release();
        } else if (touch.phase == TouchPhase::Moved && placementTime > TAP_SECONDS) {
            PlaceShip(false, touch.position);
        }
    }
}

void ShipSetupScreen::FollowKeys(GameController& controller) {
    Scene& scene = GetScene();
    Input& input = scene.GetInput();
    if (mKeyShip && (input.Pointer().pressed || input.TouchCount() > 0)) {
        PutBackKeyShip(controller);
        return;
    }
    if (placedShip) return;  // the mouse or a finger holds a ship

    const std::size_t count = controller.ships.size();
    for (int i = 0; i < kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        const int digit = KeyDigit(key);
        // Digits count ships from 1: with five ships, 5 picks index 4 and 6 is ignored.
        if (digit == 0 || !input.GetKeyDown(key) || static_cast<std::size_t>(digit) > count) continue;
        input.ConsumeKey(key);
        PickByKey(controller, static_cast<std::size_t>(digit - 1));
    }
    if (input.GetKeyDown(Key::Tab) && count > 0) {
        const bool back = input.GetKey(Key::Shift);
        if (mKeyShip) {
            // The index comes from the pointer's place in the vector, so mKeyShip must point into
            // controller.ships.
            const auto at = static_cast<std::size_t>(mKeyShip - controller.ships.data());
            // At either end Tab is left unconsumed, so the focus can move on: with five ships, Tab
            // leaves from index 4 and Shift+Tab from index 0.
            if (back ? at == 0 : at + 1 == count) {
                PutBackKeyShip(controller);  // on to the buttons
            } else {
                input.ConsumeKey(Key::Tab);
                PickByKey(controller, back ? at - 1 : at + 1);
            }
        } else if (!scene.GetFocus().OnStop()) {
            // The fleet is entered only while the focus is on no stop; Tab enters at the first
            // ship, Shift+Tab at the last.
            input.ConsumeKey(Key::Tab);
            PickByKey(controller, back ? count - 1 : 0);
        }
    }
    if (!mKeyShip) return;

    // Reads the key before consuming it. These keys are taken in each frame that reaches here with
    // a picked ship, pressed or not.
    const auto pressed = [&input](Key key) {
        const bool down = input.GetKeyDown(key);
        input.ConsumeKey(key);
        return down;
    };
    const int dRow = (pressed(Key::Down) ? 1 : 0) - (pressed(Key::Up) ? 1 : 0);
    const int dCol = (pressed(Key::Right) ? 1 : 0) - (pressed(Key::Left) ? 1 : 0);
    const bool turn = pressed(Key::R);
    // Enter and Space are read into separate variables: in one || expression an Enter press would
    // skip the call that consumes Space.
    const bool enter = pressed(Key::Enter);
    const bool space = pressed(Key::Space);
    const bool place = enter || space;
    const bool dock = pressed(Key::Backspace);
    // Turned before clamping, because the limits depend on how the ship lies: on a grid of 10, a
    // horizontal ship of size 4 may start at column 6 at most, a vertical one at row 6.
    if (turn) mKeyShip->ChangeOrientation();
    // The whole ship stays on the grid.
    const int n = controller.GridSize();
    mKeyRow = std::clamp(mKeyRow + dRow, 0, n - (mKeyShip->Horizontal() ? 1 : mKeyShip->size));
    mKeyCol = std::clamp(mKeyCol + dCol, 0, n - (mKeyShip->Horizontal() ? mKeyShip->size : 1));
    PreviewKeyShip(controller);
    if (place && KeyShipFits(controller)) {
        controller.ResetGrid();
        controller.ShipPlacementVector(*mKeyShip, SquareCorner(controller, mKeyRow, mKeyCol), true);
        mKeyShip = nullptr;
    } else if (dock) {
        controller.ResetGrid();
        // The placed flag is cleared first, so that the reset takes the ship to the dock;
        // PutBackKeyShip leaves the flag alone to return it where it was.
        mKeyShip->SetPlaced(false);
        mKeyShip->ResetPosition();
        mKeyShip = nullptr;
    }
}

void ShipSetupScreen::PickByKey(GameController& controller, std::size_t index) {
    if (mKeyShip) PutBackKeyShip(controller);
    mKeyShip = &controller.ships[index];
    GetScene().GetFocus().TakeKeyboard();
    if (mKeyShip->Placed()) {
        mKeyRow = mKeyShip->row;
        mKeyCol = mKeyShip->col;
    } else {
        // From the dock (lying across) onto the first square where it fits, if any.
        const int n = controller.GridSize();
        bool found = false;
        for (int row = 0; row < n && !found; ++row) {
            for (int col = 0; col + mKeyShip->size <= n && !found; ++col) {
                // Set before the test, since KeyShipFits reads mKeyRow and mKeyCol. A ship of size
                // 4 on a grid of 10 is tried at columns 0 to 6 of each row until one fits.
                mKeyRow = row;
                mKeyCol = col;
                found = KeyShipFits(controller);
            }
        }
        // The loops leave the last square tried, so a failed search is sent to the top-left corner
        // instead.
        if (!found) mKeyRow = mKeyCol = 0;
    }
    PreviewKeyShip(controller);
}

void ShipSetupScreen::PreviewKeyShip(GameController& controller) {
    controller.ResetGrid();
    controller.ShipPlacementVector(*mKeyShip, SquareCorner(controller, mKeyRow, mKeyCol), false);
}

bool ShipSetupScreen::KeyShipFits(const GameController& controller) const {
    for (const Vector2& cell : controller.GetShipTmpPositions(*mKeyShip, mKeyRow, mKeyCol)) {
        if (!controller.IsPositionAvailable(*mKeyShip, static_cast<int>(cell.y), static_cast<int>(cell.x)))
            return false;
    }
    return true;
}

void ShipSetupScreen::PutBackKeyShip(GameController& controller) {
    controller.ResetGrid();
    mKeyShip->ResetPosition();
    mKeyShip = nullptr;
}

// Grid rows run downwards and input upwards, hence the subtraction from the height: height 1000,
// offset 200, row 2 and squares of 60 give y = 1000 - 320 = 680.
Vector2 ShipSetupScreen::SquareCorner(const GameController& controller, int row, int col) const {
    const int s = controller.SquareSize();
    const float h = static_cast<float>(GetScene().GetScreen().height);
    return {static_cast<float>(controller.myGridOffsetX + col * s),
            h - static_cast<float>(controller.myGridOffsetY + row * s)};
}

void ShipSetupScreen::OnGUI() {
    GameController* controller = GameController::Instance();
    if (!controller || !StillSettingUp()) return;
    Gui& gui = GetScene().GetGui();
    gui.depth = 1;
    gui.skin = &skin;
    DrawHeader(gui);
    skin.button.fontSize = Gu::Dim(50);

    // Docked ships of one type lie on top of each other.
    for (const Ship& ship : controller->ships)
        gui.DrawTexture(Rect(ship.x, ship.y, ship.width, ship.height), ship.GetTexture());
    if (mKeyShip)
        gui.DrawFocusOutline(Rect(mKeyShip->x, mKeyShip->y, mKeyShip->width, mKeyShip->height),
                             KeyboardFocus::OutlineWidth(GetScene().GetScreen()));

    if (controller->AllShipsPlaced()) {
        const bool wasEnabled = gui.enabled;
        // Disables the play button alone; the flag is restored so that Random still takes presses.
        if (!PlayButtonEnabled()) gui.enabled = false;
        if (DrawPlayButton()) OnPlayPressed();
        gui.enabled = wasEnabled;
    }
    if (DrawShipsRandomPositions()) {
        mKeyShip = nullptr;  // every ship goes somewhere new
        controller->DeployRandomShipsPosition();
    }
}

bool ShipSetupScreen::DrawPlayButton() {
    GameController* controller = GameController::Instance();
    if (!controller) return false;
    const Screen& screen = GetScene().GetScreen();
    skin.button.fontSize = Gu::Dim(kButtonFontSize);
    const int width = Gu::Dim(kButtonWidth);
    const int height = Gu::Dim(kButtonHeight);
    // Just above the grid in portrait; in landscape on the top row, level with "Random".
    const int margin = Gu::Dim(kButtonMargin);
    const int y = Portrait(screen) ? controller->myGridOffsetY - height - margin : margin;
    return GetScene().GetGui().Button(Rect(screen.width / 2 - width / 2, y, width, height), PlayButtonText());
}

bool ShipSetupScreen::DrawShipsRandomPositions() {
    const Screen& screen = GetScene().GetScreen();
    skin.button.fontSize = Gu::Dim(kButtonFontSize);
    const int width = Gu::Dim(kButtonWidth);
    const int height = Gu::Dim(kButtonHeight);
    const int x = Portrait(screen) ? screen.width / 2 - width / 2 : screen.width - width - Gu::Dim(200);
    return GetScene().GetGui().Button(Rect(x, Gu::Dim(kButtonMargin), width, height), "Random");
}

}  // namespace gsd
