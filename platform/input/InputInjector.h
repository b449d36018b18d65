#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/input/Key.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class Input;

// Plays fingers and keys into a scene's input the way a player would, frame by frame, for tests
// and automation. Points are GUI pixels (y down). A tap touches on one frame and lifts on the
// next; a drag touches, moves a little every frame for `seconds` of game time and lifts where it
// ends. Several gestures may run at once (more fingers).
class InputInjector {
public:
    void Tap(Vector2 point);
    // A tap at the centre of the rectangle.
    void Press(const UiRect& rect);
    void Drag(Vector2 from, Vector2 to, double seconds);
    void BackKey();
    // A key pressed and let go on the next frame, typing what it types, with Shift held around it
    // when `shift`.
    void KeyStroke(Key key, bool shift = false);
    void Type(std::string text);

    // Gestures or keys still to be played.
    bool Busy() const { return !mGestures.empty() || mBackKeys > 0 || !mTyped.empty() || !mStrokes.empty(); }

    // Reports this frame's part of every gesture to `input`.
    void Feed(Input& input, double time);

private:
    // Ids far from those a device hands out.
    static constexpr std::int64_t kFirstFinger = std::int64_t{1} << 48;

    struct Gesture {
        std::int64_t finger = 0;
        Vector2 from;
        Vector2 to;
        double seconds = 0.0;
        bool touching = false;
        double start = 0.0;
    };

    struct Stroke {
        Key key;
        bool shift;
    };

    std::vector<Gesture> mGestures;
    std::vector<Stroke> mStrokes;
    int mBackKeys = 0;
    std::string mTyped;
    std::int64_t mNextFinger = kFirstFinger;
};

}  // namespace gsd
