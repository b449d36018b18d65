/*
 * Keeps leaderboard entries and achievement steps in SQLite tables and answers ranked queries from
 * them. The constructor opens the file, creates the tables and then prepares the statements that
 * later calls share. A call borrows a statement through Use, binds its parameters, steps it and
 * leaves it reset for the next one. Because bindings and results live in the shared statement, two
 * threads must not work on one store at once.
 */
#include "gameservice/GameStore.h"

#include <stdexcept>

namespace gsd::gameservice {

namespace {

// How long SQLite keeps retrying a locked database before the call fails with SQLITE_BUSY.
constexpr int BUSY_WAIT_MS = 1000;

// Runs at every open, so it has to leave existing tables alone. The primary keys are also what the
// ON CONFLICT clauses below match on; without them those statements would not prepare.
constexpr const char* SCHEMA = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS scores (
    leaderboard TEXT NOT NULL,
    jid         TEXT NOT NULL,
    value       INTEGER NOT NULL,
    PRIMARY KEY (leaderboard, jid)
);
CREATE INDEX IF NOT EXISTS scores_by_value ON scores (leaderboard, value DESC, jid);
CREATE TABLE IF NOT EXISTS achievements (
    jid         TEXT NOT NULL,
    achievement TEXT NOT NULL,
    steps       INTEGER NOT NULL,
    PRIMARY KEY (jid, achievement)
);
)sql";

// The newest post wins even when it is lower: 50 after 80 leaves 50.
constexpr const char* POST_SCORE_SQL =
    "INSERT INTO scores (leaderboard, jid, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (leaderboard, jid) DO UPDATE SET value = excluded.value";
// Values 90, 80, 80, 70 rank 1, 2, 2, 4. Ranks are computed over the whole leaderboard before
// LIMIT and OFFSET cut it, so a later slice keeps its true ranks.
constexpr const char* RANKED_SQL =
    "SELECT rank() OVER (ORDER BY value DESC), jid, value FROM scores WHERE leaderboard = ?1 "
    "ORDER BY value DESC, jid LIMIT ?2 OFFSET ?3";
// How many entries come before the account's own; no row when it has none.
constexpr const char* POSITION_SQL =
    "SELECT (SELECT count(*) FROM scores AS other WHERE other.leaderboard = own.leaderboard AND "
    "(other.value > own.value OR (other.value = own.value AND other.jid < own.jid))) "
    "FROM scores AS own WHERE own.leaderboard = ?1 AND own.jid = ?2";
// The cap applies to the first insert and to later additions: 8 steps plus 5 with a total of 10
// stores 10.
constexpr const char* ADD_STEPS_SQL =
    "INSERT INTO achievements (jid, achievement, steps) VALUES (?1, ?2, min(?3, ?4)) "
    "ON CONFLICT (jid, achievement) DO UPDATE SET steps = min(steps + ?3, ?4)";
constexpr const char* STEPS_SQL = "SELECT steps FROM achievements WHERE jid = ?1 AND achievement = ?2";

// A null pointer would bind as SQL NULL, which the NOT NULL columns refuse and = never matches, so
// a view without data binds as empty text. SQLITE_TRANSIENT makes SQLite take its own copy.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data() != nullptr ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// Resets the statement whatever happens to the step.
class Use {
public:
    explicit Use(sqlite3_stmt* statement) : mStatement(statement) {}
    ~Use() {
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* mStatement;
};

}  // namespace

GameStore::GameStore(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails. Owning it before the check lets
    // Fail read its message and still gets it closed.
    mDatabase.reset(raw);
    if (opened != SQLITE_OK) Fail("cannot open " + file.string());
    sqlite3_busy_timeout(raw, BUSY_WAIT_MS);
    if (sqlite3_exec(raw, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot set up " + file.string());
    // Preparing looks up the tables, so the schema must be in place by now.
    mPostScore = Prepare(POST_SCORE_SQL);
    mRanked = Prepare(RANKED_SQL);
    mPosition = Prepare(POSITION_SQL);
    mAddSteps = Prepare(ADD_STEPS_SQL);
    mSteps = Prepare(STEPS_SQL);
}

// Members go in reverse order of declaration, so the statements are finalized before the database
// closes.
GameStore::~GameStore() = default;

GameStore::Statement GameStore::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(mDatabase.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
        Fail("cannot prepare a statement");
    return Statement(raw);
}

void GameStore::Fail(std::string_view what) {
    std::string message(what);
    message += ": ";
    message += mDatabase ? sqlite3_errmsg(mDatabase.get()) : "out of memory";
    throw std::runtime_error(message);
}

void GameStore::PostScore(std::string_view leaderboard, std::string_view jid, std::int64_t value) {
    sqlite3_stmt* statement = mPostScore.get();
    Use use(statement);
    BindText(statement, 1, leaderboard);
    BindText(statement, 2, jid);
    sqlite3_bind_int64(statement, 3, value);
    if (sqlite3_step(statement) != SQLITE_DONE) Fail("cannot store a score");
}

std::vector<GameStore::ScoreRow> GameStore::ReadScores(sqlite3_stmt* statement) {
    std::vector<ScoreRow> rows;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        // The text belongs to SQLite and may be gone after the next step, hence the copy into the
        // row.
        const auto* jid = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        rows.push_back({sqlite3_column_int64(statement, 0), jid != nullptr ? jid : "",
                        sqlite3_column_int64(statement, 2)});
    }
    if (result != SQLITE_DONE) Fail("cannot read scores");
    return rows;
}

std::vector<GameStore::ScoreRow> GameStore::TopScores(std::string_view leaderboard, int rows) {
    sqlite3_stmt* statement = mRanked.get();
    Use use(statement);
    BindText(statement, 1, leaderboard);
    sqlite3_bind_int(statement, 2, rows);
    sqlite3_bind_int(statement, 3, 0);
    return ReadScores(statement);
}

std::vector<GameStore::ScoreRow> GameStore::ScoresAround(std::string_view leaderboard, std::string_view jid,
                                                          int rows) {
    sqlite3_int64 position;
    {
        sqlite3_stmt* statement = mPosition.get();
        Use use(statement);
        BindText(statement, 1, leaderboard);
        BindText(statement, 2, jid);
        const int result = sqlite3_step(statement);
        if (result == SQLITE_DONE) return {};
        if (result != SQLITE_ROW) Fail("cannot find a score");
        position = sqlite3_column_int64(statement, 0);
    }
    // The position counts from zero. With 3 rows either side, position 7 reads 7 rows from offset
    // 4; position 1 has only one entry above it and reads 5 from offset 0.
    const sqlite3_int64 first = position > rows ? position - rows : 0;
    sqlite3_stmt* statement = mRanked.get();
    Use use(statement);
    BindText(statement, 1, leaderboard);
    sqlite3_bind_int64(statement, 2, position - first + rows + 1);
    sqlite3_bind_int64(statement, 3, first);
    return ReadScores(statement);
}

GameStore::Progress GameStore::AddSteps(std::string_view jid, std::string_view achievement, std::int64_t steps,
                                        std::int64_t totalSteps) {
    {
        // The inner scope resets the write before ProgressOf reads the stored steps back.
        sqlite3_stmt* statement = mAddSteps.get();
        Use use(statement);
        BindText(statement, 1, jid);
        BindText(statement, 2, achievement);
        sqlite3_bind_int64(statement, 3, steps);
        sqlite3_bind_int64(statement, 4, totalSteps);
        if (sqlite3_step(statement) != SQLITE_DONE) Fail("cannot store achievement progress");
    }
    return ProgressOf(jid, achievement, totalSteps);
}

GameStore::Progress GameStore::Unlock(std::string_view jid, std::string_view achievement, std::int64_t totalSteps) {
    // Adding the whole total reaches the cap from zero or from partial progress.
    return AddSteps(jid, achievement, totalSteps, totalSteps);
}

GameStore::Progress GameStore::ProgressOf(std::string_view jid, std::string_view achievement,
                                          std::int64_t totalSteps) {
    sqlite3_stmt* statement = mSteps.get();
    Use use(statement);
    BindText(statement, 1, jid);
    BindText(statement, 2, achievement);
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) return {0, false};
    if (result != SQLITE_ROW) Fail("cannot read achievement progress");
    const std::int64_t steps = sqlite3_column_int64(statement, 0);
    // Unlocked is not stored but judged against the caller's total: 10 steps count as unlocked for
    // 10, not for 12.
    return {steps, steps >= totalSteps};
}

}  // namespace gsd::gameservice
