/*
 * Turns scripted taps, drags, key strokes and text into the events a device would report. Calls
 * only queue work; Feed hands it to the Input once per frame. Back keys, text and strokes go out
 * in a single Feed, while a gesture stays queued until the Feed that lifts its finger.
 */
#include "platform/input/InputInjector.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace gsd {

void InputInjector::Tap(Vector2 point) { Drag(point, point, 0.0); }

void InputInjector::Press(const UiRect& rect) { Tap({rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f}); }

void InputInjector::Drag(Vector2 from, Vector2 to, double seconds) {
    mGestures.push_back(Gesture{mNextFinger++, from, to, std::max(0.0, seconds)});
}

void InputInjector::BackKey() { ++mBackKeys; }

void InputInjector::KeyStroke(Key key, bool shift) { mStrokes.push_back(Stroke{key, shift}); }

void InputInjector::Type(std::string text) { mTyped += text; }

void InputInjector::Feed(Input& input, double time) {
    for (; mBackKeys > 0; --mBackKeys) input.BackKey();
    if (!mTyped.empty()) input.Text(mTyped);
    mTyped.clear();
    // The ups wait for the next frame behind their downs, so Shift is held while the key goes down.
    for (const Stroke& stroke : mStrokes) {
        if (stroke.shift) input.KeyEvent(Key::Shift, true);
        input.KeyEvent(stroke.key, true);
        if (const std::string_view text = KeyText(stroke.key, stroke.shift); !text.empty()) input.Text(text);
        input.KeyEvent(stroke.key, false);
        if (stroke.shift) input.KeyEvent(Key::Shift, false);
    }
    mStrokes.clear();

    // The first Feed only puts the finger down and notes the time, so even a zero-second tap lifts
    // on a later call.
    std::erase_if(mGestures, [&](Gesture& g) {
        if (!g.touching) {
            g.touching = true;
            g.start = time;
            input.FingerDown(g.finger, g.from);
            return false;
        }
        const double elapsed = time - g.start;
        // Testing for the end first keeps zero seconds out of the division below and makes the
        // finger lift exactly at `to`.
        if (elapsed >= g.seconds) {
            input.FingerMove(g.finger, g.to);
            input.FingerUp(g.finger, g.to);
            return true;
        }
        // A drag from x 100 to 200 over 0.5 s, 0.2 s in, has t = 0.4 and x = 140.
        const auto t = static_cast<float>(elapsed / g.seconds);
        input.FingerMove(g.finger, {g.from.x + (g.to.x - g.from.x) * t, g.from.y + (g.to.y - g.from.y) * t});
        return false;
    });
}

}  // namespace gsd
