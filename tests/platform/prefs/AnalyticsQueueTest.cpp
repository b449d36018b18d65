/*
 * Exercises an event queue kept in an SQLite file: the order events leave in, the capacity limit,
 * the visitor id, a writer killed midway, a lock held elsewhere and files that hold something
 * else. The fixture opens the queue at one fixed path in its own directory and collects reported
 * failures, so reopening within a test meets the same file. Events are read back through Oldest
 * and compared as triples. Where the queue alone cannot produce the situation, a forked process or
 * a second SQLite connection does.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prefs/AnalyticsQueue.h"
#include "platform/prefs/QuotedPath.h"
#include "platform/prefs/SqliteStore.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

using Triple = std::tuple<std::string, std::string, std::string>;

// Leaves out the id, so expected events can be written down without knowing which numbers the
// queue assigns.
std::vector<Triple> Triples(const std::vector<AnalyticsQueue::Event>& events) {
    std::vector<Triple> triples;
    for (const auto& event : events) triples.emplace_back(event.category, event.action, event.name);
    return triples;
}

// Yields an empty string when the file cannot be opened, because the stream iterators are then at
// their end from the start.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnalyticsQueueTest : public ::testing::Test {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a void function; a failed opening is recorded
    // and comes back as null. The handler captures this, so the queue must not outlive the
    // fixture.
    std::unique_ptr<AnalyticsQueue> Open(std::size_t capacity = 1000) {
        AnalyticsQueue::Opening opening = AnalyticsQueue::Open(File(), capacity);
        EXPECT_EQ(opening.error, "");
        if (opening.queue) opening.queue->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        return std::move(opening.queue);
    }
    std::filesystem::path File() const { return directory.Path() / "analytics.sqlite"; }

    testing::TemporaryDirectory directory;
    // Messages from the failure handler in the order they came, shared by the queues one test
    // opens through the fixture.
    std::vector<std::string> failures;
};

TEST_F(AnalyticsQueueTest, EventsLeaveOldestFirstOnlyWhenRemovedAndSurviveReopening) {
    // The third event has an empty name, and the fourth mixes non-ASCII text, quotes and URL
    // characters, which must come back unchanged.
    const std::vector<Triple> logged = {{"Singleplayer", "action", "StartGame"},
                                        {"Chat", "action", "MessageSent"},
                                        {"Wifi", "StartGame", ""},
                                        {"Ünïcødé 海戦", "a'b\"c", "x&y=z%20"},
                                        {"QuitGame", "action", "Clicked"}};
    std::string visitor;
    {
        // This queue is closed at the end of the block, so the checks after it depend on what
        // reached the file.
        auto queue = Open();
        visitor = queue->VisitorId();
        for (const auto& [category, action, name] : logged) EXPECT_EQ(queue->Append(category, action, name), 0u);
        const auto firstThree = queue->Oldest(3);
        EXPECT_EQ(Triples(firstThree), std::vector<Triple>(logged.begin(), logged.begin() + 3));
        EXPECT_LT(firstThree[0].id, firstThree[1].id);
        EXPECT_EQ(queue->Size(), 5u) << "reading takes nothing away";
        // Removes up to and including the given id, so the fourth and fifth events remain for the
        // reopened queue.
        queue->RemoveThrough(firstThree.back().id);
    }
    auto queue = Open();
    EXPECT_EQ(queue->VisitorId(), visitor);
    EXPECT_EQ(Triples(queue->Oldest(10)), std::vector<Triple>(logged.begin() + 3, logged.end()));

    // Ids are never handed out again, even once the queue was empty.
    const std::int64_t last = queue->Oldest(10).back().id;
    // The last id is noted before this removal, since an emptied queue has no event left to
    // compare with.
    queue->RemoveThrough(last);
    EXPECT_EQ(queue->Size(), 0u);
    queue->Append("MoreGames", "action", "Clicked");
    EXPECT_GT(queue->Oldest(1).at(0).id, last);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(AnalyticsQueueTest, AFullQueueDropsTheOldestToMakeRoom) {
    auto queue = Open(3);
    std::vector<std::size_t> dropped;
    // Append returns how many old events it dropped. With capacity 3, events 0 to 2 fit, event 3
    // pushes out 0 and event 4 pushes out 1, which leaves 2, 3 and 4.
    for (int i = 0; i < 5; ++i) dropped.push_back(queue->Append("c", "a", std::to_string(i)));
    EXPECT_EQ(dropped, (std::vector<std::size_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(Triples(queue->Oldest(10)), (std::vector<Triple>{{"c", "a", "2"}, {"c", "a", "3"}, {"c", "a", "4"}}));

    // A smaller capacity than the file holds takes effect with the next event.
    queue.reset();
    // The reset above matters: an assignment alone would open the second queue before destroying
    // the first.
    queue = Open(2);
    // Three stored events and the new one make four. Capacity 2 therefore costs the two oldest, 2
    // and 3.
    EXPECT_EQ(queue->Append("c", "a", "5"), 2u);
    EXPECT_EQ(Triples(queue->Oldest(10)), (std::vector<Triple>{{"c", "a", "4"}, {"c", "a", "5"}}));
}

TEST_F(AnalyticsQueueTest, EachInstallationGetsItsOwnRandomVisitorId) {
    testing::TemporaryDirectory other;
    const auto first = Open();
    // Opened directly because the fixture's helper is tied to one path, and a second installation
    // needs its own file.
    const auto second = AnalyticsQueue::Open(other.Path() / "analytics.sqlite", 10).queue;
    ASSERT_NE(second, nullptr);
    for (const std::string& id : {first->VisitorId(), second->VisitorId()}) {
        EXPECT_EQ(id.size(), 16u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    EXPECT_NE(first->VisitorId(), second->VisitorId());
}

// The child appends until it is killed; every event it reported appended must be in the file.
TEST_F(AnalyticsQueueTest, AKilledWriterLosesNoEventItHadAppended) {
    int acknowledgements[2];
    ASSERT_EQ(pipe(acknowledgements), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the child's copy of the read end closed, writing after the parent has gone raises
        // SIGPIPE or fails, so the endless loop cannot outlive the parent.
        close(acknowledgements[0]);
        // Opened after the fork, since an SQLite connection must not be carried into a child
        // process.
        AnalyticsQueue::Opening opening = AnalyticsQueue::Open(File(), 100000);
        // _exit skips destructors and gtest's own shutdown in the child. The codes 2, 3 and 4 tell
        // the parent which step failed.
        if (!opening.queue) _exit(2);
        opening.queue->SetFailureHandler([](const std::string&) { _exit(3); });
        for (int i = 0;; ++i) {
            opening.queue->Append("Singleplayer", "action", std::to_string(i));
            // The number is sent only once Append has returned and no failure was reported, so
            // each number the parent reads stands for a finished append.
            if (write(acknowledgements[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
    }
    // If the parent kept its write end open, read would block forever instead of reporting end of
    // file when the child exits early.
    close(acknowledgements[1]);
    int appended = -1;
    while (appended < 2000) {
        int next = 0;
        // End of file leaves appended below 2000, so the assertion after the loop fails instead of
        // the test hanging.
        if (read(acknowledgements[0], &next, sizeof next) != static_cast<ssize_t>(sizeof next)) break;
        appended = next;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(acknowledgements[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(appended, 2000);

    const auto events = Open(100000)->Oldest(100000);
    // Numbers start at 0, so a last number of 2000 means at least 2001 events. The child may have
    // stored more than it had reported when the signal came.
    ASSERT_GE(events.size(), static_cast<std::size_t>(appended) + 1);
    for (int i = 0; i <= appended; ++i) ASSERT_EQ(events[static_cast<std::size_t>(i)].name, std::to_string(i));
}

TEST_F(AnalyticsQueueTest, AnEventThatCannotBeStoredIsReportedAndTheQueueGoesOn) {
    auto queue = Open();
    queue->Append("c", "a", "kept");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything, so the queue's next
    // append is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Zero means nothing was dropped, which is also the result of a failed append; the failure
    // shows only through the handler.
    EXPECT_EQ(queue->Append("c", "a", "locked out"), 0u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(QuotedPath(File())), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("locked"), std::string::npos) << failures[0];
    queue->Append("c", "a", "after");
    EXPECT_EQ(Triples(queue->Oldest(10)), (std::vector<Triple>{{"c", "a", "kept"}, {"c", "a", "after"}}));
}

TEST_F(AnalyticsQueueTest, AFileThatIsNoQueueIsRefusedNamedAndLeftAlone) {
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& file);
    } cases[] = {
        {"text", [](const std::filesystem::path& file) { std::ofstream(file) << "my own notes\n"; }},
        {"preference store",
         [](const std::filesystem::path& file) { SqliteStore::Open(file).store->SetInt("win", 1); }},
        {"other program's events",
         [](const std::filesystem::path& file) {
             // A valid SQLite database whose events table has a foreign layout, so being readable
             // by SQLite must not be enough.
             sqlite3* connection = nullptr;
             sqlite3_open(file.c_str(), &connection);
             sqlite3_exec(connection, "CREATE TABLE events (x)", nullptr, nullptr, nullptr);
             sqlite3_close(connection);
         }},
        {"directory", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        testing::TemporaryDirectory place;
        const std::filesystem::path file = place.Path() / "analytics.sqlite";
        c.prepare(file);
        // A directory has no bytes to compare, so its text stays empty and the check at the end is
        // skipped.
        const std::string before = std::filesystem::is_regular_file(file) ? ReadBytes(file) : "";

        const AnalyticsQueue::Opening opening = AnalyticsQueue::Open(file, 10);
        EXPECT_EQ(opening.queue, nullptr) << c.name;
        EXPECT_NE(opening.error.find("cannot open the analytics queue " + QuotedPath(file)), std::string::npos)
            << c.name << ": " << opening.error;
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(file), before) << c.name;
        }
    }
}

}  // namespace
}  // namespace gsd
