#pragma once

#include <cstdint>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiTree.h"

namespace gsd {

// What the retained-mode UI shows at the end of a frame: the tree laid out for the screen and
// collected into a draw list, with a fingerprint so that an idle window can tell that nothing
// changed and skip the repaint.
class UiFrameDrawing {
public:
    // Lays the tree out for a screen of that many pixels and collects what it draws.
    void Collect(UiTree& tree, float screenWidth, float screenHeight);

    // Valid until the tree changes (items point into it).
    const UiDrawList& List() const { return mList; }
    // Whether the last collection draws anything different from the one before.
    bool Changed() const { return mChanged; }

private:
    UiDrawList mList;
    std::uint64_t mFingerprint = 0;
    bool mChanged = true;
};

// Equal for two lists, or two items, that draw the same thing.
std::uint64_t UiDrawListFingerprint(const UiDrawList& list);
std::uint64_t UiDrawItemFingerprint(const UiDrawItem& item);

// Pixels per canvas unit where the object lies: the scale of the nearest canvas scaler at or above
// it for the screen of the last layout pass, 1 without one. Font sizes of the UI are canvas units.
float UiCanvasScale(const UiObject& object);

}  // namespace gsd
