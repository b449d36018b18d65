#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/gui/GuiPointer.h"
#include "platform/input/InputInjector.h"
#include "platform/input/Key.h"
#include "platform/screen/Screen.h"

namespace gsd {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger in one frame. Positions are input coordinates: pixels from the bottom-left corner,
// y up (y = screen height - GUI y).
struct Touch {
    int fingerId = 0;  // small and stable while the finger touches; freed when it lifts
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// What the player does, frame by frame, for one scene. A backend (or the injector) reports events
// as they come, in GUI pixels (y down); the scene applies them at the start of its next frame, so
// the state below holds still for the whole frame. A finger or button changes phase at most once
// per frame: a press and release that arrive together are seen on two frames.
class Input {
public:
    static constexpr int kLeftButton = 0;
    static constexpr int kRightButton = 1;
    static constexpr int kButtonCount = 3;

    explicit Input(const Screen& screen);

    int TouchCount() const { return static_cast<int>(mTouches.size()); }
    const Touch& GetTouch(int index) const { return mTouches.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return mTouches; }

    Vector2 MousePosition() const;  // y up
    bool MousePresent() const { return mMousePresent; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 MouseScrollDelta() const { return mScroll; }  // y > 0: wheel turned away from the player

    bool BackKeyDown() const { return mBackDown; }
    // Takes this frame's back key away before the components run (a text field used it to close
    // the keyboard), so nothing else also acts on it.
    void ConsumeBackKey() { mBackDown = false; }
    // A key held after this frame's events; went down this frame (or the system repeated it while
    // held); went up this frame.
    bool GetKey(Key key) const { return mKeys[Index(key)]; }
    bool GetKeyDown(Key key) const { return mKeysDown[Index(key)]; }
    bool GetKeyUp(Key key) const { return mKeysUp[Index(key)]; }
    // Takes this frame's press of the key away: the component that acted on it keeps others from
    // acting too.
    void ConsumeKey(Key key) { mKeysDown[Index(key)] = false; }
    // Text typed this frame (UTF-8); a backspace is "\b", Return is "\n".
    const std::string& InputString() const { return mTyped; }

    // For the GUI (y down): the finger that touched an empty screen, while it touches and on the
    // frame it lifts; otherwise the mouse.
    const GuiPointer& Pointer() const { return mPointer; }

    // Between input and GUI coordinates, for the current screen height (the flip is its own inverse).
    Vector2 ToInput(Vector2 gui) const;
    Vector2 ToGui(Vector2 input) const { return ToInput(input); }

    // Events from the backend, GUI pixels. `finger` is the device's own id of the finger.
    void FingerDown(std::int64_t finger, Vector2 position);
    void FingerMove(std::int64_t finger, Vector2 position);
    void FingerUp(std::int64_t finger, Vector2 position, bool canceled = false);
    void MouseMove(Vector2 position);
    void MouseButton(int button, bool down, Vector2 position);
    void MouseLeave();
    void MouseScroll(Vector2 delta);
    void BackKey();
    // A key went down (`repeat`: the system repeats a held key) or up.
    void KeyEvent(Key key, bool down, bool repeat = false);
    void Text(std::string_view utf8);

    // Scripted fingers and keys for tests and automation.
    InputInjector& Injector() { return mInjector; }

    // Start of a frame at game time `time`: the injector's events for it, then everything reported.
    void BeginFrame(double time);

private:
    enum class EventKind { FingerDown, FingerMove, FingerUp, FingerCancel, MouseMove, MouseDown, MouseUp, MouseLeave,
                           Scroll, Back, Text, KeyDown, KeyRepeat, KeyUp };
    struct Event {
        explicit Event(EventKind k, std::int64_t f = 0, Vector2 p = {}, std::string t = {})
            : kind(k), finger(f), position(p), text(std::move(t)) {}
        EventKind kind;
        std::int64_t finger;  // finger id, mouse button or key
        Vector2 position;
        std::string text;
    };
    struct Finger {
        std::int64_t deviceId = 0;
        Vector2 guiPosition;
        Touch touch;
    };

    void Push(Event event);
    // False when the event must wait for the next frame.
    bool Apply(const Event& event);
    bool ApplyFinger(const Event& event);
    bool ApplyMouse(const Event& event);
    bool ApplyKey(const Event& event);
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    void StartFrame();
    void UpdatePointer();
    int FreeFingerId() const;
    Finger* FindFinger(std::int64_t deviceId);

    const Screen& mScreen;
    InputInjector mInjector;
    std::vector<Event> mPending;
    std::vector<Event> mDeferred;
    std::vector<Finger> mFingers;
    std::vector<Touch> mTouches;
    std::int64_t mPrimaryFinger = 0;
    bool mHasPrimary = false;
    Vector2 mMouse;  // GUI pixels
    bool mMousePresent = false;
    bool mButtons[kButtonCount] = {};
    bool mButtonsDown[kButtonCount] = {};
    bool mButtonsUp[kButtonCount] = {};
    Vector2 mScroll;
    bool mBackDown = false;
    bool mKeys[kKeyCount] = {};
    bool mKeysDown[kKeyCount] = {};
    bool mKeysUp[kKeyCount] = {};
    std::string mTyped;
    GuiPointer mPointer;
};

}  // namespace gsd
