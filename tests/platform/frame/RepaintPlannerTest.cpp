/*
 * Feeds a planner successive lists of painted items and checks which parts of the screen it wants
 * repainted. The planner compares each list with the one before, so every test first calls Next to
 * set the starting picture and then changes items. Two results are checked: the rectangles around
 * what changed, and the number of leading items that go into a kept layer once they have been
 * steady for kSteadyFrames. Because of that memory, the order and number of Next calls decide the
 * outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/frame/RepaintPlanner.h"

namespace gsd {
namespace {

const PixelRect kScreen{0, 0, 400, 300};

// The fingerprint stands for an item's content: the tests give an item a new one whenever it is
// meant to have changed.
PaintedItem Item(std::uint64_t fingerprint, PixelRect bounds, bool keepWhole = false, bool heavy = false) {
    return {fingerprint, bounds, keepWhole, heavy};
}

// std::span has no operator==, so the rectangles are copied into a vector that EXPECT_EQ can
// compare and print.
std::vector<PixelRect> Rects(std::span<const PixelRect> rects) { return {rects.begin(), rects.end()}; }

TEST(RepaintPlannerTest, TheFirstFrameAndANewBackgroundArePaintedWholeAndAnUnchangedFrameNotAtAll) {
    RepaintPlanner planner;
    const std::vector<PaintedItem> items{Item(1, {10, 10, 20, 20}), Item(2, {50, 50, 20, 20})};
    EXPECT_TRUE(planner.Next(items, kScreen, false).everything);
    const RepaintPlanner::Plan same = planner.Next(items, kScreen, false);
    EXPECT_FALSE(same.everything);
    EXPECT_TRUE(same.rects.empty());
    EXPECT_TRUE(planner.Next(items, kScreen, true).everything);
    // A screen of another size is painted whole too, though the items are the same and the
    // background flag is false.
    EXPECT_TRUE(planner.Next(items, {0, 0, 300, 400}, false).everything);
    // Without this call the next plan would be empty, as items and screen are unchanged.
    planner.Forget();
    EXPECT_TRUE(planner.Next(items, {0, 0, 300, 400}, false).everything);
}

TEST(RepaintPlannerTest, AChangeRepaintsTheOldAndNewPlacesOfWhatChangedCutToTheScreen) {
    // A far move leaves two rectangles. A move from x 50 to 55 makes the places overlap, so they
    // join into one from 50 to 75, 25 wide. The item at 390 is 50 wide but is cut at the edge,
    // 400, which leaves 10.
    const struct {
        const char* what;
        std::vector<PaintedItem> next;
        std::vector<PixelRect> rects;
    } cases[] = {
        {"moved", {Item(1, {10, 10, 20, 20}), Item(9, {200, 50, 20, 20}), Item(3, {300, 10, 20, 20})},
         {{50, 50, 20, 20}, {200, 50, 20, 20}}},
        {"moved a little", {Item(1, {10, 10, 20, 20}), Item(9, {55, 50, 20, 20}), Item(3, {300, 10, 20, 20})},
         {{50, 50, 25, 20}}},
        {"gone", {Item(1, {10, 10, 20, 20}), Item(3, {300, 10, 20, 20})}, {{50, 50, 20, 20}}},
        {"added past the edge",
         {Item(1, {10, 10, 20, 20}), Item(2, {50, 50, 20, 20}), Item(3, {300, 10, 20, 20}),
          Item(4, {390, 290, 50, 50})},
         {{390, 290, 10, 10}}},
    };
    // Each case gets a new planner, so nothing remembered from the case before can affect it.
    for (const auto& c : cases) {
        RepaintPlanner planner;
        const std::vector<PaintedItem> first{Item(1, {10, 10, 20, 20}), Item(2, {50, 50, 20, 20}),
                                             Item(3, {300, 10, 20, 20})};
        planner.Next(first, kScreen, false);
        const RepaintPlanner::Plan plan = planner.Next(c.next, kScreen, false);
        EXPECT_FALSE(plan.everything) << c.what;
        EXPECT_EQ(Rects(plan.rects), c.rects) << c.what;
    }
}

TEST(RepaintPlannerTest, ARepaintedRectangleHoldsWholeEveryStretchedPictureItMeets) {
    RepaintPlanner planner;
    // A stretched picture, a plain one under the label's new place, and the label.
    std::vector<PaintedItem> items{Item(1, {0, 0, 100, 100}, true), Item(2, {100, 0, 100, 100}),
                                   Item(3, {90, 40, 10, 10})};
    planner.Next(items, kScreen, false);
    // The old place, x 90 to 100, and the new one, 95 to 105, join into 90 to 105. That meets the
    // stretched picture, so the rectangle grows to x 0 to 105 and y 0 to 100, while the plain
    // picture is only cut into.
    items[2] = Item(4, {95, 40, 10, 10});
    // The label's places reach into both pictures; only the stretched one is taken in whole.
    EXPECT_EQ(Rects(planner.Next(items, kScreen, false).rects), (std::vector<PixelRect>{{0, 0, 105, 100}}));
}

// A sea and a veil over it, both blended whole, a label, and a spark that moves every frame.
std::vector<PaintedItem> VeiledScreen(int heavyItems) {
    // heavyItems counts from the bottom up: 1 marks only the sea as heavy, 2 the veil as well. The
    // spark has to stay last, since MoveTheSpark changes the last item.
    return {Item(1, kScreen, false, heavyItems >= 1), Item(2, kScreen, false, heavyItems >= 2),
            Item(3, {10, 10, 30, 10}), Item(4, {100, 100, 4, 4})};
}

RepaintPlanner::Plan MoveTheSpark(RepaintPlanner& planner, std::vector<PaintedItem>& items) {
    // Steps of 10 give 14, 24, 34 and so on, which never meet the small fingerprints of the other
    // items.
    items.back().fingerprint += 10;
    items.back().bounds.x += 1;
    return planner.Next(items, kScreen, false);
}

TEST(RepaintPlannerTest, SteadyItemsThatBlendLargePicturesGoIntoALayerKeptWhileTheyStayTheSame) {
    RepaintPlanner planner;
    std::vector<PaintedItem> items = VeiledScreen(2);
    planner.Next(items, kScreen, false);
    RepaintPlanner::Plan plan;
    // The call above was the first sight of the items, so the loop makes kSteadyFrames - 1
    // comparisons, one short of what a layer needs. The move after the loop completes the count.
    for (int frame = 1; frame < RepaintPlanner::kSteadyFrames; ++frame) {
        plan = MoveTheSpark(planner, items);
        EXPECT_EQ(plan.layerItems, 0u) << frame;
    }
    plan = MoveTheSpark(planner, items);
    EXPECT_TRUE(plan.newLayer && plan.everything);  // made whole, once
    EXPECT_EQ(plan.layerItems, 3u);                 // the sea, the veil and the label
    plan = MoveTheSpark(planner, items);
    EXPECT_FALSE(plan.newLayer);
    EXPECT_EQ(plan.layerItems, 3u);
    // This is move kSteadyFrames + 1, from x 108 to 109, so the 8 holds only while kSteadyFrames
    // is 8. The two places, 4 wide and one pixel apart, join into a width of 5.
    EXPECT_EQ(Rects(plan.rects), (std::vector<PixelRect>{{100 + 8, 100, 5, 4}}));  // the spark's old and new places
    // The label changes: the layer that holds it is made anew at once with the sea and the veil.
    items[2] = Item(5, {10, 10, 40, 10});
    // The spark stays put here, so the label is the only change. It drops out of the layer,
    // leaving two items in it.
    plan = planner.Next(items, kScreen, false);
    EXPECT_TRUE(plan.newLayer && plan.everything);
    EXPECT_EQ(plan.layerItems, 2u);
    items[0] = Item(6, kScreen, false, true);  // the sea changes: no layer until it is steady again
    // Starts at 0, unlike the loop above, because the first pass is the one in which the planner
    // meets the new sea. The steady count begins after it.
    for (int frame = 0; frame < RepaintPlanner::kSteadyFrames; ++frame) {
        plan = MoveTheSpark(planner, items);
        EXPECT_EQ(plan.layerItems, 0u) << frame;
    }
    EXPECT_TRUE(MoveTheSpark(planner, items).newLayer);
}

TEST(RepaintPlannerTest, NoLayerIsKeptOverOneLargeBlendedPictureAlone) {
    RepaintPlanner planner;
    std::vector<PaintedItem> items = VeiledScreen(1);
    // Runs about twice as long as a layer needs, so one that was merely late would be noticed.
    for (int frame = 0; frame <= 2 * RepaintPlanner::kSteadyFrames; ++frame)
        EXPECT_EQ(MoveTheSpark(planner, items).layerItems, 0u);
}

TEST(RepaintPlannerTest, ManySmallChangesAreGatheredIntoFewRectangles) {
    RepaintPlanner planner;
    std::vector<PaintedItem> sparks;
    // Sparks of 4 by 4 on a grid of 40 by 30 pixels fill the 400 by 300 screen without touching.
    // They are marked to be kept whole, so a rectangle may not cut through one.
    for (int i = 0; i < 100; ++i) sparks.push_back(Item(i + 1, {(i % 10) * 40, (i / 10) * 30, 4, 4}, true));
    planner.Next(sparks, kScreen, false);
    // Every spark moves 2 pixels both ways, so its old and new places overlap in a 6 by 6 area,
    // leaving 100 separate changed places to gather.
    for (PaintedItem& spark : sparks)
        spark = Item(spark.fingerprint + 1000, {spark.bounds.x + 2, spark.bounds.y + 2, 4, 4}, true);
    const RepaintPlanner::Plan plan = planner.Next(sparks, kScreen, false);
    EXPECT_LE(plan.rects.size(), RepaintPlanner::kMaxRects);
    for (const PaintedItem& spark : sparks) {
        int holding = 0;
        for (const PixelRect& rect : plan.rects) {
            // A rectangle either misses a spark or holds it completely.
            EXPECT_TRUE(!rect.Intersects(spark.bounds) || rect.Contains(spark.bounds));
            holding += rect.Contains(spark.bounds) ? 1 : 0;
        }
        // None would leave a moved spark unpainted; two would paint it twice.
        EXPECT_EQ(holding, 1);
    }
}

}  // namespace
}  // namespace gsd
