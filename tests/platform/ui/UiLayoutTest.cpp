/*
 * Checks the step from transforms and layout components to rectangles on the screen. Tests build a
 * tree in code or load it from XML, run Layout for a given screen size and compare ScreenRect with
 * numbers worked out by hand. Transforms measure y upwards from their anchors, whereas screen
 * rectangles have their origin at the top left with y downwards. Changes to a transform, a group
 * or a scroll position take effect at the next Layout, so tests call it again after changing
 * something.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiTree.h"
#include "tests/platform/ui/UiSceneFixture.h"

namespace gsd {
namespace {

// The tolerance allows for float rounding and for expected values written to three decimals, such
// as 93.333.
void ExpectRect(const UiRect& actual, const UiRect& expected, const std::string& what) {
    constexpr float kTolerance = 0.01f;
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.width, expected.width, kTolerance) << what;
    EXPECT_NEAR(actual.height, expected.height, kTolerance) << what;
}

// The size is added to the span between the anchors. With both anchors at one point it is the
// plain size; with anchors from 0 to 1 on an 800 wide screen, -20 gives 780.
UiRectTransform Transform(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
    UiRectTransform transform;
    transform.anchorMin = anchorMin;
    transform.anchorMax = anchorMax;
    transform.pivot = pivot;
    transform.anchoredPosition = position;
    transform.sizeDelta = size;
    return transform;
}

// Leaves the anchors at their defaults, which span the whole parent. The offsets then move the
// lower-left and upper-right corners, so 10, 20 and -30, -40 on 800 x 600 give a width of 800 - 10
// - 30 = 760, a height of 540 and a top edge at 40.
UiRectTransform StretchWithOffsets(Vector2 offsetMin, Vector2 offsetMax) {
    UiRectTransform transform;
    transform.SetOffsetMin(offsetMin);
    transform.SetOffsetMax(offsetMax);
    return transform;
}

// One transform with its expected rectangle on a landscape and on a portrait screen, so that a
// result that ignores the screen's size fails on one of them.
struct AnchorCase {
    const char* name;
    UiRectTransform transform;
    UiRect on800x600;
    UiRect on400x1000;
};

// Take the bottom-right corner on 800 x 600: the pivot is the rectangle's own lower-right corner
// and lands at 800 - 5 = 795 across and 600 - 5 = 595 down, so the 60 x 40 rectangle starts at
// 735, 555. With fractional anchors and no size, the rectangle is the span itself: x from 200 to
// 600 and the upper half of the height.
TEST(UiLayoutTest, AnchorsPivotAndStretchFollowTheScreen) {
    const AnchorCase cases[] = {
        {"centred, fixed size",
         Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}),
         {300, 250, 200, 100},
         {100, 450, 200, 100}},
        {"top-left corner, y up",
         Transform({0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}),
         {10, 20, 100, 50},
         {10, 20, 100, 50}},
        {"bottom-right corner",
         Transform({1, 0}, {1, 0}, {1, 0}, {-5, 5}, {60, 40}),
         {735, 555, 60, 40},
         {335, 955, 60, 40}},
        {"stretched with offsets", StretchWithOffsets({10, 20}, {-30, -40}), {10, 40, 760, 540}, {10, 40, 360, 940}},
        {"bar across the top",
         Transform({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 80}),
         {10, 0, 780, 80},
         {10, 0, 380, 80}},
        {"pivot at the lower-left",
         Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}),
         {400, 200, 100, 100},
         {200, 400, 100, 100}},
        {"raised above a bottom anchor",
         Transform({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 50}),
         {300, 450, 200, 50},
         {100, 850, 200, 50}},
        {"fractional anchors",
         Transform({0.25f, 0.5f}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
         {200, 0, 400, 300},
         {100, 0, 200, 500}},
    };
    for (const AnchorCase& c : cases) {
        UiTree tree;
        UiObject& panel = tree.Root().AddChild("Panel");
        panel.RectTransform() = c.transform;
        tree.Layout(800, 600);
        ExpectRect(panel.ScreenRect(), c.on800x600, std::string(c.name) + " on 800x600");
        // The same tree is laid out a second time, so nothing of the first pass may linger in the
        // result.
        tree.Layout(400, 1000);
        ExpectRect(panel.ScreenRect(), c.on400x1000, std::string(c.name) + " on 400x1000");
    }
}

// The dialog covers x 200 to 600 and y 150 to 450. Ten units in from its top-right corner is 590,
// 160, and the 50 wide button ends there, which puts its left edge at 540.
TEST(UiLayoutTest, ChildrenHangFromTheirParentsRectangle) {
    UiTree tree;
    UiObject& parent = tree.Root().AddChild("Dialog");
    parent.RectTransform() = Transform({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    UiObject& close = parent.AddChild("Close");
    close.RectTransform() = Transform({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50});
    tree.Layout(800, 600);
    ExpectRect(close.ScreenRect(), {540, 160, 50, 50}, "close button in the dialog's top-right corner");
}

TEST(UiLayoutTest, MovingTheLowerLeftOffsetKeepsTheTopEdge) {
    UiTree tree;
    UiObject& toast = tree.Root().AddChild("ToastPanel");
    tree.Layout(800, 600);
    // Copied, not referenced, because the next Layout gives the object a new rectangle.
    const UiRect before = toast.ScreenRect();
    toast.RectTransform().SetOffsetMin({0, 90});  // lifted above a 90-unit banner
    tree.Layout(800, 600);
    EXPECT_FLOAT_EQ(toast.ScreenRect().y, before.y);
    EXPECT_FLOAT_EQ(toast.ScreenRect().Bottom(), 510.0f);
}

// A match of 0 takes the width ratio alone, 1 the height ratio alone, and values between blend the
// two.
struct ScalerCase {
    Vector2 reference;
    float match;
    float width;
    float height;
    float factor;
};

// On 1080 x 2400 the ratios are 1080 / 1080 = 1 and 2400 / 1920 = 1.25, and a match of 0.5 gives
// their plain average, 1.125. On the landscape screen the reference is read as 1920 x 1080, so
// both ratios are 2 / 3.
TEST(UiLayoutTest, CanvasScalerBlendsTheWidthAndHeightRatios) {
    const ScalerCase cases[] = {
        {{1080, 1920}, 0.5f, 720, 1280, 2.0f / 3.0f},
        {{1080, 1920}, 0.5f, 1280, 720, 2.0f / 3.0f},  // landscape reads the reference turned
        {{1080, 1920}, 0.5f, 1080, 2400, 1.125f},
        {{1080, 1920}, 0.0f, 1080, 2400, 1.0f},
        {{1080, 1920}, 1.0f, 1080, 2400, 1.25f},
        {{1556, 2048}, 0.5f, 1600, 2560, (1600.0f / 1556.0f + 2560.0f / 2048.0f) / 2.0f},
    };
    for (const ScalerCase& c : cases) {
        UiCanvasScaler scaler;
        scaler.referenceResolution = c.reference;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactor(c.width, c.height), c.factor, 1e-5f)
            << c.width << "x" << c.height << " match " << c.match;
    }
}

// The canvas fills the screen although its holder is 10 x 10. The default scaler gives a factor of
// 2 / 3 on this screen, so the menu is 800 * 2 / 3 = 533.333 wide and 100 high. Its gap below is
// 66.667, which puts its top at 1280 - 66.667 - 100 = 1113.333.
TEST(UiLayoutTest, CanvasCoversTheScreenAndScalesCanvasUnits) {
    UiTree tree;
    UiObject& holder = tree.Root().AddChild("UIController");
    holder.RectTransform() = Transform({0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10});  // ignored by the canvas
    UiObject& canvas = holder.AddChild("Canvas");
    canvas.AddComponent<UiCanvasScaler>();
    UiObject& menu = canvas.AddChild("Menu");
    menu.RectTransform() = Transform({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {800, 150});
    tree.Layout(720, 1280);
    ExpectRect(canvas.ScreenRect(), {0, 0, 720, 1280}, "canvas");
    ExpectRect(menu.ScreenRect(), {93.333f, 1113.333f, 533.333f, 100}, "menu 100 units above the bottom");
}

class UiGridLayoutTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="Grid" anchor="0 1" pivot="0 1" sizeDelta="400 300">
                  <GridLayoutGroup cellSize="100 50" spacing="10 5" padding="5" columns="3"/>
                  <Object name="C0"/><Object name="C1"/><Object name="C2"/><Object name="C3"/>
                  <Object name="C4"/><Object name="C5"/><Object name="C6"/>
                  <Object name="Badge" anchor="1 1" pivot="1 1" sizeDelta="20 20"><LayoutElement ignoreLayout="true"/></Object>
                </Object>)");
    }
    UiRect Cell(int i) { return At("Grid/C" + std::to_string(i)).ScreenRect(); }
};

// A cell's place follows from its index: x is 5 + column * 110 and y is 5 + row * 55. C4 is in row
// 1, column 1, hence 115, 60. Badge takes no cell and stays in the grid's top-right corner.
TEST_F(UiGridLayoutTest, PlacesCellsInRowsOfTheConstraintCount) {
    ExpectRect(Cell(0), {5, 5, 100, 50}, "first cell");
    ExpectRect(Cell(2), {225, 5, 100, 50}, "end of the first row");
    ExpectRect(Cell(4), {115, 60, 100, 50}, "second row, second column");
    ExpectRect(Cell(6), {5, 115, 100, 50}, "third row");
    ExpectRect(At("Grid/Badge").ScreenRect(), {380, 0, 20, 20}, "a child that ignores layout keeps its transform");
}

// Indices count active children, so without C1 the object C4 is the fourth cell, which opens the
// second row.
TEST_F(UiGridLayoutTest, InactiveChildrenLeaveNoGap) {
    At("Grid/C1").SetActive(false);
    tree.Layout(1000, 800);
    ExpectRect(Cell(2), {115, 5, 100, 50}, "moves into the free cell");
    ExpectRect(Cell(4), {5, 60, 100, 50}, "next row starts earlier");
}

// Centring leaves 390 - 320 = 70 free, half of it on the left, so the first cell starts at 5 + 35
// = 40.
TEST_F(UiGridLayoutTest, AlignsTheBlockAndFitsItsHeight) {
    auto& grid = At("Grid").Require<UiGridLayoutGroup>();
    grid.childAlignment = UiAlignment::UpperCenter;
    grid.fitContent = true;
    tree.Layout(1000, 800);
    // block 3 * 110 - 10 = 320 wide in an inner width of 390; 3 rows: 5 + 3 * 50 + 2 * 5 + 5 = 170 high
    ExpectRect(Cell(0), {40, 5, 100, 50}, "centred block");
    EXPECT_FLOAT_EQ(At("Grid").ScreenRect().height, 170.0f);
    EXPECT_FLOAT_EQ(At("Grid").ScreenRect().y, 0.0f) << "grown downwards from its top pivot";
}

// Content sets no height of its own. It hangs from the viewport's top edge, and the fitting group
// gives it the height of its rows, which decides how far the view can scroll.
class UiScrollLayoutTest : public UiSceneFixture {
protected:
    void SetUp() override {
        std::string rows;
        for (int i = 0; i < 5; ++i) {
            rows += "<Object name=\"Row" + std::to_string(i) + "\"><LayoutElement preferredHeight=\"100\"/>" +
                    "<Text>line</Text><Button/></Object>";
        }
        Load(R"(<Object name="ScrollView" anchor="0 1" pivot="0 1" sizeDelta="400 300">
                  <ScrollView/>
                  <Object name="Viewport">
                    <Object name="Content" anchorMin="0 1" anchorMax="1 1" pivot="0.5 1">
                      <VerticalLayoutGroup spacing="10" stretchChildren="true" fitContent="true"/>)" +
             rows + "</Object></Object></Object>");
    }
    UiRect Row(int i) { return At("ScrollView/Viewport/Content/Row" + std::to_string(i)).ScreenRect(); }
    UiScrollView& View() { return At("ScrollView").Require<UiScrollView>(); }
};

// Row3 starts at 3 * 110 = 330, below the viewport's end at 300. The intersection then has a
// height of 0, not a negative one, and keeps the row's own top.
TEST_F(UiScrollLayoutTest, ContentGrowsWithItsRowsAndStartsAtTheTop) {
    ExpectRect(At("ScrollView/Viewport/Content").ScreenRect(), {0, 0, 400, 540}, "5 rows of 100 and 4 gaps of 10");
    ExpectRect(Row(0), {0, 0, 400, 100}, "first row");
    ExpectRect(Row(3), {0, 330, 400, 100}, "fourth row");
    ExpectRect(Row(3).Intersect(At("ScrollView/Viewport/Content/Row3").ClipRect()), {0, 330, 400, 0},
               "clipped at the viewport's bottom");
}

// The overflow is 540 - 300 = 240, and position 0 moves the content up by all of it: the last row
// goes from 440 to 200.
TEST_F(UiScrollLayoutTest, PositionZeroShowsTheBottom) {
    View().SetVerticalNormalizedPosition(0.0f);
    tree.Layout(1000, 800);
    ExpectRect(Row(4), {0, 200, 400, 100}, "last row ends at the viewport's bottom");
    ExpectRect(Row(0), {0, -240, 400, 100}, "first row scrolled out above");
}

// Row2 spans 220 to 320 and is still listed, because a row that is partly visible is cut by its
// clip rectangle and not dropped.
TEST_F(UiScrollLayoutTest, DrawListLeavesOutRowsScrolledOutOfView) {
    UiDrawList list;
    tree.CollectDrawList(list);
    std::vector<std::string> drawn;
    for (const UiDrawItem& item : list.Items()) drawn.push_back(item.object->Name());
    EXPECT_EQ(drawn, (std::vector<std::string>{"Row0", "Row1", "Row2"}));
    for (const UiDrawItem& item : list.Items()) ExpectRect(item.clip, {0, 0, 400, 300}, "viewport clip");
}

TEST_F(UiScrollLayoutTest, RowsScrolledOutOfTheViewportCatchNoPress) {
    EXPECT_EQ(input.HitTest({10, 50}), &At("ScrollView/Viewport/Content/Row0"));
    EXPECT_EQ(input.HitTest({10, 350}), nullptr) << "Row3 lies there, below the viewport";
}

// Two rows and a gap are 210 high. Lining up the bottoms as position 0 does for long content would
// push the first row down to 300 - 210 = 90, so content without overflow has to stay at the top.
TEST_F(UiScrollLayoutTest, ShortContentDoesNotScroll) {
    for (int i = 2; i < 5; ++i) At("ScrollView/Viewport/Content/Row" + std::to_string(i)).SetActive(false);
    View().SetVerticalNormalizedPosition(0.0f);
    tree.Layout(1000, 800);
    ExpectRect(Row(0), {0, 0, 400, 100}, "210 units of content fit in 300");
}

TEST(UiLayoutTest, HorizontalGroupUsesPreferredWidthsAndAlignsAcross) {
    UiTree tree;
    UiObject& bar = tree.Root().AddChild("Bar");
    bar.RectTransform() = Transform({0, 1}, {0, 1}, {0, 1}, {0, 0}, {500, 100});
    auto& group = bar.AddComponent<UiLinearLayoutGroup>(UiAxis::X);
    group.spacing = 20;
    group.padding = {10, 10, 0, 0};
    group.childAlignment = UiAlignment::MiddleRight;
    UiObject& icon = bar.AddChild("Icon");
    // Both anchors go to one point so that sizeDelta is the icon's actual size; with the
    // stretching defaults it would be added to the bar's span.
    icon.RectTransform().anchorMin = icon.RectTransform().anchorMax = {0.5f, 0.5f};
    icon.RectTransform().sizeDelta = {60, 40};
    UiObject& label = bar.AddChild("Label");
    auto& element = label.AddComponent<UiLayoutElement>();
    element.preferredWidth = 150;
    element.minHeight = 80;
    tree.Layout(800, 600);
    // content 60 + 20 + 150 = 230 wide, right-aligned in 480 from x = 10
    ExpectRect(icon.ScreenRect(), {260, 30, 60, 40}, "icon");
    // The label starts after the icon and the spacing, at 260 + 60 + 20 = 340. Across the bar both
    // children are centred in its height of 100, which leaves 10 above the label and 30 above the
    // icon.
    ExpectRect(label.ScreenRect(), {340, 10, 150, 80}, "label at its minimum height");
}

}  // namespace
}  // namespace gsd
