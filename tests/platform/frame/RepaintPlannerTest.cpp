#include <gtest/gtest.h>

#include <vector>

#include "platform/frame/RepaintPlanner.h"

namespace gsd {
namespace {

const PixelRect kScreen{0, 0, 400, 300};

PaintedItem Item(std::uint64_t fingerprint, PixelRect bounds, bool keepWhole = false) {
    return {fingerprint, bounds, keepWhole};
}

std::vector<PixelRect> Rects(std::span<const PixelRect> rects) { return {rects.begin(), rects.end()}; }

TEST(RepaintPlannerTest, TheFirstFrameAndANewBaseArePaintedWholeAndAnUnchangedFrameNotAtAll) {
    RepaintPlanner planner;
    const std::vector<PaintedItem> items{Item(1, {10, 10, 20, 20}), Item(2, {50, 50, 20, 20})};
    EXPECT_TRUE(planner.Next(items, kScreen, false).everything);
    const RepaintPlanner::Plan same = planner.Next(items, kScreen, false);
    EXPECT_FALSE(same.everything);
    EXPECT_TRUE(same.outputRects.empty());
    EXPECT_TRUE(same.layerRects.empty());
    EXPECT_TRUE(planner.Next(items, kScreen, true).everything);
    EXPECT_TRUE(planner.Next(items, {0, 0, 300, 400}, false).everything);
    planner.Forget();
    EXPECT_TRUE(planner.Next(items, {0, 0, 300, 400}, false).everything);
}

TEST(RepaintPlannerTest, AChangeRepaintsTheOldAndNewPlacesOfWhatChangedCutToTheScreen) {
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
    for (const auto& c : cases) {
        RepaintPlanner planner;
        const std::vector<PaintedItem> first{Item(1, {10, 10, 20, 20}), Item(2, {50, 50, 20, 20}),
                                             Item(3, {300, 10, 20, 20})};
        planner.Next(first, kScreen, false);
        const RepaintPlanner::Plan plan = planner.Next(c.next, kScreen, false);
        EXPECT_FALSE(plan.everything) << c.what;
        EXPECT_EQ(Rects(plan.outputRects), c.rects) << c.what;
    }
}

TEST(RepaintPlannerTest, ARepaintedRectangleHoldsWholeEveryStretchedPictureItMeets) {
    RepaintPlanner planner;
    // A stretched picture, a plain one under the label's new place, and the label.
    std::vector<PaintedItem> items{Item(1, {0, 0, 100, 100}, true), Item(2, {100, 0, 100, 100}),
                                   Item(3, {90, 40, 10, 10})};
    planner.Next(items, kScreen, false);
    items[2] = Item(4, {95, 40, 10, 10});
    // The label's places reach into both pictures; only the stretched one is taken in whole.
    EXPECT_EQ(Rects(planner.Next(items, kScreen, false).outputRects), (std::vector<PixelRect>{{0, 0, 105, 100}}));
}

TEST(RepaintPlannerTest, SteadyLeadingItemsGoIntoTheLayerWhichIsRepaintedWhereTheyChange) {
    RepaintPlanner planner;
    std::vector<PaintedItem> items{Item(1, {0, 0, 400, 300}, true), Item(2, {10, 10, 30, 10})};
    planner.Next(items, kScreen, false);
    RepaintPlanner::Plan plan;
    for (int frame = 0; frame < RepaintPlanner::kSteadyFrames; ++frame) {
        items[1].fingerprint += 10;  // a clock ticking over a stretched background
        plan = planner.Next(items, kScreen, false);
    }
    ASSERT_EQ(plan.layerItems, 1u);
    EXPECT_EQ(Rects(plan.layerRects), (std::vector<PixelRect>{kScreen}));  // taken in once
    items[1].fingerprint += 10;
    plan = planner.Next(items, kScreen, false);
    EXPECT_TRUE(plan.layerRects.empty());
    // Over the layer the stretched background needs no repaint: the clock's rectangle stays small.
    EXPECT_EQ(Rects(plan.outputRects), (std::vector<PixelRect>{{10, 10, 30, 10}}));
    items[0] = Item(5, {0, 0, 200, 300}, true);  // the layer's own item changes
    plan = planner.Next(items, kScreen, false);
    EXPECT_EQ(plan.layerItems, 1u);
    EXPECT_EQ(Rects(plan.layerRects), (std::vector<PixelRect>{kScreen}));
    EXPECT_EQ(Rects(plan.outputRects), (std::vector<PixelRect>{kScreen}));
}

TEST(RepaintPlannerTest, NoLayerIsKeptForSmallStretchedPicturesAlone) {
    RepaintPlanner planner;
    std::vector<PaintedItem> items;
    for (int i = 0; i < 10; ++i) items.push_back(Item(i + 1, {i * 40, 100, 40, 40}, true));  // a row of squares
    items.push_back(Item(100, {10, 10, 30, 10}));
    for (int frame = 0; frame <= 2 * RepaintPlanner::kSteadyFrames; ++frame) {
        items.back().fingerprint += 1;
        EXPECT_EQ(planner.Next(items, kScreen, false).layerItems, 0u);
    }
}

TEST(RepaintPlannerTest, ManySmallChangesAreGatheredIntoFewRectangles) {
    RepaintPlanner planner;
    std::vector<PaintedItem> sparks;
    for (int i = 0; i < 100; ++i) sparks.push_back(Item(i + 1, {(i % 10) * 40, (i / 10) * 30, 4, 4}, true));
    planner.Next(sparks, kScreen, false);
    for (PaintedItem& spark : sparks)
        spark = Item(spark.fingerprint + 1000, {spark.bounds.x + 2, spark.bounds.y + 2, 4, 4}, true);
    const RepaintPlanner::Plan plan = planner.Next(sparks, kScreen, false);
    EXPECT_LE(plan.outputRects.size(), RepaintPlanner::kMaxRects);
    for (const PaintedItem& spark : sparks) {
        int holding = 0;
        for (const PixelRect& rect : plan.outputRects) {
            EXPECT_TRUE(!rect.Intersects(spark.bounds) || rect.Contains(spark.bounds));
            holding += rect.Contains(spark.bounds) ? 1 : 0;
        }
        EXPECT_EQ(holding, 1);
    }
}

}  // namespace
}  // namespace gsd
