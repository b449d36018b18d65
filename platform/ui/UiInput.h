#pragma once

#include <string_view>

#include "platform/engine/Vector2.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiResult.h"

namespace gsd {

class UiInputField;
class UiTree;

// Presses, scrolling and typing on the tree, from the rectangles of its last layout pass. Points
// are screen pixels with y down.
class UiInput {
public:
    explicit UiInput(UiTree& tree) : mTree(tree) {}

    // The object of the interactable button, toggle or input field that a press at the point
    // reaches, or null. The topmost object under the point that catches presses (a selectable, or
    // a graphic that is a raycast target) takes it, for itself or the nearest selectable above
    // it; anything else (a dialog's backdrop, a disabled button) swallows the press.
    UiObject* HitTest(Vector2 point) const;
    // The topmost object under the point that catches presses, selectable or not, or null.
    UiObject* TopmostAt(Vector2 point) const;
    // A finished press at the point: a button clicks, a toggle flips, an input field takes the
    // keyboard. Editing of another field ends first. True when something took the press.
    bool Tap(Vector2 point);
    // Scrolls the innermost scroll view under the point by a drag of deltaY pixels (positive
    // moves the content down, towards its top). True when one moved.
    bool Scroll(Vector2 point, float deltaY);

    // Automation: presses the button at the path (UiTree::Locate), but only an active,
    // interactable one; otherwise a failure saying why.
    UiStatus Click(std::string_view path);

    // The field that takes typed text, or null (none, or it went inactive, non-interactable or
    // was destroyed).
    UiInputField* FocusedField() const;
    void Focus(UiInputField& field);
    void Type(std::string_view utf8);
    void Backspace();
    // Ends editing: the field runs onEndEdit and lets the keyboard go.
    void EndEdit();

private:
    UiTree& mTree;
    UiRef mFocused;
};

}  // namespace gsd
