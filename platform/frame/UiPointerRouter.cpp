/*
 * Passes one frame's typing, pointer and wheel input to the UI in that order, then shows the
 * outcome on the selectable under the pointer. The owner, the pressed selectable and the drag
 * flags carry a press from frame to frame. The layout flag lasts for one Route call, so the tree
 * is laid out before the first hit test and again only if a tap has cleared the flag.
 * ShowPointerState comes last because it reads the owner and scroll flag that RoutePointer has
 * just settled.
 */
#include "platform/frame/UiPointerRouter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/screen/Screen.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

void UiPointerRouter::Route(const Screen& screen) {
    mLaidOut = false;
    RouteTyping();
    RoutePointer(screen);
    RouteWheel(screen);
    ShowPointerState(screen);
}

void UiPointerRouter::LayOut(const Screen& screen) {
    if (mLaidOut) return;
    mTree.Layout(static_cast<float>(screen.width), static_cast<float>(screen.height));
    mLaidOut = true;
}

void UiPointerRouter::RouteTyping() {
    // The keys that type belong to the field being edited; Tab, Up and Down move the focus on.
    if (mUi.FocusedField()) {
        for (int i = 0; i < kKeyCount; ++i) {
            const auto key = static_cast<Key>(i);
            if (key != Key::Tab && key != Key::Up && key != Key::Down) mInput.ConsumeKey(key);
        }
    }
    if (mUi.FocusedField() && mInput.BackKeyDown()) {
        mUi.EndEdit();
        mInput.ConsumeBackKey();
    }
    // "ab\bc" becomes Type("ab"), Backspace, Type("c"). Focus is checked on each turn, so text
    // after a "\n" is dropped once no field is focused.
    std::string_view typed = mInput.InputString();
    while (!typed.empty() && mUi.FocusedField()) {
        const std::size_t control = typed.find_first_of("\b\n");
        if (control != 0) mUi.Type(typed.substr(0, control));
        if (control == std::string_view::npos) break;
        if (typed[control] == '\b') {
            mUi.Backspace();
        } else {
            mUi.EndEdit();
        }
        typed.remove_prefix(control + 1);
    }
}

void UiPointerRouter::RoutePointer(const Screen& screen) {
    const GuiPointer& pointer = mInput.Pointer();
    if (pointer.pressed) {
        mOwner = mGui.TakesPressAt(pointer.position) ? Owner::Gui : Owner::Ui;
        if (mOwner == Owner::Ui) {
            LayOut(screen);
            UiObject* target = mUi.HitTest(pointer.position);
            mPressedSelectable = target != nullptr;
            mPressed = target ? target->Ref() : UiRef();
            mPressPoint = mLastPoint = pointer.position;
            mDragging = mScrolled = false;
        }
    }
    // The owner stays fixed until the pointer is up, so sliding off a GUI button never starts a UI
    // press midway.
    if (mOwner != Owner::Ui) {
        if (!pointer.down) mOwner = Owner::None;
        return;
    }

    // On a 1080 by 1920 screen the pointer must move more than 10.8 pixels.
    const float threshold = kDragThreshold * static_cast<float>(std::min(screen.width, screen.height));
    if (!mDragging && std::hypot(pointer.position.x - mPressPoint.x, pointer.position.y - mPressPoint.y) > threshold) {
        mDragging = true;
    }
    if (mDragging && pointer.position.y != mLastPoint.y) {
        LayOut(screen);
        // mLastPoint is still the press point when the drag begins, so the first scroll includes
        // the distance covered below the threshold. Scroll stands before the || because an
        // mScrolled that is already true would otherwise skip the call.
        mScrolled = mUi.Scroll(mPressPoint, pointer.position.y - mLastPoint.y) || mScrolled;
        mLastPoint = pointer.position;
    }

    if (pointer.released && !mScrolled) {
        LayOut(screen);
        UiObject* target = mUi.HitTest(pointer.position);
        // A press on a selectable needs that same object under the release, and a press on nothing
        // needs nothing there.
        const bool same = mPressedSelectable ? target && target == mPressed.Get() : !target;
        if (same) {
            mUi.Tap(pointer.position);
            mLaidOut = false;  // the press may have opened another panel
        }
    }
    if (!pointer.down) mOwner = Owner::None;
}

void UiPointerRouter::RouteWheel(const Screen& screen) {
    const float steps = mInput.MouseScrollDelta().y;
    if (steps == 0.0f || !mInput.MousePresent()) return;
    LayOut(screen);
    // One step on a screen 1080 pixels high scrolls 54 pixels.
    mUi.Scroll(mInput.ToGui(mInput.MousePosition()), steps * kWheelStep * static_cast<float>(screen.height));
}

void UiPointerRouter::ShowPointerState(const Screen& screen) {
    using State = UiSelectable::PointerState;
    const GuiPointer& pointer = mInput.Pointer();
    UiObject* target = nullptr;
    State state = State::Away;
    if (pointer.down) {
        // Once the press has scrolled, target stays null and the selectable goes back to Away
        // below.
        if (mOwner == Owner::Ui && mPressedSelectable && !mScrolled) {
            LayOut(screen);
            if (mUi.HitTest(pointer.position) == mPressed.Get()) {
                target = mPressed.Get();
                state = State::Down;
            }
        }
    } else if (mInput.MousePresent() && mInput.TouchCount() == 0 && !mGui.TakesPressAt(pointer.position)) {
        // A finger leaves nothing under it, so only the mouse hovers.
        LayOut(screen);
        target = mUi.HitTest(pointer.position);
        state = State::Over;
    }
    UiObject* previous = mShown.Get();
    // The old selectable is reset before mShown moves on, as no other reference to it is kept.
    if (previous && previous != target) {
        if (UiSelectable* selectable = previous->Get<UiSelectable>()) selectable->SetPointerState(State::Away);
    }
    mShown = target ? target->Ref() : UiRef();
    if (target) target->Get<UiSelectable>()->SetPointerState(state);
}

}  // namespace gsd
