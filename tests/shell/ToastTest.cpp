#include <gtest/gtest.h>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/Toast.h"

namespace gsd {
namespace {

class ToastTest : public ::testing::Test {
protected:
    ToastTest() : active(scene) {
        panel->AddChild("Toast").AddChild("Text").AddComponent<UiText>();
        panel->SetActive(false);
        toast = &scene.AddComponent<Toast>(*panel);
        scene.Step(0.0f);
    }

    std::string Shown() const {
        return panel->ActiveSelf() ? panel->Require("Toast/Text").Require<UiText>().Text() : std::string("(hidden)");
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
    EXPECT_EQ(toast->Queued(), 2u);

    const struct {
        float advance;
        const char* shown;
    } timeline[] = {
        // The queue is looked at once a frame, so the next toast shows on the frame after one hides.
        {1.9f, "first"}, {0.2f, "(hidden)"}, {0.0f, "second"}, {3.4f, "second"}, {0.2f, "(hidden)"},
        {0.0f, "third"}, {1.9f, "third"},    {0.2f, "(hidden)"},
    };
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
    toast->Show("urgent", Toast::DURATION_SHORT, true);
    EXPECT_EQ(Shown(), "urgent");
    scene.Step(2.1f);
    scene.Step(0.0f);
    EXPECT_EQ(Shown(), "queued");
    scene.Step(1.0f);  // the replaced toast's time runs out now, and must not hide the queued one
    EXPECT_EQ(Shown(), "queued");
}

TEST_F(ToastTest, ClearDropsTheQueueAndHidesAtOnce) {
    toast->Show("first", Toast::DURATION_SHORT);
    toast->Show("second", Toast::DURATION_SHORT);
    toast->Clear();
    EXPECT_EQ(Shown(), "(hidden)");
    for (int i = 0; i < 10; ++i) scene.Step(0.5f);
    EXPECT_EQ(Shown(), "(hidden)");
}

}  // namespace
}  // namespace gsd
