/*
 * Checks that the statistics of a won match reach the store as a whole or not at all, even if the
 * process dies while saving. The test seeds a database, forks, and has the child win a match on a
 * store that kills it at a chosen step. The parent waits, checks how the child ended and reads the
 * database again. The store counts writes and commits once armed, so the kill can be placed at
 * each step of saving in turn.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "platform/prefs/SqliteStore.h"
#include "tests/core/MatchFixture.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

// The game's real store, whose process is killed once it has taken a chosen number of steps (writes
// and commits) after it was armed.
class KilledStore final : public KeyValueStore {
public:
    explicit KilledStore(std::unique_ptr<SqliteStore> store) : mStore(std::move(store)) {}

    // 0: never.
    void KillAtStep(int step) { mKillAt = step; }

    // Reads go straight through and are not counted, so they cannot shift the numbering of the
    // steps.
    int GetInt(std::string_view key, int defaultValue) const override { return mStore->GetInt(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) const override {
        return mStore->GetFloat(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        return mStore->GetString(key, defaultValue);
    }
    bool HasKey(std::string_view key) const override { return mStore->HasKey(key); }

    void SetInt(std::string_view key, int value) override {
        Step();
        mStore->SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        Step();
        mStore->SetFloat(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Step();
        mStore->SetString(key, value);
    }
    void DeleteKey(std::string_view key) override {
        Step();
        mStore->DeleteKey(key);
    }
    void Flush() override { mStore->Flush(); }
    void BeginBatch() override { mStore->BeginBatch(); }
    void CommitBatch() override {
        // Counted before the commit is passed on, so a kill here leaves the batch written but not
        // committed.
        Step();
        mStore->CommitBatch();
    }
    void RollbackBatch() override { mStore->RollbackBatch(); }

private:
    void Step() {
        // The short circuit skips the increment while mKillAt is 0, so counting starts once armed.
        // SIGKILL cannot be caught: no destructor runs, no rollback is sent, and the step it falls
        // on is not carried out.
        if (mKillAt > 0 && ++mSteps == mKillAt) raise(SIGKILL);
    }

    std::unique_ptr<SqliteStore> mStore;
    int mKillAt = 0;
    int mSteps = 0;
};

const std::map<std::string, int> kBefore = {
    {"win", 3}, {"lose", 2}, {"shot_miss_count", 30}, {"shot_hit_count", 40}, {"destroyed_ships_count", 15}};

std::map<std::string, int> ReadStatistics(const std::filesystem::path& file) {
    std::map<std::string, int> read;
    auto store = SqliteStore::Open(file).store;
    if (!store) return read;
    // A missing key reads as -1 and a store that fails to open gives an empty map, so neither can
    // pass for kBefore.
    for (const auto& [key, value] : kBefore) read[key] = store->GetInt(key, -1);
    return read;
}

class MatchStatisticsTest : public test::MatchFixture {
protected:
    // In a child process: a single-player match won with one hit and no miss, its final shot taken
    // with the store armed, in a scene on that store; ends the child.
    [[noreturn]] static void WinWithTheStoreArmed(const std::filesystem::path& file, int killAtStep);
};

void MatchStatisticsTest::WinWithTheStoreArmed(const std::filesystem::path& file, int killAtStep) {
    SqliteStore::Opening opening = SqliteStore::Open(file);
    if (!opening.store) _exit(2);
    auto store = std::make_unique<KilledStore>(std::move(opening.store));
    // Taken before the store moves into the options; moving the unique_ptr leaves the object where
    // it is, so the reference stays valid.
    KilledStore& killed = *store;
    {
        Scene::Options options = MakeOptions(1080, 1920);
        options.store = std::move(store);
        Scene scene(std::move(options));
        Scene::Activation active(scene);
        scene.Log().SetEcho(false);
        auto& gc = scene.AddComponent<GameController>();
        scene.Step(0.0f);
        gc.gameState = GameController::GameState::Setup;
        PlaceFleetsInRows(gc);
        gc.StartGame();
        SinkAllButOneSquare(gc.opponentShips);
        // Armed last, so that anything stored while the match starts is not counted.
        killed.KillAtStep(killAtStep);
        if (!gc.OnOpponentSquarePressed(5, 1)) _exit(3);
    }
    // Leaves without running the test program's exit handlers in the child. The scene was already
    // destroyed at the end of the block above.
    _exit(0);
}

TEST_F(MatchStatisticsTest, AMatchKilledWhileItsStatisticsAreSavedKeepsNoneOfThem) {
    // Steps of saving: four counters, then the commit; 0 lets it finish.
    for (const int killAt : {1, 2, 3, 4, 5, 0}) {
        testing::TemporaryDirectory place;
        const std::filesystem::path file = place.Path() / "prefs.sqlite";
        {
            // Closed at the end of this block, before the fork, because an SQLite connection must
            // not be carried into a child process.
            auto store = SqliteStore::Open(file).store;
            ASSERT_NE(store, nullptr);
            for (const auto& [key, value] : kBefore) store->SetInt(key, value);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WinWithTheStoreArmed(file, killAt);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        if (killAt > 0) {
            // If saving took fewer than five steps, the child would finish by itself and the last
            // kill would fail here instead of passing unnoticed.
            ASSERT_TRUE(WIFSIGNALED(status)) << "killed at step " << killAt << ": the child ended with "
                                             << WEXITSTATUS(status);
            EXPECT_EQ(ReadStatistics(file), kBefore) << "killed at step " << killAt;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            // 3 + 1 wins, 40 + 1 hits and 15 + 6 ships: the whole sunk fleet counts, although the
            // shot finished just one ship.
            const std::map<std::string, int> after = {{"win", 4},
                                                      {"lose", 2},
                                                      {"shot_miss_count", 30},
                                                      {"shot_hit_count", 41},
                                                      {"destroyed_ships_count", 21}};
            EXPECT_EQ(ReadStatistics(file), after);
        }
    }
}

}  // namespace
}  // namespace gsd
