/*
 * Checks how input events become per-frame state. Device calls and injected gestures are queued
 * between frames, and each BeginFrame turns them into touches, mouse buttons, keys, typed text and
 * one GUI pointer. Several tests deliver a whole burst at once, to show that a press and its
 * release never fall into the same frame. The fixture advances a clock of its own, so timed
 * gestures play out the same on each run.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace gsd {
namespace {

class InputTest : public testing::Test {
protected:
    // Time moves on before the frame begins, so the first frame is at 0.1 rather than 0.
    void Frame(double dt = 0.1) {
        mTime += dt;
        mInput.BeginFrame(mTime);
    }
    // Gives the phases in touch order, so comparing the list also checks how many touches there
    // are.
    std::vector<TouchPhase> Phases() const {
        std::vector<TouchPhase> phases;
        for (const Touch& t : mInput.Touches()) phases.push_back(t.phase);
        return phases;
    }

    Screen mScreen;  // 720 x 1280
    // Built from the screen above, which must therefore be declared first. Later changes to that
    // screen are seen by the input.
    Input mInput{mScreen};
    double mTime = 0.0;
};

TEST_F(InputTest, TouchPositionsAreYUpAndTheGuiPointerYDown) {
    mInput.Injector().Tap({100, 200});
    Frame();
    ASSERT_EQ(mInput.TouchCount(), 1);
    // Touches measure y from the bottom, so 200 from the top becomes 1280 - 200 = 1080.
    EXPECT_EQ(mInput.GetTouch(0).position, (Vector2{100, 1080}));
    EXPECT_EQ(mInput.Pointer().position, (Vector2{100, 200}));
    EXPECT_EQ(mInput.ToGui(mInput.GetTouch(0).position), (Vector2{100, 200}));

    mScreen.height = 720;  // the flip follows the screen as it is now
    mInput.MouseMove({10, 20});
    Frame();
    // With the height now 720, the flip gives 720 - 20 = 700.
    EXPECT_EQ(mInput.MousePosition(), (Vector2{10, 700}));
}

TEST_F(InputTest, ATapBeginsOnOneFrameAndEndsOnTheNext) {
    mInput.Injector().Tap({5, 5});
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
    EXPECT_TRUE(mInput.Pointer().pressed);
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_TRUE(mInput.Pointer().released);
    // On the frame of the release the pointer is already up, so released and down are not true
    // together.
    EXPECT_FALSE(mInput.Pointer().down);
    Frame();
    EXPECT_EQ(mInput.TouchCount(), 0);
    EXPECT_FALSE(mInput.Injector().Busy());
}

TEST_F(InputTest, DeviceEventsArrivingTogetherAreSpreadOverFrames) {
    mInput.FingerDown(77, {1, 1});
    mInput.FingerMove(77, {2, 2});
    mInput.FingerUp(77, {3, 3});
    mInput.FingerDown(77, {4, 4});
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
    // The move was folded into the frame of the press, which therefore already reports (2, 2) and
    // still counts as Began. The lift had to wait for a frame of its own.
    EXPECT_EQ(mInput.Pointer().position, (Vector2{2, 2}));
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(mInput.Pointer().position, (Vector2{3, 3}));
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began}) << "the same device finger touches again";
    EXPECT_EQ(mInput.Pointer().position, (Vector2{4, 4}));
    Frame();
    // With the queue empty and the finger still down, the touch stays listed but no longer moves.
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Stationary});
}

// The drag takes 0.4 s in steps of 0.1, so x runs through 0, 25, 50, 75 and 100. The last position
// comes with Ended instead of a fifth move, and the two spare frames of the loop show that nothing
// follows it.
TEST_F(InputTest, DragMovesEveryFrameForItsDurationAndEndsAtItsEnd) {
    mInput.Injector().Drag({0, 100}, {100, 100}, 0.4);
    std::vector<TouchPhase> phases;
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        Frame(0.1);
        for (const Touch& t : mInput.Touches()) {
            phases.push_back(t.phase);
            xs.push_back(t.position.x);
        }
    }
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_FLOAT_EQ(xs[0], 0);
    EXPECT_NEAR(xs[1], 25, 1e-3);
    EXPECT_NEAR(xs[3], 75, 1e-3);
    EXPECT_FLOAT_EQ(xs[4], 100);
}

TEST_F(InputTest, FingerIdsAreSmallAndReusedAndTheFirstFingerDrivesTheGui) {
    // Device ids can be any number; the game sees the lowest free id counting from 0 instead.
    mInput.FingerDown(1000, {10, 10});
    Frame();
    mInput.FingerDown(2000, {20, 20});
    Frame();
    ASSERT_EQ(mInput.TouchCount(), 2);
    EXPECT_EQ(mInput.GetTouch(0).fingerId, 0);
    EXPECT_EQ(mInput.GetTouch(1).fingerId, 1);
    EXPECT_EQ(mInput.GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(mInput.Pointer().position, (Vector2{10, 10}));
    EXPECT_FALSE(mInput.Pointer().pressed) << "a second finger presses nothing in the GUI";

    mInput.FingerUp(1000, {10, 10});
    // The first of these frames reports the lift and the second drops the touch, which frees id 0.
    Frame();
    Frame();
    mInput.FingerDown(3000, {30, 30});
    Frame();
    ASSERT_EQ(mInput.TouchCount(), 2);
    // The finger that stayed down moved to the front of the list, so a touch's index is not its
    // id. Code that follows a finger over frames has to compare fingerId.
    EXPECT_EQ(mInput.GetTouch(1).fingerId, 0) << "the freed id";
    EXPECT_FALSE(mInput.Pointer().pressed) << "the GUI waits until every finger has lifted";
}

TEST_F(InputTest, MouseButtonsScrollBackKeyAndTextLastOneFrame) {
    mInput.MouseButton(Input::kLeftButton, true, {50, 60});
    mInput.MouseScroll({0, 1});
    mInput.BackKey();
    // Text arriving in pieces before one frame is joined in order, with the backspace kept as a
    // character for the reader to act on.
    mInput.Text("ab");
    mInput.Text("\b");
    Frame();
    EXPECT_TRUE(mInput.GetMouseButtonDown(0));
    EXPECT_TRUE(mInput.GetMouseButton(0));
    EXPECT_TRUE(mInput.Pointer().pressed);
    EXPECT_EQ(mInput.MouseScrollDelta(), (Vector2{0, 1}));
    EXPECT_TRUE(mInput.BackKeyDown());
    EXPECT_EQ(mInput.InputString(), "ab\b");
    EXPECT_EQ(mInput.TouchCount(), 0) << "the mouse is no finger";

    mInput.MouseButton(Input::kLeftButton, false, {50, 60});
    // Nothing but the button's release was sent, so the scroll, the back key and the text must
    // have been cleared by the new frame itself.
    Frame();
    EXPECT_FALSE(mInput.GetMouseButtonDown(0));
    EXPECT_TRUE(mInput.GetMouseButtonUp(0));
    EXPECT_TRUE(mInput.Pointer().released);
    EXPECT_EQ(mInput.MouseScrollDelta(), (Vector2{0, 0}));
    EXPECT_FALSE(mInput.BackKeyDown());
    EXPECT_EQ(mInput.InputString(), "");
}

TEST_F(InputTest, AMouseLeavingTheWindowIsNoLongerOverTheGui) {
    mInput.MouseMove({5, 5});
    Frame();
    EXPECT_TRUE(mInput.Pointer().present);
    mInput.MouseLeave();
    Frame();
    EXPECT_FALSE(mInput.Pointer().present);
}

TEST_F(InputTest, ACancelledTouchIsReportedAsCancelled) {
    mInput.FingerDown(5, {1, 1});
    Frame();
    // The third argument marks the lift as a cancellation.
    mInput.FingerUp(5, {1, 1}, true);
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Canceled});
    EXPECT_TRUE(mInput.Pointer().canceled);
    // Canceled and released exclude each other, so code that acts on a release does nothing for a
    // touch that was cancelled.
    EXPECT_FALSE(mInput.Pointer().released);
}

// A key changes state at most once per frame, so the burst of down, up and down takes three frames
// to play out. After that the key is held, and only a down flagged as a repeat counts as a new
// press.
TEST_F(InputTest, AKeyGoesDownAndUpOnFramesOfItsOwnAndARepeatCountsAsAPress) {
    mInput.KeyEvent(Key::Tab, true);
    mInput.KeyEvent(Key::Tab, false);
    mInput.KeyEvent(Key::Tab, true);  // a second press in the same burst
    Frame();
    EXPECT_TRUE(mInput.GetKeyDown(Key::Tab));
    EXPECT_TRUE(mInput.GetKey(Key::Tab));
    Frame();
    EXPECT_TRUE(mInput.GetKeyUp(Key::Tab));
    EXPECT_FALSE(mInput.GetKey(Key::Tab));
    Frame();
    EXPECT_TRUE(mInput.GetKeyDown(Key::Tab)) << "the second press is not lost";
    Frame();
    EXPECT_FALSE(mInput.GetKeyDown(Key::Tab)) << "held, no new press";
    mInput.KeyEvent(Key::Tab, true);
    Frame();
    EXPECT_FALSE(mInput.GetKeyDown(Key::Tab)) << "a down while held is no press";
    // The third argument marks the event as a repeat.
    mInput.KeyEvent(Key::Tab, true, true);
    Frame();
    EXPECT_TRUE(mInput.GetKeyDown(Key::Tab)) << "the system's repeat is";
    // Taking the press hides it from later readers in the same frame.
    mInput.ConsumeKey(Key::Tab);
    EXPECT_FALSE(mInput.GetKeyDown(Key::Tab));
    EXPECT_TRUE(mInput.GetKey(Key::Tab)) << "taking the press leaves the key held";
}

TEST_F(InputTest, AnInjectedStrokeHoldsShiftAroundTheKeyAndTypesWhatTheKeyTypes) {
    // The second argument asks for Shift. It goes down in the same frame as the key, so the typed
    // letter is a capital, and both come up together in the next frame.
    mInput.Injector().KeyStroke(Key::R, true);
    Frame();
    EXPECT_TRUE(mInput.GetKeyDown(Key::R));
    EXPECT_TRUE(mInput.GetKey(Key::Shift));
    EXPECT_EQ(mInput.InputString(), "R");
    Frame();
    EXPECT_TRUE(mInput.GetKeyUp(Key::R));
    EXPECT_FALSE(mInput.GetKey(Key::Shift));
    for (const auto& [name, key] :
         {std::pair{"tab", Key::Tab}, std::pair{"enter", Key::Enter}, std::pair{"6", Key::Digit6}})
        EXPECT_EQ(KeyFromName(name), key) << name;
    // An unknown name gives an empty result, which callers must check before using the key.
    EXPECT_EQ(KeyFromName("escape"), std::nullopt);
}

}  // namespace
}  // namespace gsd
