/*
 * Computes the screen rectangle and clip of the active objects in a UI tree, from parent to child.
 * Each visit settles an object's own rectangle (canvas scale, fit to content, scroll offset),
 * stores it and then lays out the children. A layout group places the children that take part
 * through a sink that leads back into the visit, and the others follow their anchors. Scale, clip
 * and the current scroll view travel down in a context copied per object. Sizes in components are
 * unscaled units and become pixels when multiplied by the scale.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

namespace gsd {

namespace {

float Along(Vector2 v, UiAxis axis) { return axis == UiAxis::X ? v.x : v.y; }

UiAxis Across(UiAxis axis) { return axis == UiAxis::X ? UiAxis::Y : UiAxis::X; }

// Padding larger than the rectangle gives a negative width or height; nothing is clamped here.
UiRect Inner(const UiRect& rect, const UiPadding& padding, float scale) {
    return {rect.x + padding.left * scale, rect.y + padding.top * scale,
            rect.width - (padding.left + padding.right) * scale, rect.height - (padding.top + padding.bottom) * scale};
}

UiRect FromTransform(const UiRectTransform& transform, const UiRect& parent, float scale) {
    const Vector2 offsetMin = transform.OffsetMin();
    const Vector2 offsetMax = transform.OffsetMax();
    const float left = parent.x + parent.width * transform.anchorMin.x + offsetMin.x * scale;
    const float right = parent.x + parent.width * transform.anchorMax.x + offsetMax.x * scale;
    // Anchors and offsets count upwards while the screen counts downwards, hence the flip. In a
    // parent 100 high at y 0, with both anchors at 0, scale 1 and offsets 10 and 30, the bottom is
    // 90 and the top 70, so the height is 20.
    const float bottom = parent.y + parent.height * (1.0f - transform.anchorMin.y) - offsetMin.y * scale;
    const float top = parent.y + parent.height * (1.0f - transform.anchorMax.y) - offsetMax.y * scale;
    return {left, top, right - left, bottom - top};
}

// The rectangle resized along `axis` to `size` pixels, keeping the pivot where it was.
UiRect Resized(UiRect rect, const Vector2& pivot, UiAxis axis, float size) {
    if (axis == UiAxis::X) {
        // With x 0, width 100 and pivot 0.5, the pivot is at 50; resized to 60, the rectangle
        // starts at 20.
        const float pivotX = rect.x + rect.width * pivot.x;
        rect.x = pivotX - size * pivot.x;
        rect.width = size;
    } else {
        const float pivotY = rect.y + rect.height * (1.0f - pivot.y);  // pivot.y counts from the bottom
        rect.y = pivotY - size * (1.0f - pivot.y);
        rect.height = size;
    }
    return rect;
}

// Must use the same filter as the loops in Arrange, or the block would be sized for a different
// number of cells than are placed.
int TakingPartCount(const UiObject& owner) {
    int count = 0;
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) count += UiTakesPartInLayout(owner.Child(i)) ? 1 : 0;
    return count;
}

}  // namespace

bool UiTakesPartInLayout(const UiObject& child) {
    if (!child.ActiveSelf()) return false;
    const UiLayoutElement* element = child.Get<UiLayoutElement>();
    return !(element && element->ignoreLayout);
}

// Returns unscaled units. The first source that applies wins: an explicit preferred size (negative
// means unset), then a group's content along its fitting axis, then sizeDelta. The last is used
// only where the anchors coincide; with stretched anchors the size starts at 0.
float UiPreferredSize(const UiObject& object, UiAxis axis) {
    const UiLayoutElement* element = object.Get<UiLayoutElement>();
    const UiLayoutGroup* group = object.Get<UiLayoutGroup>();
    const UiRectTransform& transform = object.RectTransform();
    float size = 0.0f;
    if (element && element->Preferred(axis) >= 0.0f) {
        size = element->Preferred(axis);
    } else if (group && group->FitAxis() == axis) {
        // Recurses through nested linear groups, whose content size asks for the preferred size of
        // their own children.
        size = group->ContentSize(object);
    } else if (Along(transform.anchorMin, axis) == Along(transform.anchorMax, axis)) {
        size = Along(transform.sizeDelta, axis);
    }
    // The minimum also raises an explicit preferred size that is smaller.
    if (element) size = std::max(size, element->Min(axis));
    return std::max(size, 0.0f);
}

// --- grid

float UiGridLayoutGroup::ContentSize(const UiObject& owner) const {
    const int count = TakingPartCount(owner);
    // Zero or negative columns count as one, which also keeps the division below valid.
    const int perRow = std::max(1, columns);
    // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    // Gaps lie only between rows, so 3 rows of 50 with spacing 10 take 170 plus padding, and an
    // empty grid takes just its padding.
    return padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
           static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

void UiGridLayoutGroup::Arrange(const UiObject& owner, const UiRect& rect, float scale, UiPlacementSink& sink) const {
    const int count = TakingPartCount(owner);
    if (count == 0) return;
    const int perRow = std::max(1, columns);
    // A single unfilled row is aligned by the cells it really has: 2 children in a grid of 4
    // columns form a block 2 cells wide.
    const int usedColumns = std::min(count, perRow);
    const int rows = (count + perRow - 1) / perRow;
    const float cellWidth = cellSize.x * scale;
    const float cellHeight = cellSize.y * scale;
    const float stepX = cellWidth + spacing.x * scale;
    const float stepY = cellHeight + spacing.y * scale;
    const UiRect inner = Inner(rect, padding, scale);
    // Each step includes a gap, so the one after the last column is taken off again.
    const float blockWidth = static_cast<float>(usedColumns) * stepX - spacing.x * scale;
    const float blockHeight = static_cast<float>(rows) * stepY - spacing.y * scale;
    // The fraction shares out the free space. When the block is wider than the inner rectangle
    // that space is negative, and any fraction above 0 starts the block left of it.
    const float startX = inner.x + (inner.width - blockWidth) * HorizontalFraction(childAlignment);
    const float startY = inner.y + (inner.height - blockHeight) * VerticalFraction(childAlignment);

    // Counts only children that take part, so skipped ones leave no empty cell.
    int index = 0;
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) {
        UiObject& child = owner.Child(i);
        if (!UiTakesPartInLayout(child)) continue;
        const float column = static_cast<float>(index % perRow);
        const float row = static_cast<float>(index / perRow);
        sink.Place(child, {startX + column * stepX, startY + row * stepY, cellWidth, cellHeight});
        ++index;
    }
}

// --- vertical and horizontal

float UiLinearLayoutGroup::ContentSize(const UiObject& owner) const {
    float size = mAxis == UiAxis::X ? padding.left + padding.right : padding.top + padding.bottom;
    int count = 0;
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) {
        const UiObject& child = owner.Child(i);
        if (!UiTakesPartInLayout(child)) continue;
        size += UiPreferredSize(child, mAxis);
        ++count;
    }
    // Three children of 20 with spacing 5 and 10 of padding in total give 10 + 60 + 10 = 80.
    return size + spacing * static_cast<float>(std::max(0, count - 1));
}

// One routine serves both directions: "main" runs along mAxis, where children follow one another,
// and "cross" at right angles to it.
void UiLinearLayoutGroup::Arrange(const UiObject& owner, const UiRect& rect, float scale, UiPlacementSink& sink) const {
    const UiRect inner = Inner(rect, padding, scale);
    const bool vertical = mAxis == UiAxis::Y;
    const float mainStart = vertical ? inner.y : inner.x;
    const float mainLength = vertical ? inner.height : inner.width;
    const float crossStart = vertical ? inner.x : inner.y;
    const float crossLength = vertical ? inner.width : inner.height;
    const float mainFraction = vertical ? VerticalFraction(childAlignment) : HorizontalFraction(childAlignment);
    const float crossFraction = vertical ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
    // ContentSize includes the padding, but the inner rectangle has already lost it, so it is
    // removed here to avoid counting it twice.
    const float contentLength =
        (ContentSize(owner) - (vertical ? padding.top + padding.bottom : padding.left + padding.right)) * scale;

    float position = mainStart + (mainLength - contentLength) * mainFraction;
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) {
        UiObject& child = owner.Child(i);
        if (!UiTakesPartInLayout(child)) continue;
        // Children keep their preferred length; space left over on the main axis only moves the
        // whole row or column, by childAlignment.
        const float length = UiPreferredSize(child, mAxis) * scale;
        // Stretching affects the cross axis alone and leaves no free space there, so the alignment
        // has no effect across.
        const float thickness = stretchChildren ? crossLength : UiPreferredSize(child, Across(mAxis)) * scale;
        const float across = crossStart + (crossLength - thickness) * crossFraction;
        sink.Place(child, vertical ? UiRect{across, position, thickness, length}
                                   : UiRect{position, across, length, thickness});
        position += length + spacing * scale;
    }
}

// --- the pass

struct UiLayoutPass::Context {
    UiRect screen;
    float scale = 1.0f;
    // What the object being visited is cut to; a viewport narrows it for its children only.
    UiRect clip;
    const UiScrollView* scrollView = nullptr;  // the nearest scroll view above, until its content
    const UiObject* scrollContent = nullptr;
};

// Placing a child visits it at once, so its whole subtree is laid out before the group places the
// next one. The context is held by reference and must outlive the sink.
class UiLayoutPass::GroupSink : public UiPlacementSink {
public:
    explicit GroupSink(const Context& context) : mContext(context) {}
    void Place(UiObject& child, const UiRect& rect) override { Visit(child, rect, mContext); }

private:
    const Context& mContext;
};

void UiLayoutPass::Run(UiObject& root, float screenWidth, float screenHeight) {
    const UiRect screen{0.0f, 0.0f, screenWidth, screenHeight};
    Context context{screen, 1.0f, screen};
    Visit(root, screen, context);
}

void UiLayoutPass::Visit(UiObject& object, UiRect rect, const Context& context) {
    // Works on a copy, so changes to scale, clip or scroll view reach this subtree but not the
    // siblings.
    Context inner = context;
    if (const UiCanvasScaler* scaler = object.Get<UiCanvasScaler>()) {
        // A scaler's object fills the screen whatever rectangle its parent worked out, and the new
        // scale already applies to its own fitting below.
        rect = context.screen;
        inner.scale = scaler->ScaleFactor(context.screen.width, context.screen.height);
    }
    if (const UiLayoutGroup* group = object.Get<UiLayoutGroup>(); group && group->fitContent) {
        // Has to precede the scroll step, which needs the final height to know the overflow.
        rect = Resized(rect, object.RectTransform().pivot, group->FitAxis(), group->ContentSize(object) * inner.scale);
    }
    if (&object == context.scrollContent && object.Parent()) {
        // The parent's rectangle is already from this pass because it is stored before its
        // children are visited.
        const float overflow = std::max(0.0f, rect.height - object.Parent()->ScreenRect().height);
        // Position 1 shows the top and 0 the bottom. Content of 600 in a viewport of 200 overflows
        // by 400, so position 0.75 moves it up by 100.
        rect.y -= (1.0f - context.scrollView->VerticalNormalizedPosition()) * overflow;
        inner.scrollView = nullptr;
        inner.scrollContent = nullptr;
    }
    // Stored before the children are laid out, since LayoutChildren places them against it.
    object.mScreenRect = rect;
    object.mClipRect = context.clip;

    // Follows the reset above, so content that is itself a scroll view still sets up its own
    // scrolling.
    if (const UiScrollView* scrollView = object.Get<UiScrollView>()) {
        inner.scrollView = scrollView;
        inner.scrollContent = scrollView->Content();
    }
    // The content's parent acts as the viewport. It keeps the outer clip for itself, while all its
    // children, not just the content, are cut to its rectangle; intersecting keeps nested
    // viewports inside the outer ones.
    if (inner.scrollContent && inner.scrollContent->Parent() == &object) inner.clip = context.clip.Intersect(rect);
    LayoutChildren(object, inner);
}

void UiLayoutPass::LayoutChildren(UiObject& object, const Context& context) {
    const UiLayoutGroup* group = object.Get<UiLayoutGroup>();
    if (group) {
        GroupSink sink(context);
        group->Arrange(object, object.mScreenRect, context.scale, sink);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        UiObject& child = object.Child(i);
        // Picks up what the group did not place, such as children with ignoreLayout, so no child
        // is visited twice. Inactive ones are passed over and keep the rectangles they had.
        if (!child.ActiveSelf() || (group && UiTakesPartInLayout(child))) continue;
        Visit(child, FromTransform(child.RectTransform(), object.mScreenRect, context.scale), context);
    }
}

}  // namespace gsd
