/*
 * Runs coroutines on a component and checks when each part of them executes, by reading the marks
 * they leave. StartRoutine runs a routine up to its first wait before it returns; after that only
 * Scene::Step moves it on, so each test starts a routine, steps the scene and compares. The tests
 * also cover three ways a routine ends: by stopping it, by quitting the scene and by an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"

namespace gsd {
namespace {

class Waiter : public Component {
public:
    std::vector<std::string> marks;

    Routine FrameThenSeconds() {
        marks.push_back("start");
        co_await NextFrame{};
        marks.push_back("frame@" + std::to_string(GetScene().FrameCount()));
        co_await Seconds{0.5};
        marks.push_back("seconds@" + std::to_string(GetScene().FrameCount()));
    }

    // Has no end of its own, so a test can tell that stopping or quitting is what silenced it.
    Routine Forever() {
        for (;;) {
            marks.push_back("tick");
            co_await NextFrame{};
        }
    }

    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

TEST(RoutineTest, RunsToTheFirstWaitAtOnceThenResumesOnLaterFramesAndAfterGameTime) {
    Scene scene;
    auto& waiter = scene.AddComponent<Waiter>();
    waiter.StartRoutine(waiter.FrameThenSeconds());
    EXPECT_EQ(waiter.marks, std::vector<std::string>{"start"});
    // Eight steps go two past the expected end, so a late or repeated mark would show up.
    for (int i = 0; i < 8; ++i) scene.Step(0.1f);
    // Frame 1 resumes the frame wait; 0.5 s later (frame 6) the seconds wait ends.
    EXPECT_EQ(waiter.marks, (std::vector<std::string>{"start", "frame@1", "seconds@6"}));
    EXPECT_FALSE(scene.Routines().HasRoutines());
}

TEST(RoutineTest, StoppedRoutinesNoLongerRun) {
    Scene scene;
    auto& waiter = scene.AddComponent<Waiter>();
    const RoutineId id = waiter.StartRoutine(waiter.Forever());
    scene.Step(0.1f);
    EXPECT_TRUE(scene.Routines().IsRunning(id));
    waiter.StopRoutine(id);
    scene.Step(0.1f);
    scene.Step(0.1f);
    // One mark came from StartRoutine and one from the step before the stop; the two later steps
    // add none.
    EXPECT_EQ(waiter.marks.size(), 2u);
    EXPECT_FALSE(scene.Routines().IsRunning(id));
}

TEST(RoutineTest, QuitStopsEveryRoutine) {
    Scene scene;
    auto& waiter = scene.AddComponent<Waiter>();
    waiter.StartRoutine(waiter.Forever());
    scene.Quit();
    scene.Step(0.1f);
    EXPECT_EQ(waiter.marks.size(), 1u);
}

TEST(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    Scene scene;
    scene.Log().SetEcho(false);
    std::vector<std::string> logged;
    scene.Log().Subscribe([&logged](std::string_view message, std::string_view, LogType type) {
        if (type == LogType::Exception) logged.emplace_back(message);
    });
    auto& waiter = scene.AddComponent<Waiter>();
    waiter.StartRoutine(waiter.Throws());
    scene.Step(0.1f);
    EXPECT_EQ(logged, std::vector<std::string>{"routine failed"});
    EXPECT_FALSE(scene.Routines().HasRoutines());
}

}  // namespace
}  // namespace gsd
