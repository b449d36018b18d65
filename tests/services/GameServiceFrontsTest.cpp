/*
 * Drives the achievement and leaderboard components mostly through the port that game code calls,
 * with a simulated game service behind them. A request goes through the components to the client;
 * its answer waits in the scene's queue until a frame runs the completion, which may store a score
 * or log a failure. Tests therefore make their calls, run frames and then look in three places:
 * the service's records, the stored preferences and the recorded analytics events. The service's
 * clock is moved by the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/engine/Scene.h"
#include "platform/online/SimulatedGameService.h"
#include "platform/plugins/PluginRegistry.h"
#include "services/Achievements.h"
#include "services/GameServiceFront.h"
#include "services/Leaderboard.h"
#include "shell/Prefs.h"

namespace gsd {
namespace {

// Takes the place of the real analytics in the scene, so that failures logged by the components
// can be compared as plain strings, in order.
class RecordingAnalytics : public AnalyticsPort {
public:
    std::vector<std::string> events;  // "name/parameter/value"
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) override {
        events.push_back(std::string(name) + "/" + std::string(parameterName) + "/" + std::string(value));
    }
};

// One device with the fronts and the game service client of a simulated service, registered in the
// scene as the online bridge registers it.
class GameServiceFronts : public ::testing::Test {
protected:
    void SetUp() override {
        service.RegisterAccount("alice", "secret");
        service.RegisterAccount("bob", "secret");
        // Adding the device gives the registry its game service client, so this comes before
        // Create(). The id returned is the key to the device's call log.
        device = service.AddDevice(registry);
        client = registry.Create<GameServiceClient>(GameServiceClient::CLASS_NAME).plugin;
        ASSERT_NE(client, nullptr);
        // Both instances are registered before the components are added and started, so they can
        // be found from the first moment a component looks for them.
        scene.RegisterInstance<GameServiceClient>(client.get());
        scene.RegisterInstance<AnalyticsPort>(&analytics);
        Scene::Activation active(scene);
        game = &scene.AddComponent<GameController>();
        scene.AddComponent<Achievements>();
        leaderboard = &scene.AddComponent<Leaderboard>();
        port = &scene.AddComponent<GameServiceFront>();
        // A step of no length: it starts the components before a test calls them, without moving
        // scene time.
        scene.Step(0.0f);
    }
    // The client is destroyed before the scene, so its registration is withdrawn here, while both
    // still exist.
    void TearDown() override { scene.UnregisterInstance<GameServiceClient>(client.get()); }

    void SignIn() {
        client->signIn({"gsd.test", "alice", "secret"}, false);
        ASSERT_TRUE(client->isSignedIn());
    }
    // Each round first lets the service answer and then gives the scene a frame to run the
    // completion. One round is not enough for a leaderboard increment, where the post can follow
    // only after the load has been answered.
    void Frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            service.AdvanceTime(std::chrono::milliseconds(100));
            scene.Step(0.1f);
        }
    }
    // Runs code with this scene active, as game code would run. The tests reach
    // Achievements::Instance() and Prefs through it; the activation ends with the call.
    template <class Code>
    void Do(Code code) {
        Scene::Activation active(scene);
        code();
    }
    std::string Alice() const { return service.PlayerId("alice"); }
    GameServiceClient::AchievementProgress Progress(const std::string& id) const {
        for (const auto& progress : service.Achievements(Alice()))
            if (progress.id == id) return progress;
        // An achievement the service has no record of reads as a default entry.
        return {};
    }
    int Stored(const char* key) {
        // The -1 would show that the load never ran; a key that was never stored reads as 0.
        int value = -1;
        Do([&] { value = Prefs::Load(key, 0); });
        return value;
    }

    SimulatedGameService service{{.steppedClock = true}};
    PluginRegistry registry;
    Scene scene;
    std::unique_ptr<GameServiceClient> client;  // goes before the scene whose queue its answers reach
    RecordingAnalytics analytics;
    SimulatedGameService::DeviceId device = -1;
    GameController* game = nullptr;
    Leaderboard* leaderboard = nullptr;
    GameServicePort* port = nullptr;
};

TEST_F(GameServiceFronts, DoNothingWhileSignedOut) {
    Do([&] {
        port->UnclockAchievement(Achievement::Recon);
        port->IncrementAchievement(Achievement::Destroyer);
        port->IncrementLeaderboardScore(LeaderboardKind::Multiplayer, 5);
        Achievements::Instance()->IncrementAchievement(Achievements::ACHIEVEMENT_DESTROYER, 3);
    });
    Frames();
    // An empty log means that the calls stopped before the service. Being signed out is not a
    // failure either, so nothing is logged for it.
    EXPECT_TRUE(service.CallLog(device).empty());
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(GameServiceFronts, AchievementsReachTheServiceUnderTheirIds) {
    SignIn();
    Do([&] {
        port->UnclockAchievement(Achievement::Recon);
        port->IncrementAchievement(Achievement::Destroyer);
        port->IncrementAchievement(Achievement::AdmiralOfTheFleet);
    });
    Frames();
    EXPECT_TRUE(Progress(Achievements::ACHIEVEMENT_RECON).unlocked) << "reported as 100 %";
    // An increment through the port adds one step, which for the Admiral of the Fleet is not yet
    // enough to unlock it.
    EXPECT_EQ(Progress(Achievements::ACHIEVEMENT_DESTROYER).currentSteps, 1);
    EXPECT_EQ(Progress(Achievements::ACHIEVEMENT_ADMIRAL_OF_THE_FLEET).currentSteps, 1);
    EXPECT_FALSE(Progress(Achievements::ACHIEVEMENT_ADMIRAL_OF_THE_FLEET).unlocked);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(GameServiceFronts, FailedAchievementRequestsAreLoggedUnderTheGameType) {
    SignIn();
    service.SetFailing(SimulatedGameServiceRequest::Achievements, true);
    // The game type becomes the first part of each event. The leaderboard tests leave it alone and
    // get Singleplayer.
    game->gameType = GameController::GameType::Multiplayer;
    Do([&] {
        port->UnclockAchievement(Achievement::Admiral);
        port->IncrementAchievement(Achievement::Destroyer);
        // Adding several steps is a separate call with its own failure text, so the log tells it
        // from the single increment above.
        Achievements::Instance()->IncrementAchievement(Achievements::ACHIEVEMENT_DESTROYER, 2);
    });
    Frames();
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"Multiplayer/Achievements/UnclockAchievement-failed",
                                        "Multiplayer/Achievements/IncrementAchievement-failed",
                                        "Multiplayer/Achievements/IncrementAchievement-steps-failed"}));
}

// The three rounds share one service and one set of preferences, so each starts where the last one
// ended: 0 + 5 = 5, then 5 + 7 = 12, then a stored 40 + 2 = 42.
TEST_F(GameServiceFronts, TheLeaderboardAddsToTheServiceScoreOrElseToTheStoredOne) {
    SignIn();
    // No entry yet: the stored score (0) plus the increment, and the load counts as failed.
    Do([&] { port->IncrementLeaderboardScore(LeaderboardKind::Multiplayer, 5); });
    Frames();
    EXPECT_EQ(service.Score(Leaderboard::LEADERBOARD_MULTIPLAYER, Alice()), 5);
    EXPECT_EQ(Stored(Leaderboard::PREF_MULTIPLAYER_SCORE), 5);
    // The other board's stored score is untouched, so the two kinds do not share a key.
    EXPECT_EQ(Stored(Leaderboard::PREF_SINGLEPLAYER_SCORE), 0);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Singleplayer/Leaderboard/LoadScores-failed"});

    // With an entry: the service's score plus the increment.
    Do([&] { port->IncrementLeaderboardScore(LeaderboardKind::Multiplayer, 7); });
    Frames();
    EXPECT_EQ(service.Score(Leaderboard::LEADERBOARD_MULTIPLAYER, Alice()), 12);
    // Still only the event of the first round: a load that finds an entry logs nothing.
    EXPECT_EQ(analytics.events.size(), 1u);

    // The service cannot load: the stored score plus the increment is still posted.
    Do([&] { Prefs::Save(Leaderboard::PREF_MULTIPLAYER_SCORE, 40); });
    // The service holds 12 and the preferences 40, so the result shows which was used: 42 comes
    // from the stored score, while 14 would have come from the service.
    service.SetFailing(SimulatedGameServiceRequest::LoadScores, true);
    Do([&] { port->IncrementLeaderboardScore(LeaderboardKind::Multiplayer, 2); });
    Frames();
    EXPECT_EQ(service.Score(Leaderboard::LEADERBOARD_MULTIPLAYER, Alice()), 42);
    EXPECT_EQ(Stored(Leaderboard::PREF_MULTIPLAYER_SCORE), 42);
    EXPECT_EQ(analytics.events.back(), "Singleplayer/Leaderboard/LoadScores-failed");
}

TEST_F(GameServiceFronts, AFailedPostIsLoggedAndTheScoreStillKept) {
    SignIn();
    service.SetFailing(SimulatedGameServiceRequest::SubmitScore, true);
    Do([&] { leaderboard->PostScoreToLeaderboard(Leaderboard::LEADERBOARD_SINGLEPLAYER, 9); });
    Frames();
    // The service has no score, yet 9 is stored. A later increment whose load fails can then build
    // on the 9.
    EXPECT_EQ(service.Score(Leaderboard::LEADERBOARD_SINGLEPLAYER, Alice()), std::nullopt);
    EXPECT_EQ(Stored(Leaderboard::PREF_SINGLEPLAYER_SCORE), 9);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Singleplayer/Leaderboard/PostScore-failed"});
}

// The answer arrives between frames and its completion must wait for the next one, because it
// works on components that the frame also uses. If it ran inside AdvanceTime, the event would
// already be there before Step.
TEST_F(GameServiceFronts, CompletionsRunOnTheFrameThreadOnly) {
    SignIn();
    service.SetFailing(SimulatedGameServiceRequest::Achievements, true);
    Do([&] { port->UnclockAchievement(Achievement::Recon); });
    service.AdvanceTime(std::chrono::milliseconds(100));  // the answer is in, the frame has not run
    EXPECT_TRUE(analytics.events.empty());
    scene.Step(0.1f);
    EXPECT_EQ(analytics.events.size(), 1u);
}

}  // namespace
}  // namespace gsd
