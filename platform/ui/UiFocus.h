#pragma once

#include <vector>

#include "platform/ui/UiObject.h"

namespace gsd {

class UiInput;
class UiTree;

// The keyboard's side of the retained-mode UI, from the rectangles of its last layout pass: which
// selectables it can reach and what pressing one does.
class UiFocus {
public:
    UiFocus(UiTree& tree, UiInput& input) : mTree(tree), mInput(input) {}

    // The interactable buttons, toggles and input fields that a tap at their centre would press:
    // what a dialog's backdrop covers, or a scroll view hides, is out of reach as it is for a finger.
    // In tree order.
    std::vector<UiObject*> Stops() const;
    // What a tap on it does: a button clicks, a toggle flips, an input field takes the keyboard.
    void Press(UiObject& stop);

private:
    UiTree& mTree;
    UiInput& mInput;
};

}  // namespace gsd
