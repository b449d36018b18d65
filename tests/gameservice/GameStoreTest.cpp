/*
 * Runs GameStore against a real SQLite file in a temporary directory that the fixture creates
 * before each test and deletes after it. The tests write scores and achievement steps, then read
 * them back as ranked rows or progress. One closes the store and opens the same file again to see
 * that the data was kept.
 */
#include "gameservice/GameStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace gsd::gameservice {
namespace {

class GameStoreTest : public testing::Test {
protected:
    // The process id keeps test programs running side by side apart. Clearing the directory first
    // drops leftovers of an earlier process that had the same id.
    GameStoreTest()
        : mDir(std::filesystem::temp_directory_path() / ("gsd-gamestore-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
    }
    ~GameStoreTest() override { std::filesystem::remove_all(mDir); }

    std::filesystem::path File() const { return mDir / "gameservice.sqlite"; }

    // Flattens the rows into one string, so a single comparison checks ranks, addresses, values
    // and order. Each row ends in a space, hence the trailing space in the expected texts.
    static std::string Jids(const std::vector<GameStore::ScoreRow>& rows) {
        std::string text;
        for (const auto& row : rows)
            text += std::to_string(row.rank) + ":" + row.jid + "=" + std::to_string(row.value) + " ";
        return text;
    }

    std::filesystem::path mDir;
};

constexpr const char* BOARD = "leaderboard_multiplayer";

TEST_F(GameStoreTest, RanksBestFirstWithTiesInAddressOrderAndOneEntryPerAccount) {
    GameStore store(File());
    store.PostScore(BOARD, "cat@d", 30);
    store.PostScore(BOARD, "bob@d", 50);
    store.PostScore(BOARD, "amy@d", 99);
    store.PostScore(BOARD, "amy@d", 30);  // the latest value is the entry
    store.PostScore(BOARD, "dan@d", 10);
    store.PostScore("leaderboard_singleplayer", "eve@d", 1000);
    // Amy and cat tie at 30 and share rank 2. Dan has three rows ahead of him, so his rank is 4,
    // not 3.
    EXPECT_EQ(Jids(store.TopScores(BOARD, 10)), "1:bob@d=50 2:amy@d=30 2:cat@d=30 4:dan@d=10 ");
    EXPECT_EQ(Jids(store.TopScores(BOARD, 2)), "1:bob@d=50 2:amy@d=30 ");
}

TEST_F(GameStoreTest, RowsAroundAnAccountAreCutAtBothEnds) {
    GameStore store(File());
    const char* players[] = {"a@d", "b@d", "c@d", "d@d", "e@d"};
    // Scores 100 down to 96 give a to e the ranks 1 to 5.
    for (int i = 0; i < 5; ++i) store.PostScore(BOARD, players[i], 100 - i);
    EXPECT_EQ(Jids(store.ScoresAround(BOARD, "c@d", 1)), "2:b@d=99 3:c@d=98 4:d@d=97 ");
    // Nobody stands above a, so the result is just a and the two below; the missing rows are not
    // made up from further down.
    EXPECT_EQ(Jids(store.ScoresAround(BOARD, "a@d", 2)), "1:a@d=100 2:b@d=99 3:c@d=98 ");
    EXPECT_EQ(Jids(store.ScoresAround(BOARD, "e@d", 1)), "4:d@d=97 5:e@d=96 ");
    EXPECT_EQ(Jids(store.ScoresAround(BOARD, "e@d", 0)), "5:e@d=96 ");
    EXPECT_TRUE(store.ScoresAround(BOARD, "nobody@d", 3).empty());
    EXPECT_TRUE(store.ScoresAround("leaderboard_singleplayer", "a@d", 3).empty());
}

TEST_F(GameStoreTest, StepsStopAtTheTotalAndSurviveReopening) {
    {
        // The inner scope destroys this store before the file is opened a second time.
        GameStore store(File());
        EXPECT_EQ(store.ProgressOf("amy@d", "achievement_destroyer", 100).steps, 0);
        EXPECT_EQ(store.AddSteps("amy@d", "achievement_destroyer", 60, 100).steps, 60);
        // 60 + 60 would be 120, but the count stops at the total of 100, and reaching the total
        // unlocks.
        const auto full = store.AddSteps("amy@d", "achievement_destroyer", 60, 100);
        EXPECT_EQ(full.steps, 100);
        EXPECT_TRUE(full.unlocked);
        EXPECT_TRUE(store.Unlock("amy@d", "achievement_recon", 1).unlocked);
        EXPECT_FALSE(store.ProgressOf("bob@d", "achievement_recon", 1).unlocked);
        // A huge increment on a fresh row is clamped too.
        EXPECT_EQ(store.AddSteps("bob@d", "achievement_admiral_of_the_fleet", 2147483647, 10).steps, 10);
        // 2^53 - 1 is 9007199254740991, and it has to come back digit for digit after reopening.
        store.PostScore(BOARD, "amy@d", (std::int64_t{1} << 53) - 1);
    }
    GameStore reopened(File());
    EXPECT_EQ(reopened.ProgressOf("amy@d", "achievement_destroyer", 100).steps, 100);
    EXPECT_TRUE(reopened.ProgressOf("amy@d", "achievement_recon", 1).unlocked);
    EXPECT_EQ(Jids(reopened.TopScores(BOARD, 1)), "1:amy@d=9007199254740991 ");
}

TEST_F(GameStoreTest, AddressesAreDataNeverSql) {
    GameStore store(File());
    // Pasted into SQL text, the quote would end the string literal. The address has to come back
    // unchanged, and the table must still take amy's score.
    const std::string hostile = "x'); DROP TABLE scores; --@d";
    store.PostScore(BOARD, hostile, 5);
    store.PostScore(BOARD, "amy@d", 4);
    EXPECT_EQ(Jids(store.TopScores(BOARD, 5)), "1:" + hostile + "=5 2:amy@d=4 ");
}

TEST_F(GameStoreTest, AnUnusableFileIsAClearError) {
    std::filesystem::create_directories(File());  // a directory where the file should be
    EXPECT_THROW(GameStore{File()}, std::runtime_error);
}

}  // namespace
}  // namespace gsd::gameservice
