#pragma once

#include "platform/engine/Vector2.h"

namespace gsd {

// Where an object sits inside its parent, in canvas units with y UP (0 is the parent's bottom
// edge), as scene authors and the panel code think of it:
//   anchorMin/anchorMax: fractions of the parent's rectangle that the corners hang from;
//   pivot: the point of the object (fractions of its own size) that anchoredPosition places;
//   anchoredPosition: the pivot's offset from the anchor point (anchors interpolated by the pivot);
//   sizeDelta: the size beyond the anchors' span (the plain size when anchorMin == anchorMax).
// The offsets are the corners' distances from their anchors, derived from the same four values.
// Defaults stretch the object over its whole parent.
struct UiRectTransform {
    Vector2 anchorMin{0.0f, 0.0f};
    Vector2 anchorMax{1.0f, 1.0f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{0.0f, 0.0f};
    Vector2 pivot{0.5f, 0.5f};

    // Lower-left corner minus its anchor.
    Vector2 OffsetMin() const {
        return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
    }
    // Upper-right corner minus its anchor.
    Vector2 OffsetMax() const {
        return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x),
                anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
    }
    // Moves the lower-left corner, keeping the upper-right one.
    void SetOffsetMin(Vector2 offset) {
        const Vector2 current = OffsetMin();
        const Vector2 change{offset.x - current.x, offset.y - current.y};
        sizeDelta = {sizeDelta.x - change.x, sizeDelta.y - change.y};
        anchoredPosition = {anchoredPosition.x + change.x * (1.0f - pivot.x),
                            anchoredPosition.y + change.y * (1.0f - pivot.y)};
    }
    // Moves the upper-right corner, keeping the lower-left one.
    void SetOffsetMax(Vector2 offset) {
        const Vector2 current = OffsetMax();
        const Vector2 change{offset.x - current.x, offset.y - current.y};
        sizeDelta = {sizeDelta.x + change.x, sizeDelta.y + change.y};
        anchoredPosition = {anchoredPosition.x + change.x * pivot.x, anchoredPosition.y + change.y * pivot.y};
    }
};

}  // namespace gsd
