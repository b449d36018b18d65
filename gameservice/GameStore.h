#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gsd::gameservice {

// Scores and achievement progress per account, in one SQLite file (write-ahead log, so a reader
// never waits for the service). Every statement is prepared once; values only ever travel as
// bound parameters. Failures throw std::runtime_error with SQLite's reason.
class GameStore {
public:
    struct ScoreRow {
        std::int64_t rank;  // equal values share a rank
        std::string jid;
        std::int64_t value;
    };
    struct Progress {
        std::int64_t steps;
        bool unlocked;
    };

    explicit GameStore(const std::filesystem::path& file);
    ~GameStore();
    GameStore(const GameStore&) = delete;
    GameStore& operator=(const GameStore&) = delete;

    // The value becomes the account's entry on that leaderboard.
    void PostScore(std::string_view leaderboard, std::string_view jid, std::int64_t value);
    // Best first; equal values in the order of their addresses.
    std::vector<ScoreRow> TopScores(std::string_view leaderboard, int rows);
    // Up to `rows` entries either side of the account's own; empty when it has none.
    std::vector<ScoreRow> ScoresAround(std::string_view leaderboard, std::string_view jid, int rows);

    // Adds steps, never past `totalSteps`.
    Progress AddSteps(std::string_view jid, std::string_view achievement, std::int64_t steps, std::int64_t totalSteps);
    Progress Unlock(std::string_view jid, std::string_view achievement, std::int64_t totalSteps);
    // Zero steps for an achievement the account has not begun.
    Progress ProgressOf(std::string_view jid, std::string_view achievement, std::int64_t totalSteps);

private:
    struct CloseDatabase {
        void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    Statement Prepare(const char* sql);
    [[noreturn]] void Fail(std::string_view what);
    std::vector<ScoreRow> ReadScores(sqlite3_stmt* statement);

    std::unique_ptr<sqlite3, CloseDatabase> mDatabase;
    Statement mPostScore;
    Statement mRanked;
    Statement mPosition;
    Statement mAddSteps;
    Statement mSteps;
};

}  // namespace gsd::gameservice
