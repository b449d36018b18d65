#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame/PixelRect.h"

namespace gsd {

// One thing a frame paints over its background, as the repaint sees it.
struct PaintedItem {
    std::uint64_t fingerprint = 0;  // equal for two items that paint the same pixels
    PixelRect bounds;               // every pixel it may change; empty: none
    // Painted differently when cut by a clip (a picture stretched by a software renderer samples
    // other pixels once cut), so a rectangle painted again must hold all of it.
    bool keepWhole = false;
    // A large picture blended over what lies under it: a blend for each pixel of a share of the screen.
    bool heavy = false;
};

// Decides what of a frame must be painted again after the frame before. A frame is a background
// with items over it in painting order; only the rectangles where the items differ from the last
// frame are painted again: a pixel covered by the same items in the same order as before is left
// as it is. Where leading items that blend large pictures have stayed the same for a while (the
// result's veil over the sea, with sparks moving over both), what they paint is worth keeping in a
// layer, so that a rectangle painted again starts from a copy of it.
class RepaintPlanner {
public:
    struct Plan {
        bool everything = false;           // the whole output painted anew
        std::size_t layerItems = 0;        // the leading items the layer holds; 0: no layer
        bool newLayer = false;             // the layer is to be made in this paint (a whole one)
        std::span<const PixelRect> rects;  // of the output to paint again
    };

    // Paints an item takes unchanged before a layer may keep it.
    static constexpr int kSteadyFrames = 8;
    // Heavy items among the steady ones that make a layer worth its screen of memory.
    static constexpr int kHeavyItemsForALayer = 2;
    // More rectangles than this are gathered into a coarse grid of the screen.
    static constexpr std::size_t kMaxRects = 32;

    // `items` in painting order over a background of `screen`'s size; `backgroundChanged`: the
    // background is new, or the output lost its pixels. Rectangles stay valid until the next call.
    Plan Next(std::span<const PaintedItem> items, const PixelRect& screen, bool backgroundChanged);
    // The output lost its pixels: the next plan paints everything.
    void Forget() { mPainted = false; }

private:
    // For each new item the old one it matches, and back: equal fingerprints, in the same order.
    void Match(std::span<const PaintedItem> items);
    // Unites overlapping rectangles and grows them over items that must be painted whole, until
    // each item is in a rectangle whole or not at all; at most kMaxRects of them.
    void Settle(std::span<const PaintedItem> items);
    void Add(const PixelRect& rect);
    // Many small changes (sparks): one rectangle per cell of a coarse grid, by their centres.
    void Gather();

    // Whether the first `count` items are those of the last frame, in the same places.
    bool LeadingUnchanged(std::size_t count) const;
    std::size_t SteadyLeadingItems() const;

    std::vector<PaintedItem> mLast;
    std::vector<int> mLastAges;  // paints each of the last frame's items has stayed the same
    std::vector<int> mAges;
    std::vector<std::ptrdiff_t> mOldOf;  // per new item; -1: new
    std::vector<std::ptrdiff_t> mNewOf;  // per old item; -1: gone
    std::vector<PixelRect> mRects;
    PixelRect mScreen;
    std::size_t mLayerItems = 0;
    bool mPainted = false;
};

}  // namespace gsd
