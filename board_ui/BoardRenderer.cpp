/*
 * Draws the board anew on each GUI pass from the controller's state and hands presses back to it;
 * what it keeps itself is the skin, the styles and the target cursor. OnGUI sets the shared Gui's
 * skin and depth, then draws the clock, the own grid, the theme button, the opponent's grid and
 * the remaining ships, in that order. These steps hand enabled and alpha on through the one Gui
 * object, so a change to one can alter how the next looks and answers. Keys are handled apart, in
 * Update, and end in the same OnOpponentSquarePressed call as a mouse press.
 */
#include "board_ui/BoardRenderer.h"

#include <algorithm>
#include <string>

#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "multiplayer/Chat.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Scene.h"
#include "shell/ShellScreens.h"

namespace gsd {

// The board's words in each theme: light on the dark sea, dark ink on the light chart. The headings
// stay red (the enemy's ships) and green (the own) in shades that read on either background.
struct BoardPalette {
    UiColor text;
    UiColor enemyHeading;
    UiColor ownHeading;
};

namespace {


constexpr BoardPalette kNormalPalette{{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.35f, 0.31f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
constexpr BoardPalette kWhitePalette{{0.0f, 0.0f, 0.0f, 1.0f}, {0.66f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.4f, 0.0f, 1.0f}};

// One picture in both states: hovering changes nothing.
GuiStyle SquareStyle(const char* name, const Texture* normal, const Texture* hover) {
    GuiStyle style;
    style.name = name;
    style.normal.background = normal;
    style.hover.background = hover;
    return style;
}

UiRect Rect(int x, int y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

BoardRenderer::BoardRenderer(GameController& controller) : mController(controller), mSkin(GuiSkin::Default()) {
    mPictureButtonStyle.name = "picture";
    mPictureButtonStyle.alignment = UiAlignment::MiddleCenter;
}

BoardRenderer::~BoardRenderer() { GetScene().UnregisterInstance(this); }

void BoardRenderer::Awake() { GetScene().RegisterInstance(this); }

// The styles take over the texture pointers as they are now, so a picture assigned later shows
// only after another SetSquaresStyles call.
void BoardRenderer::Start() { SetSquaresStyles(); }

void BoardRenderer::Update() {
    const bool running = Running();
    // Only the step from not running to running centres the cursor; during the match it stays
    // where it was left. A grid of 10 gives row and column 4.
    if (running && !mWasRunning) mTargetRow = mTargetCol = (mController.GridSize() - 1) / 2;
    mWasRunning = running;
    if (AimsWithKeys()) AimWithKeys();
}

// The turn is not part of the test, so the cursor can also be moved while the opponent is
// shooting. A scene without a chat counts as one with the chat closed.
bool BoardRenderer::AimsWithKeys() const {
    const Chat* chat = mController.GetScene().Find<Chat>();
    return Running() && mController.Enabled() && !mController.QuitDialogShown() &&
           !(chat && chat->IsChatWindowOpenned());
}

void BoardRenderer::AimWithKeys() {
    Scene& scene = mController.GetScene();
    Input& input = scene.GetInput();
    KeyboardFocus& focus = scene.GetFocus();
    // Opposite keys pressed together cancel out to 0. At the border the clamp below holds the
    // cursor instead of wrapping it: on a grid of 10, Down in row 9 stays in row 9.
    const int dRow = (input.TakeKeyDown(Key::Down) ? 1 : 0) - (input.TakeKeyDown(Key::Up) ? 1 : 0);
    const int dCol = (input.TakeKeyDown(Key::Right) ? 1 : 0) - (input.TakeKeyDown(Key::Left) ? 1 : 0);
    if (dRow != 0 || dCol != 0) {
        focus.TakeKeyboard();
        const int last = mController.GridSize() - 1;
        mTargetRow = std::clamp(mTargetRow + dRow, 0, last);
        mTargetCol = std::clamp(mTargetCol + dCol, 0, last);
    }
    // Enter and Space press the button the focus rests on, if any; otherwise they fire.
    if (!(input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::Space)) || focus.OnStop()) return;
    // The test above only looks at the keys, so a press meant for a focused button is still there
    // for it. Here both are consumed, whichever was pressed, before the shot is passed on.
    input.ConsumeKey(Key::Enter);
    input.ConsumeKey(Key::Space);
    focus.TakeKeyboard();
    mController.OnOpponentSquarePressed(mTargetRow, mTargetCol);
}

void BoardRenderer::SetSquaresStyles() {
    squareStyle = SquareStyle("square", squareTex, squareTex);
    highlightStyle = SquareStyle("highlight", highlightTex, highlightTex);
    targetStyle = SquareStyle("target", squareTex, targetTex);
    hitStyle = SquareStyle("hit", hitTex, hitTex);
    missStyle = SquareStyle("miss", missTex[0], missTex[0]);
    missWhiteStyle = SquareStyle("missWhite", missTex[1], missTex[1]);
    miss2WhiteStyle = SquareStyle("miss2White", missTex[2], missTex[2]);
    destroyedStyle = SquareStyle("destroyed", destroyedTex, destroyedTex);
}

Gui& BoardRenderer::TheGui() const { return mController.GetScene().GetGui(); }

const BoardPalette& BoardRenderer::Palette() const {
    return mController.Theme() == GameController::GameTheme::White ? kWhitePalette : kNormalPalette;
}

// Sets state on the shared Gui that lasts until something sets it again; the colour's red, green
// and blue stay untouched. With the half opacity of disabled controls, Passive comes out at 2.0 *
// 0.5 = 1 and Dimmed at 0.7 * 0.5 = 0.35.
void BoardRenderer::SetMode(Mode mode) {
    Gui& gui = TheGui();
    gui.enabled = mode == Mode::Active;
    gui.color.a = mode == Mode::Active ? 1.0f : (mode == Mode::Passive ? 2.0f : 0.7f);
}

bool BoardRenderer::Running() const { return mController.gameState == GameController::GameState::Running; }

bool BoardRenderer::MyTurn() const { return mController.currentPlayer == mController.MyPlayer(); }

bool BoardRenderer::Portrait() const {
    const Screen& screen = mController.GetScene().GetScreen();
    return screen.width < screen.height;
}

// False only while clicks are taken and the square is not empty. With clickEnabled off or input
// ignored the answer is true for any code, so true alone does not mean that a shot is possible.
bool BoardRenderer::SquarePressable(int code) const {
    return !(mController.clickEnabled && !mController.IgnoreInput() && code != GameController::SQUARE_EMPTY);
}

void BoardRenderer::OnGUI() {
    if (!mController.Enabled() || mController.QuitDialogShown()) return;
    Scene& scene = mController.GetScene();
    Gui& gui = scene.GetGui();
    gui.skin = &mSkin;
    gui.depth = 2;
    // Set on each pass, so a theme change reaches the labels without further work.
    // DrawRemainingShips recolours the label for its headings and puts this colour back.
    mSkin.label.normal.textColor = Palette().text;

    const int w = scene.GetScreen().width;
    if (Running()) {
        mSkin.label.fontSize = Gu::Dim(45);
        mSkin.label.alignment = UiAlignment::UpperCenter;
        gui.Label(Rect(0, Gu::Dim(20), w, 400), "Time: " + mController.ProcessTime());
    } else {
        SetMode(Mode::Passive);
    }
    // The open chat window covers the grids and the theme button, not the remaining ships.
    const Chat* chat = scene.Find<Chat>();
    const bool chatOpen = chat && chat->IsChatWindowOpenned();
    const auto state = mController.gameState;
    if ((state == GameController::GameState::Setup || Running()) && !chatOpen) {
        DrawMyGrid();
        DrawThemeButton();
    }
    if (Running()) {
        if (!chatOpen) DrawOpponentGrid();
        // The own grid can leave alpha at 2, and in portrait on the opponent's turn
        // DrawOpponentGrid returns before changing it. The panels below need plain alpha 1.
        SetMode(Mode::Active);
        DrawRemainingShips();
    }
}

void BoardRenderer::DrawThemeButton() {
    const int w = mController.GetScene().GetScreen().width;
    const int side = Gu::Dim(110);
    if (!TheGui().Button(Rect(w - side - Gu::Dim(10), Gu::Dim(10), side, side), themeSwitchTex,
                         mPictureButtonStyle))
        return;
    const bool white = mController.Theme() == GameController::GameTheme::White;
    // The own grid was already drawn in the old theme on this pass and the label colour was set at
    // its start, so the switch is complete only from the next pass on.
    mController.SetTheme(white ? GameController::GameTheme::Normal : GameController::GameTheme::White);
    if (PanelNavigator* ui = CurrentInstance<PanelNavigator>()) ui->SetBgPanelImage(1);
}

void BoardRenderer::DrawShipPictures(bool destroyedOnly, bool opponent) {
    for (const Ship& ship : opponent ? mController.opponentShips : mController.ships) {
        // For the opponent's fleet this filter keeps the ships still afloat secret: only sunk ones
        // are drawn on the enemy grid.
        if (destroyedOnly && !ship.Destroyed()) continue;
        TheGui().DrawTexture(Rect(ship.x, ship.y, ship.width, ship.height), ship.GetTexture());
    }
}

void BoardRenderer::DrawMyGrid() {
    Gui& gui = TheGui();
    gui.enabled = false;
    const bool running = Running();
    const bool myTurn = running && MyTurn();
    if (myTurn) {
        // The own grid hides during the own turn in portrait: both grids share the place.
        if (Portrait()) {
            // Disabled controls were switched on at the top, so this early way out must undo that
            // as well; otherwise the theme button, drawn next, would ignore presses.
            gui.enabled = true;
            return;
        }
        SetMode(Mode::Dimmed);
    } else {
        SetMode(Mode::Passive);
    }
    // During set-up the set-up screen draws the ships, above the grid.
    if (running) DrawShipPictures(false, false);

    const int n = mController.GridSize();
    const int s = mController.SquareSize();
    const int w = mController.GetScene().GetScreen().width;
    // Outside a match the grid is centred from the current screen width: 10 squares of 50 on a
    // width of 1000 start at 250.
    const int xOffset = running ? mController.myGridOffsetX : (w - s * n) / 2;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            DrawSquare(mController.mySquareState, row, col, s, xOffset, mController.myGridOffsetY);

    // Takes back the dimming, so that the theme button drawn next is not faded.
    if (myTurn) gui.color.a = 1.0f;
    gui.enabled = true;
}

void BoardRenderer::DrawOpponentGrid() {
    const bool myTurn = MyTurn();
    if (myTurn) {
        SetMode(Mode::Active);
    } else {
        if (Portrait()) return;
        SetMode(Mode::Dimmed);
    }
    DrawShipPictures(true, true);

    const int n = mController.GridSize();
    const int s = mController.SquareSize();
    const SquareGrid& squares = mController.opponentSquareState;
    Gui& gui = TheGui();
    gui.focusable = false;  // the target cursor stands in for the keyboard focus here
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            // A square already fired at is shown normally but cannot be pressed.
            const bool locked = !SquarePressable(squares(row, col));
            if (locked) SetMode(Mode::Passive);
            if (DrawSquare(squares, row, col, s, mController.opponentGridOffsetX, mController.opponentGridOffsetY)) {
                mTargetRow = row;
                mTargetCol = col;
                // The squares are read by reference from the controller, so those drawn after this
                // call already show whatever it changed in them.
                mController.OnOpponentSquarePressed(row, col);
            }
            // Without this, the first locked square would leave the ones after it disabled during
            // the own turn.
            if (locked && myTurn) SetMode(Mode::Active);
        }
    }
    gui.focusable = true;
    Scene& scene = mController.GetScene();
    if (scene.GetFocus().Visible()) {
        // Drawn after the loop so that neighbouring squares cannot cover the outline. With squares
        // of 40 and a vertical offset of 100, row 3 puts it at y = 220.
        gui.DrawFocusOutline(Rect(mController.opponentGridOffsetX + mTargetCol * s,
                                  mController.opponentGridOffsetY + mTargetRow * s, s, s),
                             KeyboardFocus::OutlineWidth(scene.GetScreen()));
    }
    if (!myTurn) SetMode(Mode::Active);
}

// The two miss codes differ only in the white theme; the normal theme shows one picture for both.
// A code not listed falls back to the plain square.
const GuiStyle& BoardRenderer::StyleForSquare(int code) const {
    const bool white = mController.Theme() == GameController::GameTheme::White;
    switch (code) {
        case GameController::SQUARE_EMPTY: return targetStyle;
        case GameController::SQUARE_HIT: return hitStyle;
        case GameController::SQUARE_MISS: return white ? missWhiteStyle : missStyle;
        case GameController::SQUARE_MISS_2: return white ? miss2WhiteStyle : missStyle;
        case GameController::SQUARE_DESTROYED: return destroyedStyle;
        case GameController::SQUARE_HIGHLIGHT: return highlightStyle;
        default: return squareStyle;
    }
}

bool BoardRenderer::DrawSquare(const SquareGrid& squareState, int row, int col, int s, int xOffset, int yOffset) {
    // OnGUI draws no grid while the quit dialog shows.
    return TheGui().Button(Rect(xOffset + col * s, yOffset + row * s, s, s), "", StyleForSquare(squareState(row, col)));
}

void BoardRenderer::DrawRemainingShips() {
    Gui& gui = TheGui();
    const int w = mController.GetScene().GetScreen().width;
    const bool portrait = Portrait();
    const bool myTurn = MyTurn();
    mSkin.label.fontSize = Gu::Dim(45);
    if (portrait) {
        // The heading colour must not leak into the ship counts, which DrawPlayerRemainingShips
        // writes with the same label style, so the theme's colour is kept here and restored after
        // the heading.
        const UiColor themeColor = mSkin.label.normal.textColor;
        if (myTurn) {
            mSkin.label.normal.textColor = Palette().enemyHeading;
            mSkin.label.alignment = UiAlignment::UpperRight;
            gui.Label(Rect(0, Gu::Dim(130), w - Gu::Dim(10), 500), "Enemy's remaining ships:");
        } else {
            mSkin.label.normal.textColor = Palette().ownHeading;
            mSkin.label.alignment = UiAlignment::UpperLeft;
            gui.Label(Rect(Gu::Dim(10), Gu::Dim(130), w, 500), "Your remaining ships:");
        }
        mSkin.label.normal.textColor = themeColor;
    }
    // In portrait only the panel of the grid that is hidden.
    const int me = mController.MyPlayer();
    const int opponent = mController.OpponentPlayer();
    // On the own turn in portrait the own grid is hidden, yet the enemy's panel is the one shown,
    // matching the heading above; landscape passes both conditions and shows both panels.
    if (!portrait || !myTurn) DrawPlayerRemainingShips(mController.GetRemainingShips(me), me);
    if (!portrait || myTurn) DrawPlayerRemainingShips(mController.GetRemainingShips(opponent), opponent);
}

void BoardRenderer::DrawPlayerRemainingShips(const std::vector<std::pair<int, int>>& remainingShips, int player) {
    Gui& gui = TheGui();
    // The enemy heading may have left the label aligned to the right; the counts must start at
    // their entry's own corner.
    mSkin.label.alignment = UiAlignment::UpperLeft;
    const int w = mController.GetScene().GetScreen().width;
    const bool portrait = Portrait();
    const bool mine = player == mController.MyPlayer();
    const bool white = mController.Theme() == GameController::GameTheme::White;
    const int sq = mController.SquareSize();
    const int n = static_cast<int>(remainingShips.size());

    for (int i = 0; i < n; ++i) {
        const auto [type, count] = remainingShips[static_cast<std::size_t>(i)];
        const Ship* ship = mController.GetShipByType(type);
        if (!ship) {
            Debug::LogError("Undefined ship");
            // An unknown type ends the whole panel: entries already drawn stay, and the later ones
            // are left out.
            return;
        }
        int x = 0;
        int y = 0;
        float u = 0.0f;
        if (portrait) {
            // Entries stand one square apart. The own ones start at the left margin; the enemy's
            // are pushed right so that n slots end at the screen edge: width 1000, squares of 80
            // and 4 entries give x = 680, 760, 840 and 920.
            x = (mine ? Gu::Dim(30) : w - sq * n) + sq * i;
            y = Gu::Dim(200);
            u = 0.4f * static_cast<float>(sq);
        } else {
            // Two rows of up to two columns; a lone entry or a pair sits in the middle column.
            const int shift = i >= 2 ? 3 * sq : (n > 2 ? 0 : (3 * sq) / 2);
            // Entries fill column by column, even indices above and odd ones below. With squares
            // of 60, four entries have shifts 0, 0, 180 and 180, while a pair has 90 for both. A
            // lone entry also moves down by half a square, to sit between the two rows.
            x = (mine ? Gu::Dim(250) : w / 2 + Gu::Dim(255)) + shift;
            y = Gu::Dim(20) + (i % 2 == 1 ? sq - Gu::Dim(10) : (n == 1 ? sq / 2 : 0));
            u = 0.5f * static_cast<float>(sq);
        }
        const int unit = static_cast<int>(u);
        // Taken from the untruncated unit, so the picture can be slightly longer than the sum of
        // its cells: in landscape, squares of 45 and a ship of size 3 give a unit of 22 but a
        // length of 67.
        const int length = static_cast<int>(u * static_cast<float>(ship->size));

        if (!white) {
            const UiRect rect = portrait ? Rect(x, y, unit, length) : Rect(x, y, length, unit);
            gui.DrawTexture(rect,
                            ship->GetTexture(portrait ? Ship::ORIENTATION_VERTICAL : Ship::ORIENTATION_HORIZONTAL));
        } else {
            // The white theme builds the ship from small board squares in place of its picture,
            // one per unit of size, using the truncated unit so that they join without gaps.
            for (int k = 0; k < ship->size; ++k)
                gui.DrawTexture(portrait ? Rect(x, y + k * unit, unit, unit) : Rect(x + k * unit, y, unit, unit),
                                squareTex);
        }
        // A single ship gets no number. The label box is far larger than the text; only its upper
        // left corner places it, below the ship in portrait and to its right in landscape.
        if (count > 1) {
            const UiRect at = portrait ? Rect(x, y + length - Gu::Dim(5), 500, 500)
                                       : Rect(x + Gu::Dim(15) + length, y - Gu::Dim(11), 500, 500);
            gui.Label(at, std::to_string(count) + "x");
        }
    }
}

}  // namespace gsd
