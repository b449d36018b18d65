/*
 * Checks the order of component hooks, the lookup of instances per scene, the handing of work from
 * other threads to the frame thread, and the random generator. Components write into a log owned
 * by the test, and the test drives the scene by hand, comparing after each stage. Work posted from
 * a worker thread stays waiting until the next Step, which runs it on the thread that called Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace gsd {
namespace {

// Records the lifecycle hooks it sees, in order.
class Recorder : public Component {
public:
    // The log is held by reference, so the vector has to outlive the component; the tests declare
    // it before the scene for that reason.
    explicit Recorder(std::vector<std::string>& log) : mLog(log) {}
    static Recorder* Instance() { return CurrentInstance<Recorder>(); }

protected:
    void Awake() override {
        // Registering in Awake makes the component available to Instance() as soon as AddComponent
        // returns, before any frame has run.
        GetScene().RegisterInstance(this);
        mLog.push_back("Awake");
    }
    void OnEnable() override { mLog.push_back("OnEnable"); }
    void OnDisable() override { mLog.push_back("OnDisable"); }
    void Start() override { mLog.push_back("Start"); }
    void Update() override { mLog.push_back("Update"); }
    void LateUpdate() override { mLog.push_back("LateUpdate"); }
    void OnGUI() override { mLog.push_back("OnGUI"); }
    void OnApplicationPause(bool paused) override { mLog.push_back(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { mLog.push_back("Quit"); }

private:
    std::vector<std::string>& mLog;
};

TEST(SceneTest, RunsTheLifecycleInOrderAndGatesUpdatesOnEnabled) {
    std::vector<std::string> log;
    Scene scene;
    Recorder& recorder = scene.AddComponent<Recorder>(log);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));

    scene.Step(0.1f);
    recorder.SetEnabled(false);
    // This frame leaves no entry at all between OnDisable and OnEnable, OnGUI included. Enabling
    // again repeats OnEnable but not Start.
    scene.Step(0.1f);
    recorder.SetEnabled(true);
    scene.Pause(true);
    scene.Pause(false);
    scene.Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnGUI",
                                             "OnDisable", "OnEnable", "Pause", "Resume", "Quit"}));
}

TEST(SceneTest, EachSceneSeesOnlyItsOwnInstances) {
    std::vector<std::string> logA, logB;
    Scene a, b;
    Recorder& first = a.AddComponent<Recorder>(logA);
    Recorder& second = b.AddComponent<Recorder>(logB);

    EXPECT_EQ(Recorder::Instance(), nullptr);  // no scene runs here
    {
        Scene::Activation active(a);
        EXPECT_EQ(Recorder::Instance(), &first);
        {
            // Activations nest: the inner one hides the outer scene, and leaving the block brings
            // the outer one back.
            Scene::Activation nested(b);
            EXPECT_EQ(Recorder::Instance(), &second);
        }
        EXPECT_EQ(Recorder::Instance(), &first);
    }
}

TEST(SceneTest, MainThreadQueueRunsPostsFromOtherThreadsInArrivalOrderOnTheNextFrame) {
    Scene scene;
    std::vector<int> seen;
    std::thread worker([&scene, &seen] {
        // The index is captured by value because the posted function runs long after the loop has
        // moved on.
        for (int i = 0; i < 100; ++i) scene.Queue().Post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    // A step of zero length still counts as a frame and empties the queue.
    scene.Step(0.0f);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(SceneTest, LogMessagesFromOtherThreadsReachSubscribersOnTheFrameThread) {
    Scene scene;
    scene.Log().SetEcho(false);
    std::vector<std::pair<std::string, std::thread::id>> received;
    scene.Log().Subscribe([&received](std::string_view message, std::string_view, LogType) {
        received.emplace_back(std::string(message), std::this_thread::get_id());
    });
    scene.Log().Write(LogType::Error, "here");
    std::thread([&scene] { scene.Log().Write(LogType::Warning, "there"); }).join();
    // The join guarantees that the second message has been written, so a count of 1 shows it is
    // waiting for a frame and not merely late.
    ASSERT_EQ(received.size(), 1u);
    scene.Step(0.0f);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].first, "there");
    EXPECT_EQ(received[1].second, std::this_thread::get_id());
}

TEST(RandomTest, SameSeedSameSequenceAndRangesStayInBounds) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int va = a.Range(3, 10);
        EXPECT_EQ(va, b.Range(3, 10));
        EXPECT_GE(va, 3);
        EXPECT_LT(va, 10);
        // One different draw in 1000 is enough, since two seeds may well agree on single values of
        // such a small range.
        differs |= va != c.Range(3, 10);
    }
    EXPECT_TRUE(differs);
    // An empty range returns its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(RandomTest, EveryValueOfASmallRangeComesUp) {
    Random random(7);
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) ++counts[random.Range(0, 4)];
    // 4000 draws over 4 values give 1000 each on average. The margin of 150 is over five standard
    // deviations (about 27), and the fixed seed makes the result repeatable.
    for (int count : counts) EXPECT_NEAR(count, 1000, 150);
}

}  // namespace
}  // namespace gsd
