/*
 * Lets a keyboard walk the selectables and press them by the same rules as a pointer. Stops are
 * gathered by a walk over the tree that asks UiInput what lies on top at a point, so the answers
 * depend on the last layout pass. Revealing changes only the scroll position, and rectangles
 * follow when layout runs again. Pressing shares the focused field with UiInput, so an edit in
 * progress elsewhere is closed first.
 */
#include "platform/ui/UiFocus.h"

#include <memory>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

Vector2 Centre(const UiRect& rect) { return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}; }

// The object counts as within itself, and a null object is within nothing.
bool Within(const UiObject* object, const UiObject& ancestor) {
    for (; object; object = object->Parent())
        if (object == &ancestor) return true;
    return false;
}

// The nearest scroll view whose content holds the object, and the content's parent, the part of
// it in sight.
struct Scrolling {
    UiObject* view = nullptr;
    const UiObject* viewport = nullptr;
};

Scrolling ScrollingOf(const UiObject& object) {
    for (UiObject* at = object.Parent(); at; at = at->Parent()) {
        const UiScrollView* view = at->Get<UiScrollView>();
        const UiObject* content = view ? view->Content() : nullptr;
        // A view's own parts outside its content do not scroll, so for them the search goes on to
        // the next view above.
        if (content && content->Parent() && Within(&object, *content)) return {at, content->Parent()};
    }
    return {};
}

}  // namespace

void UiFocus::Collect(UiObject& object, std::vector<Stop>& stops) const {
    if (!object.ActiveSelf() || UiHiddenByToggle(object)) return;
    if (const UiSelectable* selectable = object.Get<UiSelectable>(); selectable && selectable->Interactable()) {
        const auto [view, viewport] = ScrollingOf(object);
        // The centre must lead back to this very object; one that is covered or clipped there
        // fails.
        const bool inSight = mInput.HitTest(Centre(object.ScreenRect())) == &object;
        // Out of sight in a list nothing covers: the rows a finger would scroll to.
        const bool scrolledAway = viewport && !viewport->ScreenRect().Contains(Centre(object.ScreenRect())) &&
                                  Within(mInput.TopmostAt(Centre(viewport->ScreenRect())), *view);
        // A row whose centre is inside the viewport but covered meets neither condition and is
        // left out.
        if (inSight || scrolledAway)
            stops.push_back(Stop{&object, viewport ? viewport->ScreenRect() : object.ScreenRect()});
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.Child(i), stops);
}

std::vector<UiFocus::Stop> UiFocus::Stops() const {
    std::vector<Stop> stops;
    Collect(mTree.Root(), stops);
    return stops;
}

void UiFocus::Reveal(UiObject& stop) {
    const auto [object, viewport] = ScrollingOf(stop);
    if (!object) return;
    UiScrollView& view = object->Require<UiScrollView>();
    const UiRect& sight = viewport->ScreenRect();
    const UiRect& rect = stop.ScreenRect();
    // The distance the content can travel. Content that fits has none, and returning then also
    // avoids dividing by zero below.
    const float overflow = view.Content()->ScreenRect().height - sight.height;
    if (overflow <= 0.0f) return;
    // A higher position moves the content down.
    float shift = 0.0f;
    if (rect.y < sight.y) {
        shift = sight.y - rect.y;
    } else if (rect.y + rect.height > sight.y + sight.height) {
        shift = sight.y + sight.height - (rect.y + rect.height);
    }
    // With sight from 100 to 300 and content 600 high, overflow is 400. A stop from 340 to 380
    // gives a shift of -80, so the position drops by 0.2; a stop already in sight gives 0.
    view.SetVerticalNormalizedPosition(view.VerticalNormalizedPosition() + shift / overflow);
}

void UiFocus::Press(UiObject& stop) {
    // Listeners may destroy it: keep it alive through the press.
    const std::shared_ptr<UiObject> keep = stop.shared_from_this();
    if (mInput.FocusedField() && mInput.FocusedField() != stop.Get<UiInputField>()) mInput.EndEdit();
    // Ending the other field's edit runs its listeners, which may have destroyed the stop.
    if (stop.Destroyed()) return;
    if (const UiButton* button = stop.Get<UiButton>()) {
        button->Press();
    } else if (UiToggle* toggle = stop.Get<UiToggle>()) {
        toggle->Press();
    } else if (UiInputField* field = stop.Get<UiInputField>()) {
        mInput.Focus(*field);
    }
}

}  // namespace gsd
