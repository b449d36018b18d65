/*
 * Checks how text is split into positioned runs and how a label hands its style to that layout.
 * The layout tests go through one helper that measures with a fixed-width estimate, so expected
 * positions can be worked out by hand and no font is needed. The last test drives a whole GUI pass
 * instead, reads the runs back from the recorded draw list, and measures the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/gui/TextLayout.h"

namespace gsd {
namespace {

// Monospace estimate: a character is 0.6 of the size wide, a line 1.2 of it high.
constexpr UiColor kBlack{0, 0, 0, 1};
constexpr UiColor kRed{1, 0, 0, 1};

// At the default size of 10 each character takes 6 x 12, which is where the numbers in the tests
// below come from. Text starts out black and normal, so any other colour or style in a run came
// from a tag.
std::vector<GuiTextRun> Lay(std::string_view text, UiRect rect, UiAlignment alignment, bool rich = true,
                            int size = 10) {
    MonospaceMeasurer measurer;
    std::vector<GuiTextRun> runs;
    LayoutText(TextBlock{text, rich, size, FontStyle::Normal, kBlack, alignment}, rect, measurer, &runs);
    return runs;
}

// The spare room is 100 - 24 = 76 across and 50 - 12 = 38 down. Centring adds half of it (10 + 38
// = 48, 20 + 19 = 39), and right or lower alignment adds all of it (86, 58).
TEST(TextLayoutTest, AlignsTheBlockInItsRectangle) {
    struct Case {
        UiAlignment alignment;
        Vector2 position;
    };
    // "abcd" at size 10: 24 x 12 in a 100 x 50 rectangle at (10, 20).
    for (const Case& c : {Case{UiAlignment::UpperLeft, {10, 20}}, Case{UiAlignment::UpperCenter, {48, 20}},
                          Case{UiAlignment::UpperRight, {86, 20}}, Case{UiAlignment::MiddleCenter, {48, 39}},
                          Case{UiAlignment::LowerCenter, {48, 58}}}) {
        const auto runs = Lay("abcd", {10, 20, 100, 50}, c.alignment);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].position, c.position) << static_cast<int>(c.alignment);
        EXPECT_EQ(runs[0].size, (Vector2{24, 12}));
    }
}

TEST(TextLayoutTest, CentredLabelOnAPointAsTheDrawingHelperUsesIt) {
    // A label centred on (360, 100) through the rectangle (x - 2000, y - 2000, 4000, 4000).
    const auto runs = Lay("You Win!", {360 - 2000, 100 - 2000, 4000, 4000}, UiAlignment::MiddleCenter, true, 20);
    // Eight characters at size 20 are 96 wide, so the run starts at 312 and its middle falls on
    // 360.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(runs[0].position.x + runs[0].size.x / 2, 360);
    EXPECT_FLOAT_EQ(runs[0].position.y + runs[0].size.y / 2, 100);
}

TEST(TextLayoutTest, RichTextRunsFollowOneAnotherOnTheLine) {
    const auto runs = Lay("Your accuracy: <b>85.00</b> %", {0, 0, 1000, 100}, UiAlignment::UpperLeft);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Your accuracy: ");
    EXPECT_EQ(runs[1].text, "85.00");
    EXPECT_EQ(runs[1].fontStyle, FontStyle::Bold);
    EXPECT_EQ(runs[2].fontStyle, FontStyle::Normal);
    // Fifteen characters put the bold run at x = 90, and its five characters put the last run at
    // 120.
    EXPECT_FLOAT_EQ(runs[1].position.x, runs[0].position.x + runs[0].size.x);
    EXPECT_FLOAT_EQ(runs[2].position.x, runs[1].position.x + runs[1].size.x);
}

TEST(TextLayoutTest, NestedTagsCombineAndSizesShareTheLineBottom) {
    const auto runs = Lay("<color=red>a<b><size=20>b</size></b></color>c", {0, 0, 1000, 100}, UiAlignment::UpperLeft);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, kRed);
    EXPECT_EQ(runs[1].color, kRed);
    EXPECT_EQ(runs[1].fontStyle, FontStyle::Bold);
    EXPECT_EQ(runs[1].fontSize, 20);
    EXPECT_EQ(runs[2].color, kBlack);
    EXPECT_EQ(runs[2].fontSize, 10);
    // The size 20 run is 24 high and the size 10 run 12, so the small one starts 12 lower to share
    // the bottom edge.
    EXPECT_FLOAT_EQ(runs[0].position.y + runs[0].size.y, runs[1].position.y + runs[1].size.y);
}

TEST(TextLayoutTest, MalformedTagsAndPlainStylesShowTheTextAsTyped) {
    struct Case {
        std::string_view text;
        bool rich;
    };
    for (const Case& c : {Case{"<b>never closed", true}, Case{"<size=big>x</size>", true},
                          Case{"<colour=red>x</colour>", true}, Case{"a < b > c", true}, Case{"<b>bold</b>", false}}) {
        const auto runs = Lay(c.text, {0, 0, 1000, 100}, UiAlignment::UpperLeft, c.rich);
        std::string shown;
        // The pieces are joined before comparing, so a case may come back in several runs as long
        // as no character is lost.
        for (const GuiTextRun& run : runs) {
            shown += run.text;
            EXPECT_EQ(run.fontStyle, FontStyle::Normal) << c.text;
        }
        EXPECT_EQ(shown, c.text);
    }
}

TEST(TextLayoutTest, LineBreaksStackLinesEachAlignedOnItsOwn) {
    // Right alignment uses each line's own width: 100 - 12 = 88 and 100 - 24 = 76. The empty line
    // yields no run but still takes 12, so the third line starts at 24.
    const auto runs = Lay("ab\n\nabcd", {0, 0, 100, 100}, UiAlignment::UpperRight);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].position, (Vector2{88, 0}));
    EXPECT_EQ(runs[1].position, (Vector2{76, 24})) << "the empty line keeps its height";
}

TEST(GuiLabelTest, LabelUsesItsStyleAndCalcSizeMeasuresTheSameText) {
    Gui gui;
    GuiStyle style;
    style.fontSize = 20;
    style.normal.textColor = kRed;
    style.alignment = UiAlignment::MiddleCenter;
    gui.BeginPass({});
    gui.Label({0, 0, 200, 100}, "<b>Hit</b>!", style);
    gui.EndPass();
    const GuiDrawList& list = gui.DrawList();
    ASSERT_EQ(list.Items().size(), 1u);
    const auto runs = list.Runs(list.Items()[0]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, kRed);
    EXPECT_EQ(runs[0].fontSize, 20);
    // Only the four visible characters count, 4 x 12 wide at size 20; the tags add nothing.
    EXPECT_EQ(gui.CalcSize(style, "<b>Hit</b>!"), (Vector2{48, 24}));
    EXPECT_EQ(list.Items()[0].text, "<b>Hit</b>!");
}

}  // namespace
}  // namespace gsd
