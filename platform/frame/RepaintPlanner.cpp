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
static_assert(static_cast<std::size_t>(kGridShort * kGridLong) <= RepaintPlanner::kMaxRects);

}  // namespace

RepaintPlanner::Plan RepaintPlanner::Next(std::span<const PaintedItem> items, const PixelRect& screen,
                                          bool baseChanged) {
    Match(items);
    mAges.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) mAges[i] = mOldOf[i] < 0 ? 0 : mLastAges[mOldOf[i]] + 1;
    std::size_t steady = 0;
    while (steady < items.size() && mAges[steady] >= kSteadyFrames) ++steady;
    if (!WorthALayer(items, steady, screen)) steady = 0;

    Plan plan;
    plan.everything = baseChanged || !mPainted || screen != mScreen;
    // The layer keeps what it holds while it stays, and takes in the items that have settled.
    plan.layerItems = plan.everything ? steady : std::min(std::max(mLayerItems, steady), items.size());
    mLayerRects.clear();
    mOutputRects.clear();
    if (!plan.everything) {
        const std::size_t oldLayer = mLayerItems, newLayer = plan.layerItems;
        for (std::size_t i = 0; i < mLast.size(); ++i) {
            if (mNewOf[i] < 0) Add(mOutputRects, mLast[i].bounds);
            if (i < oldLayer && (mNewOf[i] < 0 || static_cast<std::size_t>(mNewOf[i]) >= newLayer))
                Add(mLayerRects, mLast[i].bounds);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (mOldOf[i] < 0) Add(mOutputRects, items[i].bounds);
            if (i < newLayer && (mOldOf[i] < 0 || static_cast<std::size_t>(mOldOf[i]) >= oldLayer))
                Add(mLayerRects, items[i].bounds);
        }
        Settle(mLayerRects, items, 0, newLayer);
        Settle(mOutputRects, items, newLayer, items.size());
    }
    plan.layerRects = mLayerRects;
    plan.outputRects = mOutputRects;

    mLast.assign(items.begin(), items.end());
    std::swap(mAges, mLastAges);
    mLayerItems = plan.layerItems;
    mScreen = screen;
    mPainted = true;
    return plan;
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
    while (tail < count - head && tail < last - head &&
           items[count - 1 - tail].fingerprint == mLast[last - 1 - tail].fingerprint)
        pair(count - 1 - tail, last - 1 - tail), ++tail;
    // Between them, each new item takes the next old one like it not far ahead.
    std::size_t cursor = head;
    const std::size_t oldEnd = last - tail;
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

bool RepaintPlanner::WorthALayer(std::span<const PaintedItem> items, std::size_t count, const PixelRect& screen) const {
    const long long enough = screen.Area() / kLayerWorthDivisor;
    return std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count), [&](const PaintedItem& item) {
        return item.keepWhole && item.bounds.Intersected(screen).Area() >= enough;
    });
}

void RepaintPlanner::Add(std::vector<PixelRect>& rects, const PixelRect& rect) const {
    const PixelRect shown = rect.Intersected(mScreen);
    if (!shown.Empty()) rects.push_back(shown);
}

void RepaintPlanner::Gather(std::vector<PixelRect>& rects) const {
    const bool portrait = mScreen.height > mScreen.width;
    const int columns = portrait ? kGridShort : kGridLong, rows = portrait ? kGridLong : kGridShort;
    std::array<PixelRect, static_cast<std::size_t>(kGridShort * kGridLong)> cells{};
    for (const PixelRect& rect : rects) {
        const int column = std::clamp((rect.x + rect.width / 2 - mScreen.x) * columns / mScreen.width, 0, columns - 1);
        const int row = std::clamp((rect.y + rect.height / 2 - mScreen.y) * rows / mScreen.height, 0, rows - 1);
        PixelRect& cell = cells[static_cast<std::size_t>(row * columns + column)];
        cell = cell.United(rect);
    }
    rects.clear();
    for (const PixelRect& cell : cells)
        if (!cell.Empty()) rects.push_back(cell);
}

void RepaintPlanner::Settle(std::vector<PixelRect>& rects, std::span<const PaintedItem> items, std::size_t first,
                            std::size_t last) const {
    for (bool changed = true; changed;) {
        changed = false;
        if (rects.size() > kMaxRects) Gather(rects);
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
            for (std::size_t i = first; i < last; ++i) {
                if (!items[i].keepWhole) continue;
                const PixelRect shown = items[i].bounds.Intersected(mScreen);
                if (!rect.Intersects(shown) || rect.Contains(shown)) continue;
                rect = rect.United(shown);
                changed = true;
            }
        }
    }
}

}  // namespace gsd
