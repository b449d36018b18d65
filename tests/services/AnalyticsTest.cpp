/*
 * Runs the analytics component in a scene against a local tracking endpoint and checks what
 * arrives, what stays queued and what is warned about. A Session is one run of the game over a
 * queue file; two sessions on the same file, one after the other, act as a restart. Sending is
 * asynchronous, so tests step frames until the queue count or the sending flag changes and then
 * read what the server kept. The server has its address from the start but refuses connections
 * until Start(), which is how the tests go offline.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "services/Analytics.h"
#include "tests/platform/prefs/TemporaryDirectory.h"
#include "tests/services/TrackingServer.h"

namespace gsd {
namespace {

using testing::TrackingServer;
using Event = TrackingServer::Event;

std::vector<Event> Events(const std::vector<TrackingServer::Batch>& batches) { return TrackingServer::Events(batches); }

// Binary mode keeps the comparison byte for byte; a file that cannot be opened reads as empty.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of the game's analytics: a scene holding the component, the queue in `queueFile`.
class Session {
public:
    Session(const std::filesystem::path& queueFile, std::string endpoint,
        std::size_t capacity = Analytics::MAX_QUEUED_EVENTS) {
        scene.Log().SetEcho(false);
        // Subscribed before the component exists, so a warning raised while it is built or started
        // is caught too. The callback captures this, so a Session must stay where it was built.
        scene.Log().Subscribe([this](std::string_view message, std::string_view, LogType type) {
            if (type == LogType::Warning) warnings.emplace_back(message);
        });
        analytics =
            &scene.AddComponent<Analytics>(Analytics::Options{std::move(endpoint), 7, queueFile, 10.0, capacity});
        scene.Step(0.0f);  // Start: the first send
    }

    // Steps frames of `dt` until `done` holds; false if it does not within a generous real time.
    bool StepUntil(const std::function<bool()>& done, float dt = 0.01f) {
        // Real time bounds the wait, because scene time runs at whatever dt the caller picks. The
        // check after the loop still counts a condition that came true in the last step.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (done()) return true;
            scene.Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Steps until the batch on its way, if any, has its answer.
    void Settle() { ASSERT_TRUE(StepUntil([this] { return !analytics->Sending(); })); }

    Scene scene;
    Analytics* analytics = nullptr;
    std::vector<std::string> warnings;
};

// googletest builds a new fixture for each test, so each begins with its own directory and a
// server that is not yet listening.
class AnalyticsTest : public ::testing::Test {
protected:
    std::filesystem::path QueueFile() const { return directory.Path() / Analytics::QUEUE_FILE_NAME; }

    testing::TemporaryDirectory directory;
    TrackingServer server;
};

TEST_F(AnalyticsTest, EventsGoInABulkBatchAsCategoryActionAndLabelWithNothingPersonal) {
    server.Start();
    Session run(QueueFile(), server.Url());
    run.analytics->LogEvent("Singleplayer", "action", "StartGame");
    run.analytics->LogEvent("Wifi", "StartGame", "");
    run.analytics->LogEvent("Ünïcødé & co", "a=b", "50%");
    run.analytics->LogEvent("", "action", "Clicked");  // the endpoint would refuse these two
    run.analytics->LogEvent("Chat", "", "MessageSent");
    EXPECT_EQ(run.warnings.size(), 2u);
    EXPECT_EQ(run.analytics->QueuedEvents(), 3u);

    // Pausing makes the component send at once instead of waiting for its interval. The queue
    // reaches 0 when the endpoint has accepted the batch, not when the batch has left.
    run.scene.Pause(true);
    ASSERT_TRUE(run.StepUntil([&] { return run.analytics->QueuedEvents() == 0; }));
    // Checked before the batches: a body the server cannot parse is answered with 400 and kept
    // here, so the message shows the body itself instead of a missing batch.
    EXPECT_EQ(server.Problems(), std::vector<std::string>{});
    const auto batches = server.Accepted();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Events(batches), (std::vector<Event>{{"Singleplayer", "action", "StartGame"},
                                                   {"Wifi", "StartGame", ""},
                                                   {"Ünïcødé & co", "a=b", "50%"}}));
    const std::string visitor = TrackingServer::Field(batches[0][0], "_id").value_or("");
    // The id must be 16 lowercase hex digits; a missing field was read as an empty string and
    // fails here.
    EXPECT_EQ(visitor.size(), 16u);
    EXPECT_EQ(visitor.find_first_not_of("0123456789abcdef"), std::string::npos) << visitor;
    for (const auto& fields : batches[0]) {
        std::vector<std::string> names;
        for (const auto& field : fields) names.push_back(field.first);
        // Names are compared as a whole list and in order, so one extra field, such as something
        // about the player, fails the test. The label is expected only where it was sent, which
        // leaves open whether an empty one, as in the Wifi event, is left out.
        std::vector<std::string> expected = {"idsite", "rec", "apiv", "_id", "e_c", "e_a"};
        if (TrackingServer::Field(fields, "e_n")) expected.push_back("e_n");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(TrackingServer::Field(fields, "idsite"), "7");
        EXPECT_EQ(TrackingServer::Field(fields, "rec"), "1");
        EXPECT_EQ(TrackingServer::Field(fields, "_id"), visitor) << "one visitor id for the installation";
    }
}

TEST_F(AnalyticsTest, EventsWaitWhileTheEndpointIsOfflineOrRefusesAndArriveWithALaterSend) {
    const struct {
        const char* name;
        int status;  // 0: offline
        bool warns;
    } cases[] = {{"offline", 0, false},
                 {"server error", 500, false},
                 {"rate limited", 429, false},
                 {"not found", 404, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own directory and endpoint, so events kept by one case cannot turn up
        // in the next.
        testing::TemporaryDirectory place;
        TrackingServer endpoint;
        if (c.status != 0) {
            endpoint.AnswerWith(c.status);
            endpoint.Start();
        }
        Session run(place.Path() / Analytics::QUEUE_FILE_NAME, endpoint.Url());
        run.analytics->LogEvent("Singleplayer", "action", "StartGame");
        run.analytics->LogEvent("Singleplayer", "action", "Finished");
        run.analytics->SendQueued();
        // Without this wait the count of 2 below would prove nothing: the events would still be
        // queued simply because no answer had come back.
        run.Settle();
        EXPECT_EQ(run.analytics->QueuedEvents(), 2u);
        // The server records a refused batch too, so exactly one attempt is seen for each error
        // status and none while offline.
        EXPECT_EQ(endpoint.Batches().size(), c.status != 0 ? 1u : 0u);
        EXPECT_EQ(run.warnings.size(), c.warns ? 1u : 0u) << "only a refusal by the endpoint is worth a warning";

        // The port was kept from the start, so the address given to the session earlier is still
        // right when the endpoint comes up only now.
        if (c.status == 0) endpoint.Start();
        endpoint.AnswerWith(200);
        // No pause, no call: the interval's send takes them.
        ASSERT_TRUE(run.StepUntil([&] { return run.analytics->QueuedEvents() == 0; }, 1.0f));
        // Each event is accepted once and in its old order, although the error cases have already
        // posted both of them before.
        EXPECT_EQ(Events(endpoint.Accepted()), (std::vector<Event>{{"Singleplayer", "action", "StartGame"},
                                                                   {"Singleplayer", "action", "Finished"}}));
    }
}

TEST_F(AnalyticsTest, ABacklogGoesOutOldestFirstInBatchesOfAtMostTheLimit) {
    {
        // This session ends before the server listens, so all 250 events are left to the queue
        // file, where the second session finds them.
        Session offline(QueueFile(), server.Url());
        for (int i = 0; i < 250; ++i) offline.analytics->LogEvent("Chat", "action", std::to_string(i));
    }
    server.Start();
    Session run(QueueFile(), server.Url());
    ASSERT_TRUE(run.StepUntil([&] { return run.analytics->QueuedEvents() == 0; }));
    const auto batches = server.Accepted();
    std::vector<std::size_t> sizes;
    for (const auto& batch : batches) sizes.push_back(batch.size());
    // A batch holds at most 100 events, so 250 leave as 100, 100 and 50.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
    const auto events = Events(batches);
    // The labels 0 to 249 were logged in order, so label and position agree only if the oldest go
    // first and none is lost or repeated between batches.
    for (std::size_t i = 0; i < events.size(); ++i) ASSERT_EQ(std::get<2>(events[i]), std::to_string(i));
    EXPECT_LT(run.scene.RealTime(), Analytics::SEND_INTERVAL_SECONDS) << "one batch follows the other at once";
}

TEST_F(AnalyticsTest, AFullQueueDropsTheOldestWithOneWarning) {
    Session run(QueueFile(), server.Url(), 3);
    // Six events for three places: logging 3 drops 0, logging 4 drops 1 and logging 5 drops 2.
    // That leaves 3, 4 and 5, and the three drops share one warning.
    for (int i = 0; i < 6; ++i) run.analytics->LogEvent("Chat", "action", std::to_string(i));
    EXPECT_EQ(run.analytics->QueuedEvents(), 3u);
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("beyond 3 waiting ones the oldest are dropped"), std::string::npos)
        << run.warnings[0];

    server.Start();
    run.analytics->SendQueued();
    ASSERT_TRUE(run.StepUntil([&] { return run.analytics->QueuedEvents() == 0; }));
    EXPECT_EQ(Events(server.Accepted()),
              (std::vector<Event>{{"Chat", "action", "3"}, {"Chat", "action", "4"}, {"Chat", "action", "5"}}));
}

// The child logs events while the endpoint is unreachable and is killed before any can leave.
TEST_F(AnalyticsTest, AKilledProgramLosesNoQueuedEventTheNextRunSendsThem) {
    // The child writes one byte through this pipe once its events are queued, so the parent knows
    // the outcome before the child dies.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Session run(QueueFile(), server.Url());
        run.analytics->LogEvent("Singleplayer", "action", "StartGame");
        run.analytics->LogEvent("Chat", "action", "MessageSent");
        run.scene.Pause(true);  // a send that cannot reach the endpoint
        // The failed send is over here. Two events have been through an attempt and the third,
        // logged next, has not; all three must survive.
        run.Settle();
        run.analytics->LogEvent("Singleplayer", "action", "QuitToMainMenu");
        const char done = run.analytics->QueuedEvents() == 3 ? 'y' : 'n';
        // _exit leaves at once, so the child does not go on to run the parent's remaining tests or
        // its teardown.
        if (write(ready[1], &done, 1) != 1) _exit(4);
        // SIGKILL cannot be caught: no destructor runs and no buffer of the process is flushed.
        // What the next session finds was handed to the system before this line.
        raise(SIGKILL);
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking forever.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    EXPECT_EQ(done, 'y');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child ended by the kill and not by an ordinary exit, which could have tidied
    // up the queue.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    server.Start();
    Session restarted(QueueFile(), server.Url());
    ASSERT_TRUE(restarted.StepUntil([&] { return restarted.analytics->QueuedEvents() == 0; }));
    EXPECT_EQ(Events(server.Accepted()), (std::vector<Event>{{"Singleplayer", "action", "StartGame"},
                                                             {"Chat", "action", "MessageSent"},
                                                             {"Singleplayer", "action", "QuitToMainMenu"}}));
}

TEST_F(AnalyticsTest, WithoutAnEndpointNothingIsStoredOrSent) {
    server.Start();
    // An empty endpoint switches the component off. The server listens all the same, to show that
    // no request comes, and the directory must stay empty, so not even a queue file is created.
    Session run(QueueFile(), "");
    run.analytics->LogEvent("Singleplayer", "action", "StartGame");
    run.scene.Pause(true);
    for (int i = 0; i < 40; ++i) run.scene.Step(1.0f);
    EXPECT_FALSE(run.analytics->IsOn());
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
    EXPECT_TRUE(server.Batches().empty());
    EXPECT_TRUE(run.warnings.empty());
}

TEST_F(AnalyticsTest, AQueueFileThatIsSomethingElseTurnsAnalyticsOffAndStaysAsItWas) {
    // Plain text stands where the queue belongs. The component must refuse it, name its path in
    // the warning and leave its bytes alone.
    std::ofstream(QueueFile()) << "my own notes\n";
    server.Start();
    Session run(QueueFile(), server.Url());
    run.analytics->LogEvent("Singleplayer", "action", "StartGame");
    EXPECT_FALSE(run.analytics->IsOn());
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("analytics is off: cannot open the analytics queue"), std::string::npos)
        << run.warnings[0];
    EXPECT_NE(run.warnings[0].find(QueueFile().string()), std::string::npos) << run.warnings[0];
    EXPECT_EQ(ReadBytes(QueueFile()), "my own notes\n");
}

}  // namespace
}  // namespace gsd
