/*
 * Turns navigation keys that nobody consumed into moves over one list of stops, rebuilt from the
 * UI and the GUI whenever such a key arrives, and outlines the current stop. Route lays the tree
 * out, collects and sorts the stops, looks up the remembered one and then presses it or steps to a
 * neighbour. The remembered stop is a copy matched by identity, not by index, so the list may
 * change between frames. DrawOutline comes later in the frame and checks a UI object again before
 * drawing around it.
 */
#include "platform/frame/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/screen/Screen.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

Vector2 Centre(const UiRect& rect) { return {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}; }

// Rows from the top, each from the left: a stop whose middle lies within the height of the first
// stop of a row belongs to that row.
template <class Stop>
void SortInReadingOrder(std::vector<Stop>& stops) {
    // Sorting by middle height first makes each row one contiguous run. Both sorts are stable, so
    // stops at equal positions keep the order they were collected in, UI before GUI.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return Centre(a.place).y < Centre(b.place).y; });
    for (std::size_t first = 0; first < stops.size();) {
        const UiRect& head = stops[first].place;
        // A first stop at y 100 with height 40 takes in middles down to 140; one at 141 opens the
        // next row. The row's end must be found before the sort below, which may move the stop
        // that head refers to.
        std::size_t end = first + 1;
        while (end < stops.size() && Centre(stops[end].place).y <= head.y + head.height) ++end;
        const auto row = stops.begin() + static_cast<std::ptrdiff_t>(first);
        std::stable_sort(row, row + static_cast<std::ptrdiff_t>(end - first),
                         [](const Stop& a, const Stop& b) { return a.place.x < b.place.x; });
        first = end;
    }
}

// The hit test must return this very object, so one covered at its centre by another does not
// count.
bool Reachable(UiObject* object, const UiInput& ui) {
    if (!object || object->Destroyed() || !object->ActiveInHierarchy()) return false;
    return ui.HitTest(Centre(object->ScreenRect())) == object;
}

}  // namespace

float KeyboardFocus::OutlineWidth(const Screen& screen) {
    // A shorter side of 1080 gives 7.5, rounded to 8; 288 gives 2, raised to 3.
    return std::max(3.0f, std::round(static_cast<float>(std::min(screen.width, screen.height)) / 144.0f));
}

std::vector<KeyboardFocus::Stop> KeyboardFocus::Stops() const {
    std::vector<Stop> stops;
    for (const UiFocus::Stop& stop : mUi.Stops()) {
        // The GUI lies over the UI: what a GUI button covers is the button's.
        if (mGui.TakesPressAt(Centre(stop.object->ScreenRect()))) continue;
        stops.push_back(Stop{stop.object->Ref(), std::nullopt, stop.place, stop.object->Path()});
    }
    // A GUI stop carries an empty UI reference and a UI stop no button id; Same and Press tell
    // them apart by that.
    for (const Gui::FocusStop& button : mGui.FocusStops())
        stops.push_back(Stop{UiRef(), button.id, button.id.rect, button.text});
    SortInReadingOrder(stops);
    return stops;
}

bool KeyboardFocus::Same(const Stop& a, const Stop& b) const {
    // An empty id never equals a filled one, so a GUI stop cannot match a UI stop. A UI reference
    // that no longer resolves matches nothing, not even another such reference.
    if (a.gui || b.gui) return a.gui == b.gui;
    const UiObject* object = a.ui.Get();
    return object && object == b.ui.Get();
}

std::optional<std::size_t> KeyboardFocus::Find(const std::vector<Stop>& stops) const {
    if (!mFocused) return std::nullopt;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (Same(stops[i], *mFocused)) return i;
    return std::nullopt;
}

void KeyboardFocus::Route(const Screen& screen) {
    // Only the outline goes; mFocused stays, so the next key can resume there.
    if (mInput.Pointer().pressed) mVisible = false;

    const bool shift = mInput.GetKey(Key::Shift);
    const bool tab = mInput.GetKeyDown(Key::Tab);
    const bool back = (tab && shift) || mInput.GetKeyDown(Key::Up) || mInput.GetKeyDown(Key::Left);
    const bool forward = (tab && !shift) || mInput.GetKeyDown(Key::Down) || mInput.GetKeyDown(Key::Right);
    const bool press = mInput.GetKeyDown(Key::Enter) || mInput.GetKeyDown(Key::Space);
    if (!back && !forward && !press) return;
    for (const Key key : {Key::Tab, Key::Up, Key::Down, Key::Left, Key::Right, Key::Enter, Key::Space})
        mInput.ConsumeKey(key);

    // Stops reads screen rectangles and hit-tests them, so the layout has to be current first.
    mTree.Layout(static_cast<float>(screen.width), static_cast<float>(screen.height));
    const std::vector<Stop> stops = Stops();
    const std::optional<std::size_t> at = Find(stops);
    // With no remembered stop in the list, the same key goes on to act: an arrow lands on a stop
    // at once, while Enter finds nothing to press.
    if (!mVisible) {
        mVisible = true;
        if (at) return;  // the first key shows where the focus is
    }
    if (press) {
        if (at) Press(stops[*at]);
        return;
    }
    if (mUiInput.FocusedField()) mUiInput.EndEdit();
    if (stops.empty()) {
        mFocused.reset();
        return;
    }
    const std::size_t n = stops.size();
    // With 5 stops, forward from 4 gives 5 % 5 = 0 and back from 0 gives 4 % 5 = 4. Adding n - 1
    // instead of subtracting 1 keeps the unsigned index from wrapping below zero. Without a
    // current stop, forward enters at the first and back at the last.
    const std::size_t next = !at ? (forward ? 0 : n - 1) : (forward ? (*at + 1) % n : (*at + n - 1) % n);
    mFocused = stops[next];
    if (UiObject* object = mFocused->ui.Get()) mUi.Reveal(*object);
}

void KeyboardFocus::Press(const Stop& stop) {
    if (stop.gui) {
        mGui.PressFromKeyboard(*stop.gui);
    } else if (UiObject* object = stop.ui.Get()) {
        mUi.Press(*object);
    }
}

// Does no layout or hit test, so a UI object covered by another still counts here, though
// DrawOutline would not outline it.
bool KeyboardFocus::OnStop() const {
    if (!mVisible || !mFocused) return false;
    if (mFocused->gui) {
        const std::vector<Gui::FocusStop> buttons = mGui.FocusStops();
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](const Gui::FocusStop& button) { return button.id == *mFocused->gui; });
    }
    const UiObject* object = mFocused->ui.Get();
    if (!object || object->Destroyed() || !object->ActiveInHierarchy()) return false;
    const UiSelectable* selectable = object->Get<UiSelectable>();
    return selectable && selectable->Interactable();
}

// With the stop forgotten, the next direction key that reaches Route starts from one end of the
// list.
void KeyboardFocus::TakeKeyboard() {
    mFocused.reset();
    mVisible = true;
}

std::string KeyboardFocus::Describe() const { return OnStop() ? mFocused->text : std::string(); }

void KeyboardFocus::DrawOutline(const Screen& screen) {
    if (!mVisible || !mFocused) return;
    const float width = OutlineWidth(screen);
    if (mFocused->gui) {
        if (mGui.Drawing(*mFocused->gui)) mGui.DrawFocusOutline(mFocused->gui->rect, width);
        return;
    }
    UiObject* object = mFocused->ui.Get();
    if (!object || object->Destroyed() || !object->ActiveInHierarchy()) return;
    // Route returns before its own layout when no key of its own is down, so the rectangle is
    // brought up to date here.
    mTree.Layout(static_cast<float>(screen.width), static_cast<float>(screen.height));
    if (Reachable(object, mUiInput)) mGui.DrawFocusOutline(object->ScreenRect(), width);
}

}  // namespace gsd
