/*
 * Plays matches to their end through the game controller, opens the revealed boards from the
 * result and checks what was drawn. LoseAfterAFewShots brings a running match to a known loss, and
 * RevealedBoardsView then sorts the draw list into the two grids so that ship pictures, shot
 * squares and outlines can be looked up by cell. A view has to be built after the boards are
 * opened, and its Complete has to hold before the grids are used. Layout checks repeat over
 * several screen sizes, each with its expected arrangement.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board_ui/RevealedBoards.h"
#include "tests/board_ui/BoardFixture.h"

namespace gsd::test {
namespace {

struct Cell {
    int row;
    int col;
};

// Positions come as x for the column and y for the row, so they are swapped here into row and
// column.
std::vector<Cell> CellsOf(const Ship& ship) {
    std::vector<Cell> cells;
    for (const Vector2& cell : ship.GetPositions(false))
        cells.push_back({static_cast<int>(cell.y), static_cast<int>(cell.x)});
    return cells;
}

// In the running match the local player sinks the enemy's first ship, hits its second once and
// misses once; then the computer sinks the whole local fleet and the result shows.
void LoseAfterAFewShots(BoardWorld& world) {
    GameController& gc = *world.gc;
    std::vector<Cell> shots = CellsOf(gc.opponentShips[0]);
    shots.push_back(CellsOf(gc.opponentShips[1]).front());
    // Scans row by row for the first square without an enemy ship, which gives a certain miss
    // wherever the fleet was placed. Square 37, for example, is row 3, column 7.
    for (int square = 0; square < 100; ++square) {
        const Cell cell{square / 10, square % 10};
        if (std::none_of(gc.opponentShips.begin(), gc.opponentShips.end(),
                         [&](const Ship& ship) { return ship.IsOnPosition(cell.row, cell.col); })) {
            shots.push_back(cell);
            break;
        }
    }
    for (const Cell& shot : shots)
        gc.FireOnPosition(shot.row, shot.col, gc.opponentShips, gc.opponentSquareState, gc.MyPlayer());
    // Hands the turn to the computer directly, so the sinking of the local fleet doesn't depend on
    // how the shots above passed the turn.
    gc.currentPlayer = 2;
    for (const Ship& ship : gc.ships)
        for (const Cell& cell : CellsOf(ship)) gc.AIFireOnPosition(cell.row, cell.col);
    world.scene.Step(1.0f);  // the pause after the final shot
    // Runs one more frame without moving time on, as callers read the drawn result straight after
    // this.
    world.scene.Step(0.0f);
}

// The grid the view draws as square labels, found by the order of their calls: the own grid's
// hundred squares, then the enemy's.
struct DrawnGrid {
    // Its width also serves as the side of a square when ships are placed on the grid.
    UiRect origin;  // the top-left square
    // Row by row, ten to a row, so row 3, column 4 is entry 34. These point at drawn items rather
    // than copying them, so the tests finish with a view before stepping the scene again.
    std::vector<const GuiDrawItem*> squares;

    const GuiDrawItem* At(int row, int col) const { return squares[static_cast<std::size_t>(row * 10 + col)]; }
    // Where the ship lies on this grid.
    UiRect Cover(const Ship& ship) const {
        // With squares of 50 and the origin at (10, 20), a horizontal ship of size 3 at row 2,
        // column 4 covers x 210, y 120, width 150 and height 50. Picture and OutlineStrips compare
        // with exact equality, so this has to arrive at the same floats as the drawing code.
        const float s = origin.width;
        const float length = s * static_cast<float>(ship.size);
        return {origin.x + s * static_cast<float>(ship.col), origin.y + s * static_cast<float>(ship.row),
                ship.Horizontal() ? length : s, ship.Horizontal() ? s : length};
    }
};

class RevealedBoardsView {
public:
    explicit RevealedBoardsView(BoardWorld& world) : mWorld(world) {
        const auto squares = world.DrawnWhere([&](const GuiDrawItem& item) {
            // A board square is recognised by its shape alone: a label with a background, no text
            // and equal sides. Another label of that kind on the screen would upset the count
            // below.
            return item.control == GuiControl::Label && item.text.empty() && item.background &&
                   item.rect.width == item.rect.height;
        });
        // With any other count the split into grids would be a guess, so both stay empty and
        // Complete reports false.
        if (squares.size() != 200) return;
        own.squares.assign(squares.begin(), squares.begin() + 100);
        enemy.squares.assign(squares.begin() + 100, squares.end());
        own.origin = own.squares.front()->rect;
        enemy.origin = enemy.squares.front()->rect;
    }

    bool Complete() const { return own.squares.size() == 100 && enemy.squares.size() == 100; }

    // The ship's picture where it lies on that grid.
    const GuiDrawItem* Picture(const Ship& ship, const DrawnGrid& grid) const {
        // Image and rectangle both have to match, so a picture on the other grid or in the wrong
        // orientation isn't taken for this ship. The result is null when none fits.
        for (const GuiDrawItem& item : mWorld.Drawn())
            if (item.control == GuiControl::Texture && item.image == ship.GetTexture(ship.orientation) &&
                item.rect == grid.Cover(ship))
                return &item;
        return nullptr;
    }

    // The flat strips along the rectangle's four edges.
    int OutlineStrips(const UiRect& around) const {
        // Counts strips that span a full side and lie flush with the inside of an edge, so a
        // complete outline gives 4 and an unmarked ship 0.
        int strips = 0;
        for (const GuiDrawItem& item : mWorld.Drawn()) {
            // Labels with a fully transparent fill or with text can't be strips; the board squares
            // themselves have no text either, so the fill and the edge tests have to tell them
            // apart.
            if (item.control != GuiControl::Label || item.fill.a == 0.0f || !item.text.empty()) continue;
            const bool horizontal = item.rect.x == around.x && item.rect.width == around.width &&
                                    (item.rect.y == around.y || item.rect.Bottom() == around.Bottom());
            const bool vertical = item.rect.y == around.y && item.rect.height == around.height &&
                                  (item.rect.x == around.x || item.rect.Right() == around.Right());
            if (horizontal || vertical) ++strips;
        }
        return strips;
    }

    DrawnGrid own;
    DrawnGrid enemy;

private:
    BoardWorld& mWorld;
};

struct Orientation {
    const char* name;
    BoardWorld::Size size;
    // The expected arrangement: true for the enemy's grid to the right of the own one, false for
    // it below.
    bool sideBySide;
};

// The last two stretch the range: a very tall 9:20 screen, and a 4:3 one that is only a little
// wider than high but still has to count as landscape.
const Orientation kOrientations[] = {
    {"portrait", BoardWorld::kPortrait, false},
    {"landscape", BoardWorld::kLandscape, true},
    {"tall portrait", {1080, 2400}, false},
    {"narrow landscape", {1024, 768}, true},
};

// Where the words of every control but one stand.
std::vector<UiRect> TextBounds(const GuiDrawList& list, const GuiDrawItem& except) {
    std::vector<UiRect> bounds;
    for (const GuiDrawItem& item : list.Items()) {
        // Compared by address, so the excepted item has to come from this same list.
        if (&item == &except) continue;
        // Uses the measured text runs instead of the control's rectangle, so a large label with
        // few words blocks only the place where the words stand.
        for (const GuiTextRun& run : list.Runs(item))
            bounds.push_back({run.position.x, run.position.y, run.size.x, run.size.y});
    }
    return bounds;
}

// Both extents have to be above zero, so rectangles that merely share an edge don't overlap.
bool Overlap(const UiRect& a, const UiRect& b) { return a.Intersect(b).width > 0 && a.Intersect(b).height > 0; }

TEST(RevealedBoardsButton, StandsOnTheResultOnlyAndClearOfEverythingElse) {
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        BoardWorld world(o.size);
        world.StartMatch();
        EXPECT_EQ(world.scene.GetGui().DrawList().FindButton("Show boards"), nullptr) << "not during the match";

        LoseAfterAFewShots(world);
        const GuiDrawItem* show = world.scene.GetGui().DrawList().FindButton("Show boards");
        const GuiDrawItem* back = world.scene.GetGui().DrawList().FindButton("Back to menu");
        ASSERT_NE(show, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(show->rect.width, back->rect.width) << "one size for the result's buttons";
        EXPECT_EQ(show->rect.height, back->rect.height);
        EXPECT_FALSE(Overlap(show->rect, back->rect));
        const UiRect screen{0, 0, static_cast<float>(o.size.width), static_cast<float>(o.size.height)};
        // Clipping to the screen leaves a rectangle unchanged only if it lies wholly inside.
        EXPECT_EQ(screen.Intersect(show->rect), show->rect) << "inside the screen";
        for (const UiRect& text : TextBounds(world.scene.GetGui().DrawList(), *show))
            EXPECT_FALSE(Overlap(show->rect, text)) << "a text at " << text.x << "," << text.y;
    }
}

TEST(RevealedBoardsView, ShowsBothGridsWithEveryShipAndTheSquaresFiredAt) {
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        BoardWorld world(o.size);
        world.StartMatch();
        LoseAfterAFewShots(world);
        ASSERT_TRUE(world.PressButton("Show boards"));
        EXPECT_TRUE(world.finished->BoardsShown());
        EXPECT_EQ(world.LabelStartingWith("You Lose!"), nullptr) << "the boards stand in place of the result";
        EXPECT_EQ(world.scene.GetGui().DrawList().FindButton("Back to menu"), nullptr);

        const RevealedBoardsView view(world);
        ASSERT_TRUE(view.Complete());
        // The side of a whole grid, ten squares long. The strict comparisons below therefore
        // demand a gap between the grids, not just that they don't overlap.
        const float g = view.own.origin.width * 10;
        if (o.sideBySide) {
            EXPECT_EQ(view.own.origin.y, view.enemy.origin.y);
            EXPECT_GT(view.enemy.origin.x, view.own.origin.x + g);
        } else {
            EXPECT_EQ(view.own.origin.x, view.enemy.origin.x);
            EXPECT_GT(view.enemy.origin.y, view.own.origin.y + g);
        }
        EXPECT_GE(view.own.origin.x, 0.0f);
        // The enemy's grid comes second in either arrangement, so its right and bottom edges are
        // the ones held against the screen.
        EXPECT_LE(view.enemy.origin.x + g, static_cast<float>(o.size.width));
        EXPECT_LE(view.enemy.origin.y + g, static_cast<float>(o.size.height));

        for (const Ship& ship : world.gc->ships)
            EXPECT_NE(view.Picture(ship, view.own), nullptr) << "own ship " << ship.id;
        for (const Ship& ship : world.gc->opponentShips)
            EXPECT_NE(view.Picture(ship, view.enemy), nullptr) << "enemy ship " << ship.id;

        // The second ship was hit only here, so its square keeps the hit picture, while every
        // square of a sunk ship changes to the destroyed one.
        const Cell hit = CellsOf(world.gc->opponentShips[1]).front();
        EXPECT_EQ(view.enemy.At(hit.row, hit.col)->background, &world.art.hit);
        for (const Cell& sunk : CellsOf(world.gc->opponentShips[0]))
            EXPECT_EQ(view.enemy.At(sunk.row, sunk.col)->background, &world.art.destroyed);
        for (const Cell& sunk : CellsOf(world.gc->ships[0]))
            EXPECT_EQ(view.own.At(sunk.row, sunk.col)->background, &world.art.destroyed);
        const auto presses = world.DrawnWhere([](const GuiDrawItem& item) {
            return item.control == GuiControl::Button && item.enabled;
        });
        ASSERT_EQ(presses.size(), 1u) << "nothing but Back takes a press";
        EXPECT_EQ(presses[0]->text, "Back");
    }
}

TEST(RevealedBoardsView, StandsAboveTheBanner) {
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        BoardWorld world(o.size);
        FixedBanner banner(150);
        world.scene.RegisterInstance<AdsPort>(&banner);
        world.StartMatch();
        LoseAfterAFewShots(world);
        ASSERT_TRUE(world.PressButton("Show boards"));
        // The banner takes 150 from the bottom, so on the 1024 by 768 screen everything has to end
        // by 618.
        const float above = static_cast<float>(o.size.height - 150);
        for (const GuiDrawItem& item : world.Drawn()) {
            // The overlay picture is exempt from the limit.
            if (item.image == &world.art.overlay) continue;
            EXPECT_LE(item.rect.Bottom(), above) << item.text;
        }
        // The banner is declared after the world and so destroyed before it; unregistering first
        // keeps the scene from holding a pointer to a dead object.
        world.scene.UnregisterInstance<AdsPort>(&banner);
    }
}

TEST(RevealedBoardsView, MarksTheEnemyShipsNeverSunk) {
    BoardWorld world;
    world.StartMatch();
    LoseAfterAFewShots(world);
    // The result points into the controller's own ships, which is why the count below can search
    // for the first ship by address.
    const std::vector<const Ship*> unfound = RevealedBoards::Unfound(world.gc->opponentShips);
    ASSERT_EQ(unfound.size(), 5u) << "all but the sunk first ship, the one hit once among them";
    EXPECT_EQ(std::count(unfound.begin(), unfound.end(), &world.gc->opponentShips[0]), 0);

    ASSERT_TRUE(world.PressButton("Show boards"));
    const RevealedBoardsView view(world);
    ASSERT_TRUE(view.Complete());
    for (const Ship& ship : world.gc->opponentShips) {
        SCOPED_TRACE("enemy ship " + std::to_string(ship.id));
        const GuiDrawItem* picture = view.Picture(ship, view.enemy);
        ASSERT_NE(picture, nullptr);
        // A ship that was hit but not sunk is marked like one that was never hit.
        const bool marked = !ship.Destroyed();
        EXPECT_EQ(picture->Opacity() < 1.0f, marked) << "faded";
        EXPECT_EQ(view.OutlineStrips(view.enemy.Cover(ship)), marked ? 4 : 0) << "outlined";
    }
    for (const Ship& ship : world.gc->ships) {
        ASSERT_NE(view.Picture(ship, view.own), nullptr);
        EXPECT_EQ(view.Picture(ship, view.own)->Opacity(), 1.0f) << "own ship " << ship.id;
        EXPECT_EQ(view.OutlineStrips(view.own.Cover(ship)), 0);
    }
    EXPECT_NE(world.LabelStartingWith("Not found"), nullptr) << "the legend";
}

TEST(RevealedBoardsView, AWonMatchHasNothingToMark) {
    BoardWorld world;
    world.StartMatch();
    GameController& gc = *world.gc;
    // Iterates over a copy, because the shots are given the controller's own ships to work on.
    for (const Ship& ship : std::vector<Ship>(gc.opponentShips))
        for (const Cell& cell : CellsOf(ship))
            gc.FireOnPosition(cell.row, cell.col, gc.opponentShips, gc.opponentSquareState, gc.MyPlayer());
    world.scene.Step(1.0f);
    world.scene.Step(0.0f);
    ASSERT_EQ(gc.GameResult(), GameController::GameResultType::Win);
    ASSERT_TRUE(world.PressButton("Show boards"));
    EXPECT_TRUE(RevealedBoards::Unfound(gc.opponentShips).empty());
    EXPECT_EQ(world.LabelStartingWith("Not found"), nullptr);
}

TEST(RevealedBoardsView, BackReturnsToTheResultAndTheNextResultBeginsThere) {
    BoardWorld world;
    world.StartMatch();
    LoseAfterAFewShots(world);
    ASSERT_TRUE(world.PressButton("Show boards"));
    ASSERT_TRUE(world.PressButton("Back"));
    EXPECT_FALSE(world.finished->BoardsShown());
    EXPECT_NE(world.LabelStartingWith("You Lose!"), nullptr);
    EXPECT_NE(world.scene.GetGui().DrawList().FindButton("Show boards"), nullptr);

    ASSERT_TRUE(world.PressButton("Show boards"));
    // The rematch begins while the boards are still open, so a flag carried over from the old
    // result would fail the checks below.
    world.gc->Rematch();
    world.scene.Step(0.0f);
    LoseAfterAFewShots(world);
    EXPECT_FALSE(world.finished->BoardsShown());
    EXPECT_NE(world.LabelStartingWith("You Lose!"), nullptr);
}

}  // namespace
}  // namespace gsd::test
