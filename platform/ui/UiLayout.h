#pragma once

#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"

namespace gsd {

// Whether a layout group places this child: active and not marked to ignore layout.
bool UiTakesPartInLayout(const UiObject& child);

// The size (canvas units) a layout group gives an object along an axis: the layout element's
// preferred size if set, else a layout group's content size along its own axis, else the
// transform's size when its anchors do not stretch along that axis (0 when they do); never below
// the layout element's minimum. Text adds no size of its own: glyph metrics belong to the renderer.
float UiPreferredSize(const UiObject& object, UiAxis axis);

// Computes the screen rectangle and clip of every object that is active in hierarchy, for a
// screen of the given size in pixels. Rule: with the parent's rectangle P (pixels, y down) and s
// pixels per canvas unit,
//   left   = P.left + P.width  * anchorMin.x       + offsetMin.x * s
//   right  = P.left + P.width  * anchorMax.x       + offsetMax.x * s
//   bottom = P.top  + P.height * (1 - anchorMin.y) - offsetMin.y * s
//   top    = P.top  + P.height * (1 - anchorMax.y) - offsetMax.y * s
// An object with a canvas scaler covers the screen and sets s for its subtree; a layout group
// places its taking-part children instead of their transforms; a scroll view's content is moved up
// by (1 - position) * (content height - viewport height) and everything below the viewport is
// clipped to it. The root covers the screen with s = 1.
class UiLayoutPass {
public:
    static void Run(UiObject& root, float screenWidth, float screenHeight);

private:
    struct Context;
    class GroupSink;

    static void Visit(UiObject& object, UiRect rect, const Context& context);
    static void LayoutChildren(UiObject& object, const Context& context);
};

}  // namespace gsd
