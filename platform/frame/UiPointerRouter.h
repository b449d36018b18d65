#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/UiObject.h"

namespace gsd {

class Gui;
class Input;
class UiInput;
class UiTree;
struct Screen;

// Hands each frame's input to the retained-mode UI, which lies under the immediate-mode GUI.
//
// A press belongs to what it lands on when the pointer goes down. The GUI is painted over the UI,
// so an enabled GUI button under the point (in the GUI's last pass, the one on screen) takes it,
// and the UI sees nothing of it until the pointer is up again. Otherwise the UI takes it: on
// release over the same selectable it went down on, that selectable is pressed (a button clicks,
// a toggle flips, a field takes the keyboard); a release over nothing after a press on nothing is
// a tap on empty space, which ends editing. A release elsewhere or a cancelled touch presses
// nothing. Once the pointer has moved past the drag threshold the press scrolls the scroll view
// under the point where it went down, and a press that scrolled presses nothing. The mouse wheel
// scrolls the scroll view under the mouse.
//
// The selectable that a held press went down on shows as pressed while the pointer stays over it;
// without a press, the one under the mouse (not under a GUI button) shows as highlighted.
//
// Typed text goes to the focused input field ("\b" removes a character, "\n" ends editing), and so
// do the keys that type it (see KeyboardFocus). The back key, while a field is focused, ends
// editing and is taken from the frame's input, so the back-key walk does not also go back.
class UiPointerRouter {
public:
    // A drag starts when the pointer has moved this fraction of the screen's shorter side.
    static constexpr float kDragThreshold = 0.01f;
    // One wheel step scrolls this fraction of the screen's height.
    static constexpr float kWheelStep = 0.05f;

    UiPointerRouter(Input& input, const Gui& gui, UiTree& tree, UiInput& ui)
        : mInput(input), mGui(gui), mTree(tree), mUi(ui) {}

    // After the frame's input is applied, before the components run. Lays the tree out for the
    // screen first when anything is to be hit-tested, since the tree may have changed since the
    // last frame's end.
    void Route(const Screen& screen);

private:
    enum class Owner { None, Gui, Ui };

    void RouteTyping();
    void RoutePointer(const Screen& screen);
    void RouteWheel(const Screen& screen);
    void ShowPointerState(const Screen& screen);
    void LayOut(const Screen& screen);

    Input& mInput;
    const Gui& mGui;
    UiTree& mTree;
    UiInput& mUi;
    Owner mOwner = Owner::None;
    bool mPressedSelectable = false;  // the UI press went down on a selectable (mPressed)
    UiRef mPressed;
    UiRef mShown;  // the selectable whose pointer state is not Away
    Vector2 mPressPoint;
    Vector2 mLastPoint;
    bool mDragging = false;
    bool mScrolled = false;
    bool mLaidOut = false;  // in this frame
};

}  // namespace gsd
