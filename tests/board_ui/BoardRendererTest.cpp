/*
 * Checks what the board draws and how it answers presses and keys, by running whole frames in a
 * test world and reading the draw list afterwards. A table covers each state and orientation, and
 * the later tests go into square pictures, firing, the quit dialog, the theme button, the keyboard
 * cursor and the panels of remaining ships. Square states, the current player and sunk ships are
 * often set by hand, so a frame must be stepped before the change can be seen. Positions are exact
 * pixels worked out from the layout for 1080 x 1920 and 1920 x 1080.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/board_ui/BoardFixture.h"

namespace gsd::test {
namespace {

using State = GameController::GameState;

// Hidden stands both for a control that is not drawn and for one whose look fits none of the other
// three.
enum class Mode { Hidden, Active, Passive, Dimmed };

// Lets a failed comparison print words instead of enum numbers.
const char* Name(Mode mode) {
    switch (mode) {
        case Mode::Hidden: return "hidden";
        case Mode::Active: return "active";
        case Mode::Passive: return "passive";
        case Mode::Dimmed: return "dimmed";
    }
    return "?";
}

// How a drawn control looks and answers, in the terms of the three drawing modes.
Mode ModeOf(const GuiDrawItem* item) {
    if (!item) return Mode::Hidden;
    // An enabled control with a tint that is not fully opaque fits no mode, so it reads as hidden
    // and fails any check that expects it to show.
    if (item->enabled) return item->tint.a == 1.0f ? Mode::Active : Mode::Hidden;
    // For a disabled control the overall opacity is asked first; only one that is not fully opaque
    // is then measured by its tint, where 0.7 means dimmed.
    if (item->Opacity() == 1.0f) return Mode::Passive;
    return item->tint.a == 0.7f ? Mode::Dimmed : Mode::Hidden;
}

using BoardDrawing = BoardFixture;

// What one row expects to see. The centring flag is compared only when the own grid is shown, so
// its value means nothing in rows where that grid is hidden.
struct Visible {
    bool clock;
    Mode ownGrid;
    bool ownGridCentred;
    bool ownShips;
    Mode opponentGrid;
    const char* heading;  // portrait only
    int panelPictures;    // remaining-ship pictures (four types a fleet)
};

struct DrawingCase {
    const char* name;
    BoardWorld::Size size;
    State state;
    bool myTurn;
    Visible expected;
};

// What the board shows in each state and orientation.
TEST(BoardDrawingTable, EachStateAndOrientationShowsItsParts) {
    const BoardWorld::Size P = BoardWorld::kPortrait;
    const BoardWorld::Size L = BoardWorld::kLandscape;
    const char* enemy = "Enemy's remaining ships:";
    const char* yours = "Your remaining ships:";
    // Portrait shows one grid at a time, the one being fired at, with the four pictures of that
    // fleet. Landscape shows both grids, dims the one not being fired at, and has eight pictures
    // for the two fleets.
    const DrawingCase cases[] = {
        {"menu P", P, State::Menu, true, {false, Mode::Hidden, false, false, Mode::Hidden, nullptr, 0}},
        {"menu L", L, State::Menu, true, {false, Mode::Hidden, false, false, Mode::Hidden, nullptr, 0}},
        {"ended P", P, State::Ended, true, {false, Mode::Hidden, false, false, Mode::Hidden, nullptr, 0}},
        {"setup P", P, State::Setup, true, {false, Mode::Passive, true, false, Mode::Hidden, nullptr, 0}},
        {"setup L", L, State::Setup, true, {false, Mode::Passive, true, false, Mode::Hidden, nullptr, 0}},
        {"own turn P", P, State::Running, true, {true, Mode::Hidden, false, false, Mode::Active, enemy, 4}},
        {"own turn L", L, State::Running, true, {true, Mode::Dimmed, false, true, Mode::Active, nullptr, 8}},
        {"their turn P", P, State::Running, false, {true, Mode::Passive, true, true, Mode::Hidden, yours, 4}},
        {"their turn L", L, State::Running, false, {true, Mode::Passive, false, true, Mode::Dimmed, nullptr, 8}},
    };
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld world(c.size);
        GameController& gc = *world.gc;
        // Only a running row needs fleets and a started match; the other states are simply written
        // into the controller afterwards.
        if (c.state == State::Running) world.StartMatch();
        gc.gameState = c.state;
        if (!c.myTurn) {
            // The opponent's turn is set by hand rather than reached by a shot, so no square
            // changes except the two marked below.
            gc.currentPlayer = gc.OpponentPlayer();
            gc.clickEnabled = false;
        }
        // The grids tell apart by a marked corner: a hit on the own grid, a miss on the other.
        gc.mySquareState(0, 0) = GameController::SQUARE_HIT;
        gc.opponentSquareState(0, 0) = GameController::SQUARE_MISS;
        // No time passes in this frame, so the state set above is what gets drawn.
        world.scene.Step(0.0f);

        const Visible& e = c.expected;
        const int g = gc.SquareSize() * gc.GridSize();
        // In portrait this is (1080 − 10 × 78) / 2 = 150.
        const int centredX = (c.size.width - g) / 2;
        const int y = gc.myGridOffsetY;
        EXPECT_EQ(world.LabelStartingWith("Time: ") != nullptr, e.clock);

        const GuiDrawItem* ownCorner = world.SquareAt(gc.myGridOffsetX, y, 0, 0);
        // A button at that place could belong to either grid, so the marked picture has to match
        // as well.
        const bool ownShown = ownCorner && ownCorner->background == &world.art.hit;
        EXPECT_EQ(ownShown, e.ownGrid != Mode::Hidden);
        if (ownShown) {
            EXPECT_EQ(gc.myGridOffsetX == centredX, e.ownGridCentred);
            // Looks at an unmarked square, because a square already fired at is passive even on a
            // grid that takes presses.
            EXPECT_STREQ(Name(ModeOf(world.SquareAt(gc.myGridOffsetX, y, 5, 5))), Name(e.ownGrid));
        }
        const auto shipPictures = world.DrawnWhere([&](const GuiDrawItem& item) {
            return item.control == GuiControl::Texture && item.depth == 2 &&
                   std::any_of(gc.ships.begin(), gc.ships.end(), [&](const Ship& ship) {
                       return item.rect == UiRect{static_cast<float>(ship.x), static_cast<float>(ship.y),
                                                  static_cast<float>(ship.width), static_cast<float>(ship.height)};
                   });
        });
        // A fleet has six ships of four types, since the two shortest types come in pairs.
        EXPECT_EQ(shipPictures.size(), e.ownShips ? 6u : 0u);

        const GuiDrawItem* opponentCorner = world.SquareAt(gc.opponentGridOffsetX, gc.opponentGridOffsetY, 0, 0);
        const bool opponentShown = opponentCorner && opponentCorner->background == &world.art.miss;
        EXPECT_EQ(opponentShown, e.opponentGrid != Mode::Hidden);
        if (opponentShown) {
            EXPECT_STREQ(Name(ModeOf(world.OpponentSquare(5, 5))), Name(e.opponentGrid));
        }

        // Searching for both headings also catches one that appears where none belongs, which a
        // search for the expected text alone would miss.
        const bool anyHeading =
            world.LabelStartingWith("Enemy's remaining ships:") || world.LabelStartingWith("Your remaining ships:");
        EXPECT_EQ(anyHeading, e.heading != nullptr);
        if (e.heading) {
            EXPECT_NE(world.LabelStartingWith(e.heading), nullptr);
        }

        const int sq = gc.SquareSize();
        // The shorter side decides: a ship in a panel is thinner than a square, however long it
        // is.
        const auto panelPictures = world.DrawnWhere([&](const GuiDrawItem& item) {
            return item.control == GuiControl::Texture && item.depth == 2 &&
                   std::min(item.rect.width, item.rect.height) < static_cast<float>(sq);
        });
        EXPECT_EQ(static_cast<int>(panelPictures.size()), e.panelPictures);

        const auto themeButtons = world.DrawnWhere([&](const GuiDrawItem& item) {
            return item.control == GuiControl::Button && item.image == &world.art.themeSwitch && item.enabled;
        });
        EXPECT_EQ(themeButtons.size(), (c.state == State::Setup || c.state == State::Running) ? 1u : 0u);
    }
}

TEST_F(BoardDrawing, TheBoardSitsBelowTheScreensAboveIt) {
    StartMatch();
    const auto depths = DrawnWhere([](const GuiDrawItem& item) { return item.depth != 2; });
    EXPECT_TRUE(depths.empty()) << "the board draws at depth 2 only";
    // Proves that the board was drawn at all; an empty draw list would pass the depth check too.
    EXPECT_NE(OpponentSquare(0, 0), nullptr);
}

TEST_F(BoardDrawing, SquaresShowTheirCodeAndTheTargetOnHover) {
    StartMatch();
    gc->opponentSquareState(1, 0) = GameController::SQUARE_HIT;
    gc->opponentSquareState(1, 1) = GameController::SQUARE_MISS;
    gc->opponentSquareState(1, 2) = GameController::SQUARE_MISS_2;
    gc->opponentSquareState(1, 3) = GameController::SQUARE_DESTROYED;
    gc->opponentSquareState(1, 4) = GameController::SQUARE_HIGHLIGHT;
    // A code without a picture of its own, expected to fall back to the plain square.
    gc->opponentSquareState(1, 5) = 9;
    const struct {
        GameController::GameTheme theme;
        int col;
        const Texture* picture;
    } cases[] = {
        {GameController::GameTheme::Normal, 0, &art.hit},       {GameController::GameTheme::Normal, 1, &art.miss},
        {GameController::GameTheme::Normal, 2, &art.miss},      {GameController::GameTheme::Normal, 3, &art.destroyed},
        {GameController::GameTheme::Normal, 4, &art.highlight}, {GameController::GameTheme::Normal, 5, &art.square},
        {GameController::GameTheme::White, 1, &art.missWhite},  {GameController::GameTheme::White, 2, &art.miss2White},
    };
    // The second kind of miss looks like the first in the normal theme and has its own picture
    // only in the white one.
    for (const auto& c : cases) {
        gc->SetTheme(c.theme);
        scene.Step(0.0f);
        const GuiDrawItem* square = OpponentSquare(1, c.col);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->background, c.picture) << "column " << c.col << " theme " << static_cast<int>(c.theme);
    }

    // The empty square under the pointer shows the target picture.
    scene.GetInput().MouseMove({OpponentSquareRect(6, 6).x + 1.0f, OpponentSquareRect(6, 6).y + 1.0f});
    // The pointer lies one pixel inside the square's corner, and a new frame is needed before the
    // hover shows.
    scene.Step(0.0f);
    EXPECT_EQ(OpponentSquare(6, 6)->background, &art.target);
    EXPECT_EQ(OpponentSquare(6, 7)->background, &art.square);
}

TEST_F(BoardDrawing, DuringTheOwnTurnOnlyEmptySquaresOfTheOpponentTakePresses) {
    StartMatch();
    gc->opponentSquareState(2, 3) = GameController::SQUARE_MISS;
    scene.Step(0.0f);
    EXPECT_STREQ(Name(ModeOf(OpponentSquare(2, 3))), "passive");
    EXPECT_STREQ(Name(ModeOf(OpponentSquare(2, 4))), "active");

    // A press on the square already fired at does nothing.
    scene.GetInput().Injector().Press(OpponentSquareRect(2, 3));
    PlayInput();
    // Hits and misses are added up because the fleet is placed at random, so the test cannot know
    // which one a shot will be.
    EXPECT_EQ(gc->ShotMissCount() + gc->ShotHitCount(), 0);
    EXPECT_TRUE(gc->clickEnabled);

    // A press on an empty square fires there.
    scene.GetInput().Injector().Press(OpponentSquareRect(2, 4));
    PlayInput();
    EXPECT_EQ(gc->ShotMissCount() + gc->ShotHitCount(), 1);
    EXPECT_NE(gc->opponentSquareState(2, 4), GameController::SQUARE_EMPTY);

    // During the hand-over that follows nothing fires, although the squares still look pressable.
    EXPECT_FALSE(gc->clickEnabled);
    // This is the square that was passive before the shot, so the look alone does not tell whether
    // a press will count; clickEnabled does.
    EXPECT_STREQ(Name(ModeOf(OpponentSquare(2, 3))), "active");
    scene.GetInput().Injector().Press(OpponentSquareRect(7, 7));
    PlayInput();
    EXPECT_EQ(gc->ShotMissCount() + gc->ShotHitCount(), 1);
    EXPECT_EQ(gc->opponentSquareState(7, 7), GameController::SQUARE_EMPTY);
}

TEST_F(BoardDrawing, NothingIsDrawnOrFiredWhileTheQuitDialogIsOpen) {
    StartMatch();
    const UiRect target = OpponentSquareRect(4, 4);
    quitDialog->Show();
    scene.GetInput().Injector().Press(target);
    PlayInput();
    EXPECT_TRUE(DrawnWhere([](const GuiDrawItem& item) { return item.depth == 2; }).empty());
    EXPECT_EQ(gc->opponentSquareState(4, 4), GameController::SQUARE_EMPTY);

    quitDialog->Hide();
    scene.Step(0.0f);
    // The board comes back once the dialog is closed, so its absence above was due to the dialog.
    EXPECT_NE(OpponentSquare(4, 4), nullptr);
}

TEST_F(BoardDrawing, TheThemeButtonSwitchesTheTheme) {
    gc->gameState = GameController::GameState::Setup;
    scene.Step(0.0f);
    const auto buttons = DrawnWhere([&](const GuiDrawItem& item) { return item.image == &art.themeSwitch; });
    ASSERT_EQ(buttons.size(), 1u);
    // Top-right corner: Dim(110) = 95 wide, Dim(10) = 8 from the edges on 1080 x 1920.
    EXPECT_EQ(buttons[0]->rect, (UiRect{1080 - 95 - 8, 8, 95, 95}));
    scene.GetInput().Injector().Press(buttons[0]->rect);
    PlayInput();
    EXPECT_EQ(gc->Theme(), GameController::GameTheme::White);
    scene.GetInput().Injector().Press(buttons[0]->rect);
    PlayInput();
    EXPECT_EQ(gc->Theme(), GameController::GameTheme::Normal);
}

class BoardKeys : public BoardFixture {
protected:
    // Inside this class the method hides the type of the same name, hence gsd::Key here.
    // Key::Right in the tests still finds the type, because a name before :: ignores functions.
    void Key(gsd::Key key) {
        scene.GetInput().Injector().KeyStroke(key);
        PlayInput();
    }
    void WaitForMyTurn() {
        // At most 600 frames of 1/60 second, ten seconds of game time, so a turn that never
        // returns fails the test instead of hanging it.
        for (int i = 0; i < 600 && !(gc->clickEnabled && gc->currentPlayer == gc->MyPlayer()); ++i)
            scene.Step(1.0f / 60.0f);
        ASSERT_TRUE(gc->clickEnabled);
    }
    // The cursor is drawn like the keyboard focus: a veil over the square, on top of everything.
    bool CursorOn(int row, int col) {
        // The lowest possible depth is the topmost one, which tells the veil from the square's own
        // button at depth 2 with the same rectangle.
        return !DrawnWhere([&](const GuiDrawItem& item) {
                    return item.depth == std::numeric_limits<int>::min() && item.rect == OpponentSquareRect(row, col);
                }).empty();
    }
    // True for a hit and a miss alike, since the outcome depends on where the fleet lies.
    bool Fired(int row, int col) const { return gc->opponentSquareState(row, col) != GameController::SQUARE_EMPTY; }
};

TEST_F(BoardKeys, ArrowsMoveATargetCursorFromTheMiddleOrTheLastTargetAndEnterFiresThere) {
    StartMatch();
    EXPECT_FALSE(CursorOn(4, 4)) << "no cursor before a key is used";
    // The first arrow already moves the cursor, so it goes from the middle (4, 4) straight to (4,
    // 5) and is never seen on (4, 4).
    Key(Key::Right);
    EXPECT_TRUE(CursorOn(4, 5)) << "a new match aims at the middle";
    Key(Key::Enter);
    EXPECT_TRUE(Fired(4, 5));

    WaitForMyTurn();
    // Besides hiding the cursor, this shot becomes the starting point for the next arrow: Up from
    // (7, 2) leads to (6, 2).
    scene.GetInput().Injector().Press(OpponentSquareRect(7, 2));
    PlayInput();
    ASSERT_TRUE(Fired(7, 2));
    EXPECT_FALSE(CursorOn(7, 2)) << "a finger hides the cursor";
    WaitForMyTurn();
    Key(Key::Up);
    EXPECT_TRUE(CursorOn(6, 2)) << "on from the last square fired at";
    Key(Key::Space);
    EXPECT_TRUE(Fired(6, 2));

    WaitForMyTurn();
    Key(Key::Tab);
    // The focus describes the button by the name of its texture, as given in the fixture's
    // pictures.
    ASSERT_EQ(scene.GetFocus().Describe(), "theme_switch");
    Key(Key::Enter);
    EXPECT_EQ(gc->Theme(), GameController::GameTheme::White) << "Enter presses the focused button";
    // The three shots are those at (4, 5), (7, 2) and (6, 2).
    EXPECT_EQ(gc->ShotMissCount() + gc->ShotHitCount(), 3) << "and fires nothing";
    // The cursor kept its place while the button had the focus, so Left goes from (6, 2) to (6,
    // 1).
    Key(Key::Left);
    Key(Key::Enter);
    EXPECT_TRUE(Fired(6, 1)) << "an arrow takes the keyboard back to the grid";
}

// Runs with all ship and square textures unset, in landscape so that both grids and both panels
// are drawn.
TEST(BoardWithoutPictures, DrawsAMatchWithNothingToShow) {
    BoardWorld world(BoardWorld::kLandscape, false);
    world.StartMatch();
    Ship& sunk = world.gc->opponentShips[4];
    // Hits each cell of one ship so that the frame also has to deal with a sunk one. The y value
    // goes first because the row comes before the column.
    for (const Vector2& cell : sunk.GetPositions(false))
        sunk.CheckForHit(static_cast<int>(cell.y), static_cast<int>(cell.x));
    world.scene.Step(0.0f);
    for (const GuiDrawItem& item : world.Drawn()) {
        EXPECT_EQ(item.background, nullptr);
        EXPECT_EQ(item.image, nullptr);
    }
    // Squares are still drawn and can be found by their place, though they carry no picture.
    EXPECT_NE(world.OpponentSquare(9, 9), nullptr);
}

// ---- remaining-ships panels

class RemainingShips : public LandscapeBoardFixture {
protected:
    // Hits the ships directly instead of firing through the controller, so square states, shot
    // counts and the turn stay as they were. Every ship of the given type survives, which means
    // two for a type that comes in pairs.
    void SinkAllBut(std::vector<Ship>& fleet, int typeLeft) {
        for (Ship& ship : fleet)
            if (ship.type != typeLeft)
                for (const Vector2& cell : ship.GetPositions(false))
                    ship.CheckForHit(static_cast<int>(cell.y), static_cast<int>(cell.x));
    }

    // Pictures of the panels: smaller than a square, unlike the ships on the grids.
    std::vector<UiRect> PanelPicturesShowing(const Texture* picture) {
        // The size filter keeps out the same texture drawn on the grid: a lying ship of five
        // measures 155 by 31 in the panel, and its 31 is below the square's 62.
        const auto sq = static_cast<float>(gc->SquareSize());
        std::vector<UiRect> rects;
        for (const GuiDrawItem* item : DrawnWhere([&](const GuiDrawItem& i) {
                 return i.control == GuiControl::Texture && i.image == picture &&
                        std::min(i.rect.width, i.rect.height) < sq;
             }))
            rects.push_back(item->rect);
        return rects;
    }
};

// 1920 x 1080: squareSize 62, unit 31; Dim(20) = 17, Dim(250) = 216, Dim(255) = 220, Dim(10) = 8.
TEST_F(RemainingShips, InLandscapeOneTypeLeftIsShiftedToTheMiddle) {
    StartMatch();
    ASSERT_EQ(gc->SquareSize(), 62);
    SinkAllBut(gc->opponentShips, Ship::TYPE1);
    scene.Step(0.0f);
    // The opponent's lone ship: 1.5 squares right and half a square down; lying, five units long.
    // The own fleet first: four types afloat in two rows and two columns, the pairs counted.
    const UiRect lone{960 + 220 + 93, 17 + 31, 155, 31};
    // Index [0][1][0] is the longest ship, lying, in the normal theme. Its length is 5 × 31 = 155;
    // the lone one starts at half the screen, 960, plus Dim(255) = 220 and 1.5 × 62 = 93, so at
    // 1273.
    EXPECT_EQ(PanelPicturesShowing(&art.ship[0][1][0]), (std::vector<UiRect>{{216, 17, 155, 31}, lone}));
    const auto four = PanelPicturesShowing(&art.ship[1][1][0]);
    const auto three = PanelPicturesShowing(&art.ship[2][1][0]);
    const auto two = PanelPicturesShowing(&art.ship[3][1][0]);
    // The second row lies one square less Dim(10) below the first: 17 + 62 − 8 = 71.
    EXPECT_EQ(four, (std::vector<UiRect>{{216, 17 + 62 - 8, 124, 31}}));
    // The second column starts three squares to the right: 216 + 3 × 62 = 402.
    EXPECT_EQ(three, (std::vector<UiRect>{{216 + 186, 17, 93, 31}}));
    EXPECT_EQ(two, (std::vector<UiRect>{{216 + 186, 17 + 62 - 8, 62, 31}}));
    const auto pairs = DrawnWhere([](const GuiDrawItem& item) { return item.text == "2x"; });
    ASSERT_EQ(pairs.size(), 2u);
    // Right of the picture (Dim(15) = 12), Dim(11) = 9 higher.
    EXPECT_EQ(pairs[0]->rect, (UiRect{216 + 186 + 12 + 93, 17 - 9, 500, 500}));
}

TEST_F(RemainingShips, TheWhiteThemeShowsPlainSquares) {
    StartMatch();
    // The shortest type is left in both fleets, so both panels show one shifted entry and can be
    // checked in a single list.
    SinkAllBut(gc->opponentShips, Ship::TYPE4);
    SinkAllBut(gc->ships, Ship::TYPE4);
    gc->SetTheme(GameController::GameTheme::White);
    scene.Step(0.0f);
    const auto squares = PanelPicturesShowing(&art.square);
    // One type of two ships left in each fleet: two squares of 31 side by side per panel.
    EXPECT_EQ(squares, (std::vector<UiRect>{{216 + 93, 17 + 31, 31, 31},
                                            {216 + 93 + 31, 17 + 31, 31, 31},
                                            {960 + 220 + 93, 17 + 31, 31, 31},
                                            {960 + 220 + 93 + 31, 17 + 31, 31, 31}}));
    // A height of 31 picks out panel pictures only, as ships on the grid are at least a square of
    // 62 high.
    const auto panelShipPictures = DrawnWhere([&](const GuiDrawItem& item) {
        return item.control == GuiControl::Texture && item.rect.height == 31.0f && item.image != &art.square;
    });
    EXPECT_TRUE(panelShipPictures.empty());
}

TEST_F(BoardDrawing, InPortraitTheOpponentsPanelStandsUprightAtTheRight) {
    StartMatch();
    // 1080 x 1920: squareSize 78, unit 31.2; Dim(200) = 172, Dim(5) = 4.
    const auto uprights = DrawnWhere(
        [&](const GuiDrawItem& item) { return item.control == GuiControl::Texture && item.rect.width == 31.0f; });
    // On the own turn portrait shows only the opponent's panel, so there is one picture for each
    // of the four types.
    ASSERT_EQ(uprights.size(), 4u);
    // Multiples of the unit 31.2 with the fraction cut: 5 × 31.2 = 156, 4 × 31.2 = 124.8 gives
    // 124, then 93 and 62.
    const float heights[4] = {156, 124, 93, 62};
    for (int i = 0; i < 4; ++i) {
        // The columns are one square apart and end at the right edge: 768, 846, 924 and 1002.
        EXPECT_EQ(uprights[static_cast<std::size_t>(i)]->rect,
                  (UiRect{static_cast<float>(1080 - 78 * 4 + 78 * i), 172, 31, heights[i]}));
        EXPECT_EQ(uprights[static_cast<std::size_t>(i)]->image, &art.ship[i][0][0]);
    }
    const auto pairs = DrawnWhere([](const GuiDrawItem& item) { return item.text == "2x"; });
    ASSERT_EQ(pairs.size(), 2u);
    // The last column's count stands below its picture rather than beside it: 172 + 62 − 4 = 230.
    EXPECT_EQ(pairs[1]->rect, (UiRect{1080 - 78, 172 + 62 - 4, 500, 500}));
}

}  // namespace
}  // namespace gsd::test
