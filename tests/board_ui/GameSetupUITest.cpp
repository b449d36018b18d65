/*
 * Drives the placing of the fleet before a match by touch, mouse and keys, and checks where ships
 * land, when the preview shows and which buttons appear. A gesture is either queued on the
 * injector and played to its end with PlayInput, or stepped frame by frame so a test can look at
 * it halfway. Tests compare a ship's row and column with its pixel position, since both must agree
 * with the grid as drawn. After placing or resetting ships through the controller, a step is
 * needed before the next input or lookup. The tests outside the fixture open worlds of several
 * sizes to check resizing and the button layout.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "tests/board_ui/BoardFixture.h"

namespace gsd::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// 1080 x 1920: squares of 78 from (150, 656); the ships dock above the grid.
class GameSetupTest : public BoardFixture {
protected:
    GameSetupTest() {
        // The step after Show draws the set-up once, so the first test line finds ships in their
        // docks and buttons in the draw list.
        setup->Show();
        scene.Step(0.0f);
    }

    // Halves are rounded down to whole pixels, which still lies well inside the ship.
    Vector2 CenterOf(const Ship& ship) const {
        return {static_cast<float>(ship.x + ship.width / 2), static_cast<float>(ship.y + ship.height / 2)};
    }
    // A point just inside the top-left corner of a square of the own grid.
    Vector2 InsideSquare(int row, int col) const {
        // Square (2, 1) gives x = 150 + 78 + 10 = 238 and y = 656 + 156 + 10 = 822, the drop point
        // used in the table of drops below.
        const int s = gc->SquareSize();
        return {static_cast<float>(gc->myGridOffsetX + col * s + 10),
                static_cast<float>(gc->myGridOffsetY + row * s + 10)};
    }
    // Counts the preview squares on the whole grid, so a leftover from an earlier position would
    // raise the number too.
    int Highlighted() const {
        int count = 0;
        for (int r = 0; r < gc->GridSize(); ++r)
            for (int c = 0; c < gc->GridSize(); ++c)
                count += gc->mySquareState(r, c) == GameController::SQUARE_HIGHLIGHT;
        return count;
    }
    // Not being placed is not enough: a ship dropped in the wrong place must also be back at its
    // starting point.
    bool Docked(const Ship& ship) const { return !ship.Placed() && ship.x == ship.initX && ship.y == ship.initY; }
};

TEST_F(GameSetupTest, ShowOpensTheSetUpAboveTheBoard) {
    EXPECT_EQ(gc->gameState, GameController::GameState::Setup);
    EXPECT_TRUE(setup->Enabled());
    const Ship& first = gc->ships[0];
    // Matches the ship by texture, depth and exact rectangle, so a copy drawn elsewhere or behind
    // the board does not count.
    const auto ships = DrawnWhere([&](const GuiDrawItem& item) {
        return item.control == GuiControl::Texture && item.depth == 1 && item.image == first.GetTexture() &&
               item.rect == UiRect{static_cast<float>(first.x), static_cast<float>(first.y),
                                   static_cast<float>(first.width), static_cast<float>(first.height)};
    });
    EXPECT_EQ(ships.size(), 1u);
    const GuiDrawItem* random = scene.GetGui().DrawList().FindButton("Random");
    ASSERT_NE(random, nullptr);
    // Dim(285) x Dim(135) = 246 x 116, centred, Dim(20) = 17 from the top.
    EXPECT_EQ(random->rect, (UiRect{540 - 123, 17, 246, 116}));
    EXPECT_EQ(random->depth, 1);
    // The button is not drawn at all, rather than drawn and disabled.
    EXPECT_EQ(scene.GetGui().DrawList().FindButton("Start"), nullptr) << "no play button before the fleet stands";
}

TEST_F(GameSetupTest, ADraggedShipShowsItsPreviewAndLandsWhereItIsDropped) {
    Ship& carrier = gc->ships[0];
    // The ship is gripped at its centre but released with the pointer in square (2, 1), and that
    // is where its first square lands: the pointer, not the grip, decides the place.
    scene.GetInput().Injector().Drag(CenterOf(carrier), InsideSquare(2, 1), 1.0);
    for (int i = 0; i < 46; ++i) scene.Step(kFrame);  // three quarters of the way: over the grid
    EXPECT_EQ(Highlighted(), carrier.size);
    EXPECT_TRUE(scene.NextFrameRequested()) << "a drag keeps the frames coming";
    EXPECT_FALSE(carrier.Placed());

    // Plays the rest of the drag, including the release.
    PlayInput();
    EXPECT_TRUE(carrier.Placed());
    EXPECT_EQ(carrier.row, 2);
    EXPECT_EQ(carrier.col, 1);
    EXPECT_EQ(Highlighted(), 0) << "the preview goes with the drop";
    // With the ship down nothing moves any more, so no further frame is asked for.
    EXPECT_FALSE(scene.NextFrameRequested());
}

TEST_F(GameSetupTest, DropsLandOnFreeSquaresOnly) {
    // The second case drops at column 8 of row 0, where a ship of four would stick out; it is
    // moved back to column 6, since 6 + 4 = 10. In the third, the other ship starts at column 3 of
    // row 2, in the way of one laid from column 1. The fourth ends above the grid, which starts at
    // 656, and the last starts below it, where no ship lies.
    const struct {
        const char* name;
        std::size_t ship;
        std::optional<Vector2> from;  // none: the ship's centre
        Vector2 to;
        bool occupyRow2Col3;
        bool placed;
        int row, col;
    } cases[] = {
        {"free squares", 0, std::nullopt, {238, 822}, false, true, 2, 1},
        {"shifted back inside at the right edge", 1, std::nullopt, {150 + 8 * 78 + 5, 656 + 5}, false, true, 0, 6},
        {"over another ship", 0, std::nullopt, {238, 822}, true, false, 0, 0},
        {"beside the grid", 0, std::nullopt, {238, 400}, false, false, 0, 0},
        {"from no ship", 0, Vector2{60, 1800}, {238, 822}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a docked fleet, so a ship placed by the one before cannot block
        // it.
        gc->ResetShips();
        if (c.occupyRow2Col3) gc->PlaceShip(gc->ships[1], 2, 3, gc->myGridOffsetX, gc->myGridOffsetY);
        // Lets a frame pass before the ship's centre is read as the start of the drag.
        scene.Step(0.0f);
        Ship& ship = gc->ships[c.ship];
        scene.GetInput().Injector().Drag(c.from.value_or(CenterOf(ship)), c.to, 0.5);
        PlayInput();
        EXPECT_EQ(ship.Placed(), c.placed);
        if (c.placed) {
            EXPECT_EQ(ship.row, c.row);
            EXPECT_EQ(ship.col, c.col);
            EXPECT_TRUE(ship.Horizontal());
        } else {
            // A refused drop sends the ship home; for the press on no ship it shows that nothing
            // was picked up.
            EXPECT_TRUE(Docked(ship));
        }
        EXPECT_EQ(Highlighted(), 0);
    }
}

TEST_F(GameSetupTest, AShortTouchTurnsAShipAndALongOneDropsItInPlace) {
    Ship& cruiser = gc->ships[2];
    gc->PlaceShip(cruiser, 2, 2, gc->myGridOffsetX, gc->myGridOffsetY);
    scene.Step(0.0f);
    // The head square stays covered whichever way the ship lies, so the same point serves all
    // touches here.
    const Vector2 head = InsideSquare(2, 2);

    scene.GetInput().Injector().Tap(head);
    PlayInput();
    EXPECT_FALSE(cruiser.Horizontal());
    EXPECT_EQ(cruiser.row, 2);
    EXPECT_EQ(cruiser.col, 2);

    // Starts and ends on the same point, so only the time held tells it from a tap. It counts as a
    // drop on the square where the ship already lies.
    scene.GetInput().Injector().Drag(head, head, 0.3);
    PlayInput();
    EXPECT_FALSE(cruiser.Horizontal()) << "held too long to be a tap";
    EXPECT_TRUE(cruiser.Placed());
    EXPECT_EQ(cruiser.row, 2);
    EXPECT_EQ(cruiser.col, 2);

    // A turn that would cover another ship is refused: a destroyer lies where the cruiser would turn.
    gc->PlaceShip(gc->ships[4], 2, 3, gc->myGridOffsetX, gc->myGridOffsetY);
    // The destroyer covers (2, 3) and (2, 4), just the squares the cruiser needs to lie across
    // again from (2, 2).
    scene.Step(0.0f);
    scene.GetInput().Injector().Tap(head);
    PlayInput();
    EXPECT_FALSE(cruiser.Horizontal());
}

TEST_F(GameSetupTest, ASecondFingerTurnsTheHeldShip) {
    Ship& destroyer = gc->ships[4];  // the first of the two in the shared dock
    scene.GetInput().Injector().Drag(CenterOf(destroyer), InsideSquare(4, 4), 1.0);
    // 50 frames are about 0.83 s of the 1 s drag, so the ship is still held when the second finger
    // comes down.
    for (int i = 0; i < 50; ++i) scene.Step(kFrame);
    ASSERT_TRUE(destroyer.Horizontal());
    // The second finger touches far from the ship and the grid: where it lands does not matter.
    scene.GetInput().Injector().Tap({1000, 1850});
    // One frame is enough, so the turn comes with the touch and does not wait for the finger to
    // lift.
    scene.Step(kFrame);
    EXPECT_FALSE(destroyer.Horizontal());
    PlayInput();
    EXPECT_TRUE(destroyer.Placed());
    EXPECT_FALSE(destroyer.Horizontal());
    EXPECT_EQ(destroyer.row, 4);
    EXPECT_EQ(destroyer.col, 4);
}

TEST_F(GameSetupTest, TheMouseDragsAndTheWheelTurns) {
    Ship& destroyer = gc->ships[4];
    Input& input = scene.GetInput();
    input.MouseButton(Input::kLeftButton, true, CenterOf(destroyer));
    // The press needs a frame of its own for the ship to be picked up before the wheel and the
    // move arrive.
    scene.Step(kFrame);
    input.MouseScroll({0.0f, 1.0f});
    // Wheel and move fall into the same frame, and both must take effect: the preview is upright
    // and already at the new square.
    input.MouseMove(InsideSquare(5, 7));
    scene.Step(kFrame);
    EXPECT_FALSE(destroyer.Horizontal());
    EXPECT_EQ(Highlighted(), 2);
    input.MouseButton(Input::kLeftButton, false, InsideSquare(5, 7));
    scene.Step(kFrame);
    EXPECT_TRUE(destroyer.Placed());
    EXPECT_FALSE(destroyer.Horizontal());
    EXPECT_EQ(destroyer.row, 5);
    EXPECT_EQ(destroyer.col, 7);
}

TEST_F(GameSetupTest, TheRightButtonTurnsTheShipUnderThePointer) {
    Input& input = scene.GetInput();
    // Press and release get a frame each, so the next click counts as a new press.
    const auto rightClick = [&](Vector2 at) {
        input.MouseButton(Input::kRightButton, true, at);
        scene.Step(kFrame);
        input.MouseButton(Input::kRightButton, false, at);
        scene.Step(kFrame);
    };
    Ship& cruiser = gc->ships[2];
    gc->PlaceShip(cruiser, 2, 2, gc->myGridOffsetX, gc->myGridOffsetY);
    scene.Step(kFrame);

    // The cruiser covers columns 2 to 4. Turned about the clicked square it would end up in column
    // 4, so the check of row and column shows which end stays.
    rightClick(InsideSquare(2, 4));  // its tail
    EXPECT_FALSE(cruiser.Horizontal());
    EXPECT_EQ(std::make_pair(cruiser.row, cruiser.col), std::make_pair(2, 2)) << "it turns about its head";
    rightClick(InsideSquare(7, 7));  // no ship there
    EXPECT_FALSE(cruiser.Horizontal());

    // The ship now stands in rows 2 to 4, and its middle square turns it as well.
    rightClick(InsideSquare(3, 2));
    EXPECT_TRUE(cruiser.Horizontal());
    gc->PlaceShip(gc->ships[4], 3, 1, gc->myGridOffsetX, gc->myGridOffsetY);
    scene.Step(kFrame);
    // The destroyer lies on (3, 1) and (3, 2), and turning down from (2, 2) needs (3, 2).
    rightClick(InsideSquare(2, 2));
    EXPECT_TRUE(cruiser.Horizontal()) << "turned down it would cover the destroyer";

    // While the left button holds a ship, the right one turns the held ship, as the wheel does.
    Ship& destroyer = gc->ships[5];
    // The other destroyer is taken, as the first already lies on the grid.
    input.MouseButton(Input::kLeftButton, true, CenterOf(destroyer));
    scene.Step(kFrame);
    input.MouseMove(InsideSquare(6, 6));
    rightClick(InsideSquare(6, 6));
    input.MouseButton(Input::kLeftButton, false, InsideSquare(6, 6));
    scene.Step(kFrame);
    EXPECT_TRUE(destroyer.Placed());
    EXPECT_FALSE(destroyer.Horizontal());
    EXPECT_EQ(std::make_pair(destroyer.row, destroyer.col), std::make_pair(6, 6));
}

// The square buttons of the own grid as drawn in set-up, row by row.
std::vector<UiRect> DrawnOwnSquares(BoardWorld& world) {
    std::vector<UiRect> squares;
    // Nothing names these buttons, so they are known by depth 2 with neither text nor image. The
    // draw order is kept, so square (row, col) is entry row * 10 + col.
    for (const GuiDrawItem* item : world.DrawnWhere([](const GuiDrawItem& i) {
             return i.control == GuiControl::Button && i.depth == 2 && i.text.empty() && !i.image;
         }))
        squares.push_back(item->rect);
    return squares;
}

TEST(GameSetupResizeTest, AResizedWindowKeepsTheFleetOnTheGridAsDrawnAndDropsLandWhereTheyAreDrawn) {
    // Two windows grow, one in each orientation, and one shrinks, so the ships must follow the
    // grid in both directions.
    const struct Case {
        BoardWorld::Size from, to;
    } cases[] = {{{720, 1280}, {1080, 1920}}, {{1280, 720}, {1920, 1080}}, {{1080, 1920}, {720, 1280}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.width) + "x" + std::to_string(c.to.height));
        BoardWorld world(c.from);
        world.setup->Show();
        world.scene.Step(0.0f);
        GameController& gc = *world.gc;
        // Placed before the resize, so its pixel position belongs to the old grid and has to be
        // worked out anew.
        gc.PlaceShip(gc.ships[0], 2, 1, gc.myGridOffsetX, gc.myGridOffsetY);

        world.scene.GetScreen().width = c.to.width;
        world.scene.GetScreen().height = c.to.height;
        // One frame after the change of size, grid and ships must already agree.
        world.scene.Step(kFrame);
        const std::vector<UiRect> squares = DrawnOwnSquares(world);
        // Guards the indexing below, which counts on a full grid of 10 x 10.
        ASSERT_EQ(squares.size(), 100u);
        const UiRect carrierSquare = squares[2 * 10 + 1];
        // The pixel position moves with the drawn square, while row and column stay as they were.
        EXPECT_EQ(std::make_pair(gc.ships[0].x, gc.ships[0].y),
                  std::make_pair(static_cast<int>(carrierSquare.x), static_cast<int>(carrierSquare.y)));
        EXPECT_EQ(std::make_pair(gc.ships[0].row, gc.ships[0].col), std::make_pair(2, 1));

        Ship& four = gc.ships[1];
        const UiRect target = squares[6 * 10 + 3];
        // The ship's position is read after the resize, so the drag also shows that a docked ship
        // can be gripped at its new place.
        world.scene.GetInput().Injector().Drag(
            {static_cast<float>(four.x + four.width / 2), static_cast<float>(four.y + four.height / 2)},
            {target.x + 5.0f, target.y + 5.0f}, 0.5);
        world.PlayInput();
        EXPECT_TRUE(four.Placed());
        EXPECT_EQ(std::make_pair(four.row, four.col), std::make_pair(6, 3));
        EXPECT_EQ(four.x, static_cast<int>(target.x));
    }
}

TEST_F(GameSetupTest, RandomThenStartBeginsTheMatch) {
    ASSERT_TRUE(PressButton("Random"));
    for (const Ship& ship : gc->ships) EXPECT_TRUE(ship.Placed());
    // The button is there only because the whole fleet has been placed.
    const GuiDrawItem* start = scene.GetGui().DrawList().FindButton("Start");
    ASSERT_NE(start, nullptr);
    // Dim(285) x Dim(135) = 246 x 116 like "Random", centred, Dim(20) = 17 above the grid.
    EXPECT_EQ(start->rect, (UiRect{540 - 123, 656 - 116 - 17, 246, 116}));

    ASSERT_TRUE(PressButton("Start"));
    EXPECT_EQ(gc->gameState, GameController::GameState::Running);
    EXPECT_TRUE(gc->clickEnabled);
    // The whole list is compared, so placing at random must not report an event of its own.
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"Singleplayer/action/StartGame"}));
}

class GameSetupKeysTest : public GameSetupTest {
protected:
    // The method hides the enum of the same name in this class, hence gsd::Key for the type.
    // Key::Digit1 still works in the tests, because a name before :: is looked up among types and
    // namespaces only. Each stroke is played out before the next, so repeated keys count one by
    // one.
    void Key(gsd::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            scene.GetInput().Injector().KeyStroke(key);
            PlayInput();
        }
    }
    std::pair<int, int> At(const Ship& ship) const { return {ship.row, ship.col}; }
};

TEST_F(GameSetupKeysTest, NumberKeysPickArrowsMoveWithThePreviewREntersAndTheFleetStartsByKeys) {
    Ship& carrier = gc->ships[0];
    Key(Key::Digit1);
    EXPECT_EQ(Highlighted(), carrier.size) << "picked from the dock onto the first free squares, previewed";
    // From (0, 0) this leads to (2, 1). After the turn the ship reaches down to row 6, as its head
    // stays in place.
    Key(Key::Down, 2);
    Key(Key::Right);
    EXPECT_EQ(gc->mySquareState(2, 1), GameController::SQUARE_HIGHLIGHT);
    Key(Key::R);
    EXPECT_FALSE(carrier.Horizontal());
    EXPECT_EQ(gc->mySquareState(6, 1), GameController::SQUARE_HIGHLIGHT) << "turned where it stands";
    // Eight strokes lead from column 1 to the last one, 9; the other twelve must do nothing.
    Key(Key::Right, 20);
    Key(Key::Enter);
    EXPECT_TRUE(carrier.Placed());
    EXPECT_EQ(At(carrier), std::make_pair(2, 9)) << "moved square by square, never off the grid";
    EXPECT_EQ(Highlighted(), 0);

    // The others across, one below the other: each starts on the first free squares, (0, 0).
    for (std::size_t i = 1; i < gc->ships.size(); ++i) {
        // Counts on the digit keys following each other in the enum: i = 1 gives Digit2, i = 5
        // gives Digit6.
        Key(static_cast<gsd::Key>(static_cast<int>(Key::Digit1) + static_cast<int>(i)));
        // Puts the ships on rows 4 to 8 from column 0, clear of each other and of the carrier
        // standing in column 9.
        Key(Key::Down, static_cast<int>(i) + 3);
        Key(Key::Space);
    }
    for (std::size_t i = 1; i < gc->ships.size(); ++i) {
        EXPECT_TRUE(gc->ships[i].Placed()) << i;
        EXPECT_EQ(gc->ships[i].row, static_cast<int>(i) + 3) << i;
    }

    Key(Key::Digit2);
    // Row 4 is four strokes from the top; the rest are stopped at the edge.
    Key(Key::Up, 10);
    Key(Key::Enter);
    EXPECT_EQ(At(gc->ships[1]), std::make_pair(0, 0)) << "a placed ship moves from where it lies";
    Key(Key::Digit2);
    // Row 6 is where the fourth ship lies, so Enter cannot put the ship down there. It still
    // counts as placed, and no preview is left.
    Key(Key::Down, 6);  // onto the others
    Key(Key::Enter);
    EXPECT_TRUE(gc->ships[1].Placed());
    EXPECT_EQ(Highlighted(), 0) << "Enter places only where it fits";
    Key(Key::Backspace);
    EXPECT_TRUE(Docked(gc->ships[1])) << "Backspace takes it back to the dock";
    EXPECT_EQ(scene.GetGui().DrawList().FindButton("Start"), nullptr);
    // Back from the dock the ship starts on the first free squares, so Enter can place it at once
    // and the fleet is complete again.
    Key(Key::Digit2);
    Key(Key::Enter);
    ASSERT_TRUE(gc->AllShipsPlaced());

    // The limit of 12 strokes leaves room for the six ships and the buttons after them, and ends
    // the loop if the focus never gets there.
    for (int i = 0; i < 12 && scene.GetFocus().Describe() != "Start"; ++i) Key(Key::Tab);
    ASSERT_EQ(scene.GetFocus().Describe(), "Start") << "past the last ship, Tab goes on to the buttons";
    Key(Key::Enter);
    EXPECT_EQ(gc->gameState, GameController::GameState::Running);
}

TEST_F(GameSetupKeysTest, TabWalksTheShipsAndAPressOfTheMousePutsThePickedShipBack) {
    // Picked and placed without a move, so the fourth ship lies on the first free squares.
    Key(Key::Digit4);
    Key(Key::Enter);
    const std::pair<int, int> placed = At(gc->ships[3]);
    Key(Key::Tab, 2);  // from no ship: the first, then the second
    // Only the second ship is previewed: Tab must have taken back the first one's squares.
    EXPECT_EQ(Highlighted(), gc->ships[1].size);
    Key(Key::Tab, 2);
    Key(Key::Down, 3);
    // The pixel position is checked, because that is what the player sees moving before the ship
    // is put down.
    EXPECT_NE(gc->ships[3].y, gc->myGridOffsetY + placed.first * gc->SquareSize()) << "the fourth follows the keys";

    // Bottom left corner of the screen, outside the grid, so the press itself picks up nothing.
    scene.GetInput().Injector().Tap({5, 1900});
    PlayInput();
    EXPECT_EQ(Highlighted(), 0);
    // The move by keys was never confirmed, so the ship returns to its old square and not to the
    // dock.
    EXPECT_EQ(At(gc->ships[3]), placed);
    EXPECT_EQ(gc->ships[3].y, gc->myGridOffsetY + placed.first * gc->SquareSize()) << "back where it lay";
    // Ships that Tab only passed through must not stay on the grid.
    for (std::size_t i = 0; i < gc->ships.size(); ++i)
        EXPECT_TRUE(i == 3 || Docked(gc->ships[i])) << i;
}

// A match taken down mid-drag (a multiplayer leave clears it) rebuilds the fleet: the set-up lets go
// of the ship it held and draws nothing over the panel that follows.
TEST_F(GameSetupTest, ClearingTheMatchMidDragEndsTheSetUp) {
    Input& input = scene.GetInput();
    input.MouseButton(Input::kLeftButton, true, CenterOf(gc->ships[0]));
    scene.Step(kFrame);
    input.MouseMove(InsideSquare(2, 1));
    scene.Step(kFrame);
    // Makes sure that a ship really is in hand, or the rest would prove nothing.
    ASSERT_NE(setup->placedShip, nullptr);

    gc->Clear();
    // The button is still down, so the move and the release arrive at a set-up that no longer
    // holds anything. Both must pass without placing a ship of the new fleet.
    input.MouseMove(InsideSquare(4, 1));
    scene.Step(kFrame);
    input.MouseButton(Input::kLeftButton, false, InsideSquare(4, 1));
    scene.Step(kFrame);
    EXPECT_FALSE(setup->Enabled());
    // A pointer kept across the rebuild would refer to a ship of the old fleet.
    EXPECT_EQ(setup->placedShip, nullptr);
    EXPECT_TRUE(DrawnWhere([](const GuiDrawItem& item) { return item.depth == 1; }).empty());
    EXPECT_FALSE(gc->ships[0].Placed());
}

TEST(GameSetupButtonsTest, StartAndRandomLookAlikeAndStandLevelInLandscape) {
    // In portrait the two buttons stand one above the other, so level is false there and only the
    // shared rules are checked; the landscape sizes must also put them on one line.
    const struct {
        BoardWorld::Size size;
        bool level;
    } cases[] = {{{1080, 1920}, false}, {{720, 1280}, false}, {{1280, 720}, true},
                 {{1920, 1080}, true},  {{2560, 1440}, true}, {{1024, 600}, true}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.size.width) + "x" + std::to_string(c.size.height);
        BoardWorld world(c.size);
        world.setup->Show();
        world.scene.Step(0.0f);
        // Placing the fleet brings up the second button, without which there is nothing to
        // compare.
        ASSERT_TRUE(world.PressButton("Random")) << where;
        const GuiDrawList& drawn = world.scene.GetGui().DrawList();
        // Both pointers come from the same drawn frame, and no step follows while they are in use.
        const GuiDrawItem* start = drawn.FindButton("Start");
        const GuiDrawItem* random = drawn.FindButton("Random");
        ASSERT_TRUE(start && random) << where;
        EXPECT_EQ(start->rect.width, random->rect.width) << where;
        EXPECT_EQ(start->rect.height, random->rect.height) << where;
        // The first run of each text is read below, so an empty list has to stop the case here.
        ASSERT_FALSE(drawn.Runs(*start).empty());
        ASSERT_FALSE(drawn.Runs(*random).empty());
        EXPECT_EQ(drawn.Runs(*start)[0].fontSize, drawn.Runs(*random)[0].fontSize) << where;
        EXPECT_EQ(start->fill, random->fill) << where;
        if (c.level) {
            EXPECT_EQ(start->rect.y, random->rect.y) << where;
        }
        EXPECT_GE(start->rect.y, 0.0f) << where << ": on screen";
        EXPECT_LE(start->rect.Bottom(), static_cast<float>(world.gc->myGridOffsetY)) << where << ": above the grid";
        const UiRect overlap = start->rect.Intersect(random->rect);
        // Apart in one direction is enough, and buttons that merely touch give an overlap of zero
        // and pass.
        EXPECT_TRUE(overlap.width <= 0.0f || overlap.height <= 0.0f) << where << ": the two never overlap";
    }
}

}  // namespace
}  // namespace gsd::test
