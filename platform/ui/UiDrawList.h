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
    UiColor color;  // already dimmed for a selectable that is not interactable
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
    void Visit(const UiObject& object);

    std::vector<UiDrawItem> mItems;
};

// The tint of a selectable's own graphic while it is not interactable.
inline constexpr UiColor UI_DISABLED_TINT{0.78f, 0.78f, 0.78f, 0.5f};

// Whether the object is the graphic of a toggle that is off (it and its children are not drawn
// and catch no press).
bool UiHiddenByToggle(const UiObject& object);

// The largest rectangle of the texture's proportions centred in `rect`.
UiRect UiFitPreservingAspect(const UiRect& rect, float textureWidth, float textureHeight);

}  // namespace gsd
