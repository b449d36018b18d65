#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/ui/UiObject.h"
#include "platform/ui/UiRichText.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// One thing to draw, in screen pixels (y down), cut to `clip`.
struct UiDrawItem {
    enum class Type { Image, Text };

    Type type = Type::Image;
    const UiObject* object = nullptr;
    UiRect rect;
    UiRect clip;
    UiColor color;  // already tinted for the state of the selectable it shows (channels may exceed 1)
    // Image: the texture name (empty: a plain rectangle of `color`) and whether to keep its
    // proportions inside `rect` (see UiFitPreservingAspect).
    const std::string* texture = nullptr;
    bool preserveAspect = false;
    // Text: the runs (a run's own size and colour win over fontSize and color) and their place.
    std::span<const UiTextRun> runs;
    float fontSize = 0.0f;
    UiAlignment alignment = UiAlignment::UpperLeft;
};

// Images and texts of the visible objects in draw order (parent before children, children in
// order; later items lie on top), from the rectangles of the last layout pass. Collecting again
// reuses the list's storage, so a steady scene costs no allocation per frame. Items point into the
// tree: they are valid until the tree changes.
class UiDrawList {
public:
    void Collect(const UiObject& root);
    std::span<const UiDrawItem> Items() const { return mItems; }

private:
    // `shows`: the object whose graphic shows the state of the nearest selectable above, with its tint.
    void Visit(const UiObject& object, const UiObject* shows, UiColor stateTint);

    std::vector<UiDrawItem> mItems;
};

// Whether the object is the graphic of a toggle that is off (it and its children are not drawn
// and catch no press).
bool UiHiddenByToggle(const UiObject& object);

// The largest rectangle of the texture's proportions centred in `rect`.
UiRect UiFitPreservingAspect(const UiRect& rect, float textureWidth, float textureHeight);

}  // namespace gsd
