/*
 * Drives a Toast on a small hand-built panel, using the scene's clock instead of real time. A test
 * calls Show, advances time with Step and reads what is visible through Shown or SeenInTurn. The
 * steps are chosen just below and just above the display times: a short toast is still up after
 * 1.9 s and gone after 2.1 s, a long one is up after 3.4 s and gone after 3.6 s. Hiding one toast
 * and showing the next take two separate frames, hence the many steps of zero length.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/Toast.h"

namespace gsd {
namespace {

class ToastTest : public ::testing::Test {
protected:
    ToastTest() : active(scene) {
        // The nesting matters: Shown looks the text up under the path "Toast/Text". The panel
        // starts inactive, so nothing counts as visible before the first Show.
        panel->AddChild("Toast").AddChild("Text").AddComponent<UiText>();
        panel->SetActive(false);
        toast = &scene.AddComponent<Toast>(*panel);
        // Gives the component its first frame without moving the clock.
        scene.Step(0.0f);
    }

    // Returns a marker for a hidden panel, so one string comparison checks both visibility and
    // text.
    std::string Shown() const {
        return panel->ActiveSelf() ? panel->Require("Toast/Text").Require<UiText>().Text() : std::string("(hidden)");
    }

    // What the player sees from now on, one toast after another, until none is left waiting.
    std::vector<std::string> SeenInTurn() {
        std::vector<std::string> seen{Shown()};
        while (toast->Queued() > 0) {
            // 3.6 s outlasts a long toast, so whichever is up hides in this frame. The empty frame
            // after it then brings up the next one from the queue, which makes the loop shorten
            // the queue by one per round.
            scene.Step(3.6f);
            scene.Step(0.0f);
            seen.push_back(Shown());
        }
        return seen;
    }

    Scene scene;
    Scene::Activation active;
    std::shared_ptr<UiObject> panel = UiObject::Create("ToastPanel");
    Toast* toast = nullptr;
};

TEST_F(ToastTest, QueuedToastsFollowEachOtherInCallOrder) {
    toast->Show("first", Toast::DURATION_SHORT);
    toast->Show("second", Toast::DURATION_LONG);
    toast->Show("third", 7);  // any other duration type lasts as long as a short one
    EXPECT_EQ(Shown(), "first");
    // The toast on screen is not counted: three calls leave two waiting.
    EXPECT_EQ(toast->Queued(), 2u);

    const struct {
        float advance;
        const char* shown;
    } timeline[] = {
        // The queue is looked at once a frame, so the next toast shows on the frame after one hides.
        {1.9f, "first"}, {0.2f, "(hidden)"}, {0.0f, "second"}, {3.4f, "second"}, {0.2f, "(hidden)"},
        {0.0f, "third"}, {1.9f, "third"},    {0.2f, "(hidden)"},
    };
    // Advances add up, so the first toast goes at 1.9 + 0.2 = 2.1 s. The second one's time starts
    // when it appears, not when Show was called.
    for (const auto& step : timeline) {
        scene.Step(step.advance);
        EXPECT_EQ(Shown(), step.shown) << "after " << scene.Time() << " s";
    }
    EXPECT_FALSE(toast->IsShowing());
}

TEST_F(ToastTest, AForcedToastReplacesTheOneShowingAndTheQueueFollows) {
    toast->Show("first", Toast::DURATION_LONG);
    toast->Show("queued", Toast::DURATION_SHORT);
    scene.Step(1.0f);
    // Forced at 1.0 s, the short toast is over by 3.1 s, when the queued one appears. The step to
    // 4.1 s then passes the moment at which the first, long toast would have ended.
    toast->Show("urgent", Toast::DURATION_SHORT, true);
    EXPECT_EQ(Shown(), "urgent");
    scene.Step(2.1f);
    scene.Step(0.0f);
    EXPECT_EQ(Shown(), "queued");
    scene.Step(1.0f);  // the replaced toast's time runs out now, and must not hide the queued one
    EXPECT_EQ(Shown(), "queued");
}

TEST_F(ToastTest, ANoticeIsQueuedOnceAndTheQueueKeepsTheNewestFew) {
    struct Call {
        std::string text;
        bool force = false;
    };
    // Fills the list with equal unforced calls. Fifty of them must leave one toast, since a text
    // already on screen is not queued again.
    const auto repeated = [](const std::string& text, int times) { return std::vector<Call>(times, {text}); };
    // Yields count + 1 calls: "first", which goes straight to the screen, then the numbered
    // notices that have to wait. With 12 of them the queue keeps the newest eight, 5 to 12, and
    // drops 1 to 4.
    const auto numbered = [](int count) {
        std::vector<Call> calls{{"first"}};
        for (int i = 1; i <= count; ++i) calls.push_back({"notice " + std::to_string(i)});
        return calls;
    };
    const struct {
        const char* what;
        std::vector<Call> calls;
        std::vector<std::string> seen;
    } cases[] = {
        {"a peer's bad input again and again", repeated("Selected player conflict", 50), {"Selected player conflict"}},
        {"a text already waiting",
         {{"first"}, {"second"}, {"second"}, {"third"}, {"second"}},
         {"first", "second", "third"}},
        {"more than the queue holds: the oldest waiting go",
         numbered(12),
         {"first", "notice 5", "notice 6", "notice 7", "notice 8", "notice 9", "notice 10", "notice 11", "notice 12"}},
        {"forced ones replace the one on screen and never wait",
         {{"first"}, {"second"}, {"urgent", true}, {"urgent", true}},
         {"urgent", "second"}},
    };
    for (const auto& c : cases) {
        for (const Call& call : c.calls) toast->Show(call.text, Toast::DURATION_SHORT, call.force);
        EXPECT_EQ(SeenInTurn(), c.seen) << c.what;
        // SeenInTurn stops with the last toast still up. It has to run out here, because the cases
        // share one Toast and the next case expects its first text to show at once.
        scene.Step(3.6f);
        ASSERT_FALSE(toast->IsShowing()) << c.what;
    }
}

TEST_F(ToastTest, ATextShowsAgainOnceItHid) {
    toast->Show("Opponent is ready", Toast::DURATION_SHORT);
    scene.Step(2.1f);
    EXPECT_EQ(Shown(), "(hidden)");
    toast->Show("second", Toast::DURATION_SHORT);
    // The text is neither showing nor waiting any more, so it is accepted again and queued behind
    // "second".
    toast->Show("Opponent is ready", Toast::DURATION_SHORT);
    EXPECT_EQ(SeenInTurn(), (std::vector<std::string>{"second", "Opponent is ready"}));
}

TEST_F(ToastTest, ClearDropsTheQueueAndHidesAtOnce) {
    toast->Show("first", Toast::DURATION_SHORT);
    toast->Show("second", Toast::DURATION_SHORT);
    toast->Clear();
    EXPECT_EQ(Shown(), "(hidden)");
    // Ten half-second frames make 5 s, ample time and frames for a leftover queue entry to come
    // up.
    for (int i = 0; i < 10; ++i) scene.Step(0.5f);
    EXPECT_EQ(Shown(), "(hidden)");
}

}  // namespace
}  // namespace gsd
