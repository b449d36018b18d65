#pragma once

#include <vector>

#include "platform/ui/UiObject.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiInput;
class UiTree;

// The keyboard's side of the retained-mode UI, from the rectangles of its last layout pass: which
// selectables it can reach and what pressing one does.
class UiFocus {
public:
    struct Stop {
        UiObject* object;
        // Where it stands in reading order: its own rectangle, or for the rows of a scroll view the
        // view's, so that they follow one another in tree order wherever the list is scrolled.
        UiRect place;
    };

    UiFocus(UiTree& tree, UiInput& input) : mTree(tree), mInput(input) {}

    // The interactable buttons, toggles and input fields that a tap at their centre would press,
    // and those a scroll view has moved out of sight while nothing covers the view: what a dialog's
    // backdrop covers is out of reach as it is for a finger. In tree order.
    std::vector<Stop> Stops() const;
    // Scrolls the scroll view the stop lies in, if any, until the stop is in sight (after the
    // next layout pass).
    void Reveal(UiObject& stop);
    // What a tap on it does: a button clicks, a toggle flips, an input field takes the keyboard.
    void Press(UiObject& stop);

private:
    void Collect(UiObject& object, std::vector<Stop>& stops) const;

    UiTree& mTree;
    UiInput& mInput;
};

}  // namespace gsd
