/*
 * Compares the items of this paint with those of the last by fingerprint and turns the differences
 * into a short list of rectangles. Next drives it: Match pairs the items, ages count how long each
 * has stayed, the layer is kept, dropped or made anew, and Add and Settle build the rectangles.
 * Items, ages and screen are then stored as the base for the next call, so a plan that is not
 * painted leaves that base out of step with the output until Forget is called.
 */
#include "platform/frame/RepaintPlanner.h"

#include <algorithm>
#include <array>

namespace gsd {

namespace {

// How far ahead among the old items a changed stretch looks for the next new item.
constexpr std::size_t kLookAhead = 64;

// Columns and rows of the grid that gathers too many rectangles: about square cells.
constexpr int kGridShort = 4;
constexpr int kGridLong = 8;
// Gather leaves at most one rectangle per cell, 4 * 8 = 32, so a single call brings the list
// within the limit.
static_assert(static_cast<std::size_t>(kGridShort * kGridLong) <= RepaintPlanner::kMaxRects);

}  // namespace

RepaintPlanner::Plan RepaintPlanner::Next(std::span<const PaintedItem> items, const PixelRect& screen,
                                          bool backgroundChanged) {
    Match(items);
    mAges.resize(items.size());
    // An item carries its age along even when its index shifts; a new one starts at 0 and reaches
    // 8 after eight matches in a row.
    for (std::size_t i = 0; i < items.size(); ++i) mAges[i] = mOldOf[i] < 0 ? 0 : mLastAges[mOldOf[i]] + 1;
    Plan plan;
    plan.everything = backgroundChanged || !mPainted || screen != mScreen;
    // Stored after the comparison above but before Add and Settle, which clip to it.
    mScreen = screen;
    // A layer holds its items while none of them changes, and is made anew to hold more.
    if (plan.everything || !LeadingUnchanged(mLayerItems)) mLayerItems = 0;
    const std::size_t steady = SteadyLeadingItems();
    const auto heavy = std::count_if(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(steady),
                                     [](const PaintedItem& item) { return item.heavy; });
    // A layer is made only when it would hold more than the present one, so a steady scene does
    // not rebuild it each time. After a background change the count is 0 but the ages survive, so
    // the layer can return in that same paint.
    if (steady > mLayerItems && heavy >= kHeavyItemsForALayer) {
        mLayerItems = steady;
        plan.newLayer = plan.everything = true;
    }
    plan.layerItems = mLayerItems;
    mRects.clear();
    if (!plan.everything) {
        // Gone items uncover what lay under them, so their old bounds are repainted as well as the
        // bounds of new ones. An item that moved counts as both.
        for (std::size_t i = 0; i < mLast.size(); ++i)
            if (mNewOf[i] < 0) Add(mLast[i].bounds);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (mOldOf[i] < 0) Add(items[i].bounds);
        Settle(items);
    }
    plan.rects = mRects;
    mLast.assign(items.begin(), items.end());
    // The values left in mAges are all overwritten by the next call.
    std::swap(mAges, mLastAges);
    mPainted = true;
    return plan;
}

// A new item holds -1, which equals no index, so it ends the match as surely as a shifted one.
bool RepaintPlanner::LeadingUnchanged(std::size_t count) const {
    if (count > mOldOf.size()) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (mOldOf[i] != static_cast<std::ptrdiff_t>(i)) return false;
    return true;
}

// Stops at the first young item: ages 9, 8, 3, 20 give 2.
std::size_t RepaintPlanner::SteadyLeadingItems() const {
    std::size_t steady = 0;
    while (steady < mAges.size() && mAges[steady] >= kSteadyFrames) ++steady;
    return steady;
}

void RepaintPlanner::Match(std::span<const PaintedItem> items) {
    const std::size_t count = items.size(), last = mLast.size();
    mOldOf.assign(count, -1);
    mNewOf.assign(last, -1);
    const auto pair = [&](std::size_t now, std::size_t before) {
        mOldOf[now] = static_cast<std::ptrdiff_t>(before);
        mNewOf[before] = static_cast<std::ptrdiff_t>(now);
    };
    std::size_t head = 0;
    while (head < count && head < last && items[head].fingerprint == mLast[head].fingerprint) pair(head, head), ++head;
    std::size_t tail = 0;
    // Measuring from head keeps an item from being paired twice: when A A becomes A A A, head
    // takes both old ones and the third is new.
    while (tail < count - head && tail < last - head &&
           items[count - 1 - tail].fingerprint == mLast[last - 1 - tail].fingerprint)
        pair(count - 1 - tail, last - 1 - tail), ++tail;
    // Between them, each new item takes the next old one like it not far ahead.
    std::size_t cursor = head;
    const std::size_t oldEnd = last - tail;
    // The cursor only moves forward, so pairs never cross. From A B C D to A C B D, the pairs are
    // A, D and C; B counts as gone and new, so its area is painted in the new order.
    for (std::size_t now = head; now < count - tail && cursor < oldEnd; ++now) {
        const std::size_t end = std::min(oldEnd, cursor + kLookAhead);
        for (std::size_t before = cursor; before < end; ++before) {
            if (items[now].fingerprint != mLast[before].fingerprint) continue;
            pair(now, before);
            cursor = before + 1;
            break;
        }
    }
}

void RepaintPlanner::Add(const PixelRect& rect) {
    const PixelRect shown = rect.Intersected(mScreen);
    // Rectangles that do not meet intersect to a side of zero or less and are dropped here. An
    // empty screen thus yields none, and Gather never divides by its zero size.
    if (!shown.Empty()) mRects.push_back(shown);
}

void RepaintPlanner::Gather() {
    const bool portrait = mScreen.height > mScreen.width;
    const int columns = portrait ? kGridShort : kGridLong, rows = portrait ? kGridLong : kGridShort;
    std::array<PixelRect, static_cast<std::size_t>(kGridShort * kGridLong)> cells{};
    for (const PixelRect& rect : mRects) {
        // On a screen 800 wide with 8 columns, a centre at 450 gives 450 * 8 / 800 = 4. The
        // rectangle goes whole into that cell, so the results may overlap until Settle unites
        // them.
        const int column = std::clamp((rect.x + rect.width / 2 - mScreen.x) * columns / mScreen.width, 0, columns - 1);
        const int row = std::clamp((rect.y + rect.height / 2 - mScreen.y) * rows / mScreen.height, 0, rows - 1);
        PixelRect& cell = cells[static_cast<std::size_t>(row * columns + column)];
        cell = cell.United(rect);
    }
    mRects.clear();
    for (const PixelRect& cell : cells)
        if (!cell.Empty()) mRects.push_back(cell);
}

void RepaintPlanner::Settle(std::span<const PaintedItem> items) {
    std::vector<PixelRect>& rects = mRects;
    // Uniting can make a rectangle touch another item, and growing can make two rectangles meet,
    // so passes repeat until one changes nothing. Rectangles only merge or grow within the screen,
    // so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        if (rects.size() > kMaxRects) Gather();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size();) {
                if (!rects[i].Intersects(rects[j])) {
                    ++j;
                    continue;
                }
                rects[i] = rects[i].United(rects[j]);
                rects[j] = rects.back();
                rects.pop_back();
                j = i + 1;  // grown: it may meet those passed over
                changed = true;
            }
        }
        for (PixelRect& rect : rects) {
            for (const PaintedItem& item : items) {
                if (!item.keepWhole) continue;
                // Only the part on screen counts; otherwise an item reaching past the edge would
                // stretch the rectangle outside the output.
                const PixelRect shown = item.bounds.Intersected(mScreen);
                if (!rect.Intersects(shown) || rect.Contains(shown)) continue;
                rect = rect.United(shown);
                changed = true;
            }
        }
    }
}

}  // namespace gsd
