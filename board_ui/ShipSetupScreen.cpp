#include "board_ui/ShipSetupScreen.h"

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

bool ShipSetupScreen::StillSettingUp() {
    const GameController* controller = GameController::Instance();
    if (controller && controller->gameState == GameController::GameState::Setup) return true;
    SetEnabled(false);
    return false;
}

void ShipSetupScreen::Release() {
    placedShip = nullptr;
    placementFingerId = -1;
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
    if (GetScene().GetInput().TouchCount() == 0)
        FollowMouse(*controller);
    else
        FollowTouches(*controller);
    // The held ship follows the pointer although nothing else may change.
    if (placedShip) GetScene().RequestNextFrame();
}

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
    if (placedShip) placementTime += scene.DeltaTime();
    for (const Touch& touch : scene.GetInput().Touches()) {
        if (touch.phase == TouchPhase::Began) {
            if (!placedShip) {
                placementFingerId = touch.fingerId;
                placementTime = 0.0f;
                placedShip = CheckShipTouch(touch.position);
            } else {
                // A second finger turns the held ship where it is.
                placedShip->ChangeOrientation();
                PlaceShip(false, {static_cast<float>(placedShip->x), h - static_cast<float>(placedShip->y)});
            }
            continue;
        }
        if (!placedShip || touch.fingerId != placementFingerId) continue;
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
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

    if (controller->AllShipsPlaced()) {
        const bool wasEnabled = gui.enabled;
        if (!PlayButtonEnabled()) gui.enabled = false;
        if (DrawPlayButton()) OnPlayPressed();
        gui.enabled = wasEnabled;
    }
    if (DrawShipsRandomPositions()) controller->DeployRandomShipsPosition();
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
