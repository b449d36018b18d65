/*
 * Flattens an object tree into a list of images and texts to paint. One recursive walk goes down
 * from the root, skips inactive subtrees and those hidden by a switched-off toggle, and carries
 * along which object shows the nearest selectable's state and in what tint. The rectangles and
 * clips are read as stored in the objects, so layout has to run first.
 */
#include "platform/ui/UiDrawList.h"

#include <algorithm>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiSelectables.h"

namespace gsd {

// Checks the whole chain of ancestors, so a toggle several levels up can hide its graphic too. A
// toggle on the object itself is not consulted.
bool UiHiddenByToggle(const UiObject& object) {
    for (const UiObject* above = object.Parent(); above; above = above->Parent()) {
        const UiToggle* toggle = above->Get<UiToggle>();
        if (toggle && !toggle->IsOn() && toggle->Graphic() == &object) return true;
    }
    return false;
}

UiRect UiFitPreservingAspect(const UiRect& rect, float textureWidth, float textureHeight) {
    if (textureWidth <= 0.0f || textureHeight <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return rect;
    // The tighter side decides: a 200x100 texture in a 100x100 rectangle gets min(0.5, 1) = 0.5,
    // so it becomes 100x50 and sits 25 lower.
    const float scale = std::min(rect.width / textureWidth, rect.height / textureHeight);
    const float width = textureWidth * scale;
    const float height = textureHeight * scale;
    return {rect.x + (rect.width - width) / 2.0f, rect.y + (rect.height - height) / 2.0f, width, height};
}

void UiDrawList::Collect(const UiObject& root) {
    mItems.clear();
    Visit(root, nullptr, UiColor{});
}

void UiDrawList::Visit(const UiObject& object, const UiObject* shows, UiColor stateTint) {
    if (!object.ActiveSelf() || UiHiddenByToggle(object)) return;
    if (const UiSelectable* selectable = object.Get<UiSelectable>()) {
        const UiButton* button = object.Get<UiButton>();
        const bool elsewhere = button && !button->TargetGraphicPath().empty();
        // Replaces whatever an outer selectable handed down. Should the path yield null, no object
        // below matches and the tint goes unused.
        shows = elsewhere ? object.Find(button->TargetGraphicPath()) : &object;
        stateTint = selectable->StateTint();
    }
    const UiColor tint = &object == shows ? stateTint : UiColor{};
    // Anything wholly outside its clip (scrolled out of a viewport, off screen) is left out.
    const UiRect shown = object.ScreenRect().Intersect(object.ClipRect());
    // Only this object's own items depend on it; the children are visited regardless, since they
    // may lie outside their parent's rectangle.
    const bool onScreen = shown.width > 0.0f && shown.height > 0.0f;
    const UiImage* image = onScreen ? object.Get<UiImage>() : nullptr;
    const UiText* text = onScreen ? object.Get<UiText>() : nullptr;
    if (image) {
        UiDrawItem& item = mItems.emplace_back();
        item.type = UiDrawItem::Type::Image;
        item.object = &object;
        item.rect = object.ScreenRect();
        item.clip = object.ClipRect();
        item.color = image->Color() * tint;
        item.texture = &image->Texture();
        item.preserveAspect = image->PreserveAspect();
    }
    if (text && !text->Runs().empty()) {
        UiDrawItem& item = mItems.emplace_back();
        item.type = UiDrawItem::Type::Text;
        item.object = &object;
        item.rect = object.ScreenRect();
        item.clip = object.ClipRect();
        // With both graphics on one object, the image alone shows the state and the text keeps its
        // own colour.
        item.color = image ? text->Color() : text->Color() * tint;
        item.runs = text->Runs();
        item.fontSize = text->FontSize();
        item.alignment = text->Alignment();
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i), shows, stateTint);
}

}  // namespace gsd
