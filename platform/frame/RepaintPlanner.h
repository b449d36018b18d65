#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame/PixelRect.h"

namespace gsd {

// One thing a frame paints over its base, as the repaint sees it.
struct PaintedItem {
    std::uint64_t fingerprint = 0;  // equal for two items that paint the same pixels
    PixelRect bounds;               // every pixel it may change; empty: none
    // Painted differently when cut by a clip (a picture stretched by a software renderer samples
    // other pixels once cut), so a rectangle painted again must hold all of it.
    bool keepWhole = false;
};

// Decides what of a frame must be painted again after the frame before. A frame is a base (the
// background and the retained UI) with items over it in painting order; the leading items that have
// stayed the same for a while are kept in a layer over the base, the rest painted on the output.
// Only the rectangles where the items differ from the last frame are painted again, in the layer
// for the items it holds and on the output for all of them: a pixel covered by the same items in
// the same order as before is left as it is.
class RepaintPlanner {
public:
    struct Plan {
        bool everything = false;       // the base, the layer and the whole output painted anew
        std::size_t layerItems = 0;    // the leading items the layer holds
        std::span<const PixelRect> layerRects;   // of the layer to paint again
        std::span<const PixelRect> outputRects;  // of the output to paint again
    };

    // Paints an item takes unchanged before the layer keeps it.
    static constexpr int kSteadyFrames = 8;
    // The layer is kept only once its items hold a stretched picture of at least this share of the
    // screen: smaller ones cost little to paint again around a change, and the layer costs a screen
    // of memory.
    static constexpr long long kLayerWorthDivisor = 8;
    // More rectangles than this are gathered into a coarse grid of the screen.
    static constexpr std::size_t kMaxRects = 32;

    // `items` in painting order over a base of `screen`'s size; `baseChanged`: the base is new, or
    // the output lost its pixels. Rectangles stay valid until the next call.
    Plan Next(std::span<const PaintedItem> items, const PixelRect& screen, bool baseChanged);
    // The output and the layer lost their pixels: the next plan paints everything.
    void Forget() { mPainted = false; }

private:
    // For each new item the old one it matches, and back: equal fingerprints, in the same order.
    void Match(std::span<const PaintedItem> items);
    // Unites overlapping rectangles and grows them over items of [first, last) that must be painted
    // whole, until each item is in a rectangle whole or not at all; at most kMaxRects of them.
    void Settle(std::vector<PixelRect>& rects, std::span<const PaintedItem> items, std::size_t first,
                std::size_t last) const;
    void Add(std::vector<PixelRect>& rects, const PixelRect& rect) const;
    // Many small changes (sparks): one rectangle per cell of a coarse grid, by their centres.
    void Gather(std::vector<PixelRect>& rects) const;
    // Whether the first `count` items hold a stretched picture the layer is worth keeping for.
    bool WorthALayer(std::span<const PaintedItem> items, std::size_t count, const PixelRect& screen) const;

    std::vector<PaintedItem> mLast;
    std::vector<int> mLastAges;
    std::vector<int> mAges;
    std::vector<std::ptrdiff_t> mOldOf;  // per new item; -1: new
    std::vector<std::ptrdiff_t> mNewOf;  // per old item; -1: gone
    std::vector<PixelRect> mLayerRects;
    std::vector<PixelRect> mOutputRects;
    PixelRect mScreen;
    std::size_t mLayerItems = 0;
    bool mPainted = false;
};

}  // namespace gsd
