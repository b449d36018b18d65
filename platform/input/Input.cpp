/*
 * Turns device events into the state that game code reads for one frame: touches, mouse, keys,
 * typed text and the GUI pointer. The event methods only queue; BeginFrame resets what lasts a
 * single frame, then applies the events held over, followed by the new ones. An event that would
 * hide a change already made this frame is refused and waits for the next, so a tap that starts
 * and ends between two frames still shows both phases. Events carry GUI positions with y counted
 * from the top, while touches and MousePosition count it from the bottom.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace gsd {

namespace {

bool Finished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

Input::Input(const Screen& screen) : mScreen(screen) {}

// On a screen 600 high, a GUI y of 100 becomes 500.
Vector2 Input::ToInput(Vector2 gui) const { return {gui.x, static_cast<float>(mScreen.height) - gui.y}; }

Vector2 Input::MousePosition() const { return ToInput(mMouse); }

bool Input::GetMouseButton(int button) const { return button >= 0 && button < kButtonCount && mButtons[button]; }

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kButtonCount && mButtonsDown[button];
}

bool Input::GetMouseButtonUp(int button) const { return button >= 0 && button < kButtonCount && mButtonsUp[button]; }

void Input::FingerDown(std::int64_t finger, Vector2 position) { Push(Event(EventKind::FingerDown, finger, position)); }

void Input::FingerMove(std::int64_t finger, Vector2 position) { Push(Event(EventKind::FingerMove, finger, position)); }

void Input::FingerUp(std::int64_t finger, Vector2 position, bool canceled) {
    Push(Event(canceled ? EventKind::FingerCancel : EventKind::FingerUp, finger, position));
}

void Input::MouseMove(Vector2 position) { Push(Event(EventKind::MouseMove, 0, position)); }

void Input::MouseButton(int button, bool down, Vector2 position) {
    // The button number travels in the event's finger field, as the key does in KeyEvent;
    // ApplyMouse and ApplyKey read it back from there.
    Push(Event(down ? EventKind::MouseDown : EventKind::MouseUp, button, position));
}

void Input::MouseLeave() { Push(Event(EventKind::MouseLeave)); }

void Input::MouseScroll(Vector2 delta) { Push(Event(EventKind::Scroll, 0, delta)); }

void Input::BackKey() { Push(Event(EventKind::Back)); }

void Input::KeyEvent(Key key, bool down, bool repeat) {
    const EventKind kind = !down ? EventKind::KeyUp : (repeat ? EventKind::KeyRepeat : EventKind::KeyDown);
    Push(Event(kind, static_cast<std::int64_t>(key)));
}

void Input::Text(std::string_view utf8) { Push(Event(EventKind::Text, 0, {}, std::string(utf8))); }

void Input::Push(Event event) { mPending.push_back(std::move(event)); }

void Input::BeginFrame(double time) {
    StartFrame();
    // Comes before mPending is taken, so whatever is pushed during this call still counts for this
    // frame.
    mInjector.Feed(*this, time);

    std::vector<Event> events;
    // Held-over events go first, to keep the order of arrival. The swap also empties mDeferred,
    // which the loop below fills again.
    events.swap(mDeferred);
    events.insert(events.end(), std::make_move_iterator(mPending.begin()), std::make_move_iterator(mPending.end()));
    mPending.clear();

    // Once one event of a finger (or of the mouse) waits, the later ones wait behind it.
    const auto isFinger = [](EventKind k) { return k <= EventKind::FingerCancel; };
    // These tests compare positions in EventKind, so a new kind has to be placed inside the range
    // of its group.
    const auto isMouse = [](EventKind k) { return k >= EventKind::MouseMove && k <= EventKind::Scroll; };
    const auto isKey = [](EventKind k) { return k >= EventKind::KeyDown; };
    // Fingers and keys wait each by their own id, but the mouse is a single stream: a waiting
    // click also holds back later moves, which keeps the click at its place.
    const auto blocked = [&](const Event& e) {
        return std::any_of(mDeferred.begin(), mDeferred.end(), [&](const Event& d) {
            return (isFinger(e.kind) && isFinger(d.kind) && d.finger == e.finger) ||
                   (isMouse(e.kind) && isMouse(d.kind)) || (isKey(e.kind) && isKey(d.kind) && d.finger == e.finger);
        });
    };
    for (Event& event : events) {
        // For down, up, down of one finger arriving together, the first frame applies the down,
        // defers the up and blocks the second down. The next frame applies the up and refuses the
        // down, and the third starts a new touch.
        if (blocked(event) || !Apply(event)) mDeferred.push_back(std::move(event));
    }

    mTouches.clear();
    for (const Finger& finger : mFingers) mTouches.push_back(finger.touch);
    UpdatePointer();
}

void Input::StartFrame() {
    // A lifted finger stays listed for the frame in which it ended, so its last phase can be read,
    // and is removed here.
    std::erase_if(mFingers, [](const Finger& f) { return Finished(f.touch.phase); });
    for (Finger& finger : mFingers) {
        finger.touch.phase = TouchPhase::Stationary;
        finger.touch.deltaPosition = {};
    }
    // UpdatePointer dereferences the primary finger unchecked, so the flag must not outlive the
    // finger's entry.
    if (mHasPrimary && !FindFinger(mPrimaryFinger)) mHasPrimary = false;
    std::fill(std::begin(mButtonsDown), std::end(mButtonsDown), false);
    std::fill(std::begin(mButtonsUp), std::end(mButtonsUp), false);
    mScroll = {};
    mBackDown = false;
    std::fill(std::begin(mKeysDown), std::end(mKeysDown), false);
    std::fill(std::begin(mKeysUp), std::end(mKeysUp), false);
    mTyped.clear();
}

// Returns false when the event has to wait for the next frame. True means it is finished with,
// even if it was ignored.
bool Input::Apply(const Event& event) {
    switch (event.kind) {
        case EventKind::Back:
            mBackDown = true;
            return true;
        case EventKind::Text:
            mTyped += event.text;
            return true;
        case EventKind::KeyDown:
        case EventKind::KeyRepeat:
        case EventKind::KeyUp:
            return ApplyKey(event);
        case EventKind::FingerDown:
        case EventKind::FingerMove:
        case EventKind::FingerUp:
        case EventKind::FingerCancel:
            return ApplyFinger(event);
        default:
            return ApplyMouse(event);
    }
}

bool Input::ApplyFinger(const Event& event) {
    Finger* finger = FindFinger(event.finger);
    if (event.kind == EventKind::FingerDown) {
        // A second down for a finger still on the screen is ignored.
        if (finger) return !Finished(finger->touch.phase);  // lifted this frame: touches again next frame
        // The GUI follows a finger that lands on an empty screen, not one added to a gesture.
        const bool alone = std::all_of(mFingers.begin(), mFingers.end(),
                                       [](const Finger& f) { return Finished(f.touch.phase); });
        mFingers.push_back(Finger{event.finger, event.position,
                                  Touch{FreeFingerId(), ToInput(event.position), {}, TouchPhase::Began}});
        if (!mHasPrimary && alone) {
            mHasPrimary = true;
            mPrimaryFinger = event.finger;
        }
        return true;
    }
    if (!finger) return true;  // never touched: nothing to move or lift
    Touch& touch = finger->touch;
    if (Finished(touch.phase)) return false;
    const bool lifting = event.kind != EventKind::FingerMove;
    // A lift in the same frame as the touch waits, or Began would be overwritten before anyone saw
    // it.
    if (lifting && touch.phase == TouchPhase::Began) return false;

    const Vector2 position = ToInput(event.position);
    // Sums all moves of the frame: going from x 10 to 14 and then to 20 gives 4 + 6 = 10.
    touch.deltaPosition = {touch.deltaPosition.x + position.x - touch.position.x,
                           touch.deltaPosition.y + position.y - touch.position.y};
    touch.position = position;
    finger->guiPosition = event.position;
    if (lifting) {
        touch.phase = event.kind == EventKind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
    } else if (touch.phase != TouchPhase::Began) {
        touch.phase = TouchPhase::Moved;
    }
    return true;
}

bool Input::ApplyMouse(const Event& event) {
    const auto button = static_cast<int>(event.finger);
    switch (event.kind) {
        case EventKind::MouseMove:
            mMouse = event.position;
            mMousePresent = true;
            return true;
        case EventKind::MouseLeave:
            mMousePresent = false;
            return true;
        case EventKind::Scroll:
            // A scroll event carries its delta in the position field, and several in one frame add
            // up.
            mScroll = {mScroll.x + event.position.x, mScroll.y + event.position.y};
            return true;
        default:
            break;
    }
    if (button < 0 || button >= kButtonCount) return true;
    // One change per button and frame: a quick click reports its press now and its release in the
    // next frame.
    if (mButtonsDown[button] || mButtonsUp[button]) return false;
    const bool down = event.kind == EventKind::MouseDown;
    // A repeated press, or a release without a press, sets no edge.
    if (mButtons[button] == down) return true;
    mButtons[button] = down;
    (down ? mButtonsDown : mButtonsUp)[button] = true;
    mMouse = event.position;
    mMousePresent = true;
    return true;
}

bool Input::ApplyKey(const Event& event) {
    const auto key = static_cast<std::size_t>(event.finger);
    // A negative key turns into a huge unsigned value in the cast above and is dropped here too.
    if (key >= static_cast<std::size_t>(kKeyCount)) return true;
    // Like a button, a key changes at most once a frame: a second press waits for the next one.
    if (mKeysDown[key] || mKeysUp[key]) return false;
    if (event.kind == EventKind::KeyUp) {
        if (!mKeys[key]) return true;
        mKeys[key] = false;
        mKeysUp[key] = true;
        return true;
    }
    if (mKeys[key] && event.kind == EventKind::KeyDown) return true;  // already held: not a new press
    // Repeats get here as well, so a held key reports a new press each time it repeats.
    mKeys[key] = true;
    mKeysDown[key] = true;
    return true;
}

// A primary finger takes precedence over the mouse, including in the frame where it lifts, so the
// GUI sees the release or the cancel.
void Input::UpdatePointer() {
    if (mHasPrimary) {
        const Finger& finger = *FindFinger(mPrimaryFinger);
        const TouchPhase phase = finger.touch.phase;
        mPointer = GuiPointer{true,
                              !Finished(phase),
                              phase == TouchPhase::Began,
                              phase == TouchPhase::Ended,
                              phase == TouchPhase::Canceled,
                              finger.guiPosition};
        return;
    }
    // A held left button keeps the pointer present after the mouse has left, so a drag is not cut
    // off.
    mPointer = GuiPointer{mMousePresent || mButtons[kLeftButton], mButtons[kLeftButton], mButtonsDown[kLeftButton],
                          mButtonsUp[kLeftButton], false, mMouse};
}

// Gives the lowest id not in use: with 0 and 2 taken, the next is 1. A finger that ended this
// frame still occupies its id.
int Input::FreeFingerId() const {
    int id = 0;
    while (std::any_of(mFingers.begin(), mFingers.end(), [id](const Finger& f) { return f.touch.fingerId == id; })) ++id;
    return id;
}

// The pointer leads into mFingers and is valid only until that vector changes.
Input::Finger* Input::FindFinger(std::int64_t deviceId) {
    const auto it = std::find_if(mFingers.begin(), mFingers.end(), [&](const Finger& f) { return f.deviceId == deviceId; });
    return it == mFingers.end() ? nullptr : &*it;
}

}  // namespace gsd
