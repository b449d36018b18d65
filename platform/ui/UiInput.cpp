/*
 * Turns points, drags and typed text into actions on the UI tree. A press is resolved by finding
 * the topmost catching object and climbing from it to the nearest selectable, while scrolling
 * searches separately for the innermost scroll view. Both rely on rectangles and clips left by the
 * last layout pass. Typing goes to one remembered field, whose fitness to receive text is checked
 * anew on every use.
 */
#include "platform/ui/UiInput.h"

#include <memory>
#include <string>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

// A selectable catches presses even without a raycast graphic. The clip test keeps parts scrolled
// out of a viewport from being hit.
bool Catches(const UiObject& object, Vector2 point) {
    const UiGraphic* graphic = object.Get<UiGraphic>();
    const bool target = object.Has(UI_SELECTABLES) || (graphic && graphic->RaycastTarget());
    return target && object.ScreenRect().Contains(point) && object.ClipRect().Contains(point);
}

// The topmost object under the point that catches presses: children lie over their parent, later
// siblings over earlier ones.
UiObject* Topmost(UiObject& object, Vector2 point) {
    if (!object.ActiveSelf() || UiHiddenByToggle(object)) return nullptr;
    // Runs backwards, from the last child to index 0; the decrement sits in the test because the
    // unsigned index cannot go below zero.
    for (std::size_t i = object.ChildCount(); i-- > 0;) {
        if (UiObject* found = Topmost(object.Child(i), point)) return found;
    }
    // Comes after the children, so the object gets the point only when nothing beneath it in the
    // tree has caught it.
    return Catches(object, point) ? &object : nullptr;
}

UiObject* InnermostScrollView(UiObject& object, Vector2 point) {
    if (!object.ActiveSelf()) return nullptr;
    for (std::size_t i = object.ChildCount(); i-- > 0;) {
        if (UiObject* found = InnermostScrollView(object.Child(i), point)) return found;
    }
    // Tested after the children, which lets a nested scroll view win over the one around it.
    const bool inside = object.ScreenRect().Contains(point) && object.ClipRect().Contains(point);
    return inside && object.Has(UI_SCROLL_VIEW) ? &object : nullptr;
}

}  // namespace

UiObject* UiInput::TopmostAt(Vector2 point) const { return Topmost(mTree.Root(), point); }

UiObject* UiInput::HitTest(Vector2 point) const {
    UiObject* top = Topmost(mTree.Root(), point);
    for (UiObject* object = top; object; object = object->Parent()) {
        if (const UiSelectable* selectable = object->Get<UiSelectable>()) {
            // The first selectable met settles the matter: a disabled one ends the climb instead
            // of passing the press to a selectable further up.
            return selectable->Interactable() ? object : nullptr;
        }
    }
    return nullptr;
}

bool UiInput::Tap(Vector2 point) {
    UiObject* target = HitTest(point);
    // Listeners (onEndEdit, onClick) may destroy the target: keep it alive through the press.
    const std::shared_ptr<UiObject> keep = target ? target->shared_from_this() : nullptr;
    UiInputField* field = target ? target->Get<UiInputField>() : nullptr;
    // A tap on empty space or on a non-field also ends the edit, as field is null then. Tapping
    // the focused field itself leaves its edit running.
    if (FocusedField() && FocusedField() != field) EndEdit();
    // A target destroyed by the ending edit still counts as having taken the press.
    if (!target || target->Destroyed()) return target != nullptr;

    if (const UiButton* button = target->Get<UiButton>()) {
        button->Press();
    } else if (UiToggle* toggle = target->Get<UiToggle>()) {
        toggle->Press();
    } else if (field) {
        Focus(*field);
    }
    return true;
}

bool UiInput::Scroll(Vector2 point, float deltaY) {
    UiObject* object = InnermostScrollView(mTree.Root(), point);
    if (!object) return false;
    UiScrollView& scrollView = object->Require<UiScrollView>();
    const UiObject* content = scrollView.Content();
    // Layout skips inactive content, so its rectangle may be out of date.
    if (!content || !content->ActiveSelf() || !content->Parent()) return false;
    const float overflow = content->ScreenRect().height - content->Parent()->ScreenRect().height;
    if (overflow <= 0.0f) return false;
    const float before = scrollView.VerticalNormalizedPosition();
    // Pixels become a share of the hidden length: with 400 pixels of overflow, a drag of 40 adds
    // 0.1.
    scrollView.SetVerticalNormalizedPosition(before + deltaY / overflow);
    return scrollView.VerticalNormalizedPosition() != before;
}

// Works without a hit test, so an object that is covered or scrolled away can still be clicked.
// Toggles are accepted too, and a focused field keeps its edit.
UiStatus UiInput::Click(std::string_view path) {
    const std::string prefix = "cannot click \"" + std::string(path) + "\": ";
    const UiResult<UiObject*> located = mTree.Locate(path);
    if (!located) return UiStatus::Failure(prefix + located.Error());
    UiObject& object = *located.Value();
    const UiButton* button = object.Get<UiButton>();
    UiToggle* toggle = object.Get<UiToggle>();
    if (!button && !toggle) return UiStatus::Failure(prefix + "it has no button or toggle");
    if (!object.ActiveInHierarchy()) return UiStatus::Failure(prefix + "it is inactive");
    // A button takes precedence over a toggle on the same object, both here and in the press
    // below.
    if (!(button ? button->Interactable() : toggle->Interactable()))
        return UiStatus::Failure(prefix + "it is not interactable");
    const std::shared_ptr<UiObject> keep = object.shared_from_this();
    if (button)
        button->Press();
    else
        toggle->Press();
    return UiStatus::Ok();
}

// An unfit field is only reported as null; mFocused stays set, so the field receives text again
// once it is active and interactable.
UiInputField* UiInput::FocusedField() const {
    UiObject* object = mFocused.Get();
    if (!object || !object->ActiveInHierarchy()) return nullptr;
    UiInputField* field = object->Get<UiInputField>();
    return field && field->Interactable() ? field : nullptr;
}

void UiInput::Focus(UiInputField& field) { mFocused = field.Owner().Ref(); }

void UiInput::Type(std::string_view utf8) {
    if (UiInputField* field = FocusedField()) field->Append(utf8);
}

void UiInput::Backspace() {
    if (UiInputField* field = FocusedField()) field->Backspace();
}

void UiInput::EndEdit() {
    UiInputField* field = FocusedField();
    // Cleared after the lookup, which needs it, but before the listeners run: a nested EndEdit
    // then finds nothing to end, and a Focus call made by a listener is not wiped out.
    mFocused = UiRef();
    if (field) field->EndEdit();
}

}  // namespace gsd
