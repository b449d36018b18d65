/*
 * Stores a bounded first-in, first-out list of events in a SQLite file. Open checks and sets up
 * the file through Prepare, which also compiles the statements that later calls reuse, and the
 * caller gets a queue only when all of that worked. Append inserts and trims in one transaction,
 * Oldest reads without removing, and RemoveThrough deletes by id, so a caller sends first and
 * removes afterwards. Failures while opening come back as text; later ones go to the failure
 * handler and the call returns normally.
 */
#include "platform/prefs/AnalyticsQueue.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <utility>

#include "platform/prefs/QuotedPath.h"
#include "platform/prefs/SqliteSupport.h"

namespace gsd {

namespace {

using sqlite_support::BindText;
using sqlite_support::DatabaseReason;
using sqlite_support::QueryText;
using sqlite_support::StatementUse;

// As the preference store: another copy of the game holds the lock for one tiny transaction.
constexpr int BUSY_WAIT_MS = 250;
// Must equal the length in the installation table's CHECK, or storing a new id fails and a new
// file cannot be opened.
constexpr std::size_t VISITOR_ID_DIGITS = 16;

// AUTOINCREMENT: an id is never handed out twice, so "everything up to the last id sent" never
// reaches an event appended after the batch was read.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS events (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    category TEXT NOT NULL,
    action   TEXT NOT NULL,
    name     TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS installation (
    visitor_id TEXT NOT NULL CHECK (length(visitor_id) = 16)
);
)sql";

// A file is ours when it holds the two tables above, or is new and holds nothing at all.
constexpr const char* OUR_COLUMNS = "id,category,action,name|visitor_id";
// Lists the columns of both tables in declared order. A missing table gives an empty list, so an
// empty file yields "|"; without coalesce its NULL would make the whole result NULL.
constexpr const char* OUR_COLUMNS_SQL =
    "SELECT (SELECT coalesce(group_concat(name, ','), '') FROM "
    "(SELECT name FROM pragma_table_info('events') ORDER BY cid)) || '|' || "
    "(SELECT coalesce(group_concat(name, ','), '') FROM "
    "(SELECT name FROM pragma_table_info('installation') ORDER BY cid))";
constexpr const char* OBJECTS_SQL = "SELECT count(*) FROM sqlite_schema";

constexpr const char* VISITOR_SQL = "SELECT visitor_id FROM installation LIMIT 1";
constexpr const char* INSERT_VISITOR_SQL = "INSERT INTO installation (visitor_id) VALUES (?1)";
constexpr const char* INSERT_SQL = "INSERT INTO events (category, action, name) VALUES (?1, ?2, ?3)";
// Skips the newest ?1 events and deletes the rest. LIMIT -1 means no limit and is there because
// OFFSET needs a LIMIT. With ids 4 to 7 and a capacity of 3, it skips 7, 6 and 5 and deletes 4.
constexpr const char* TRIM_SQL =
    "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id DESC LIMIT -1 OFFSET ?1)";
constexpr const char* OLDEST_SQL = "SELECT id, category, action, name FROM events ORDER BY id LIMIT ?1";
constexpr const char* REMOVE_SQL = "DELETE FROM events WHERE id <= ?1";
constexpr const char* COUNT_SQL = "SELECT count(*) FROM events";

std::string OpenError(const std::filesystem::path& file, std::string_view reason) {
    return "cannot open the analytics queue " + QuotedPath(file) + ": " + std::string(reason);
}

// Random, and made of nothing that belongs to the player or the machine.
std::string NewVisitorId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (std::size_t i = 0; i < VISITOR_ID_DIGITS; ++i) id += "0123456789abcdef"[digit(device)];
    return id;
}

// The text is fetched before its size, so the size counts the bytes of that text. Passing the size
// keeps any zero byte inside the text.
std::string ColumnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

// Keeps a huge size from turning negative. A 64-bit capacity of all ones would become -1, which
// SQLite takes as an offset of 0, and the trim would then delete every event.
sqlite3_int64 Clamped(std::size_t value) {
    return static_cast<sqlite3_int64>(std::min<std::size_t>(value, std::numeric_limits<sqlite3_int64>::max()));
}

}  // namespace

// The connection is declared first and so destroyed last, after the statements prepared on it.
struct AnalyticsQueue::Database {
    sqlite_support::Connection connection;
    sqlite_support::Statement insert;
    sqlite_support::Statement trim;
    sqlite_support::Statement oldest;
    sqlite_support::Statement remove;
    sqlite_support::Statement count;

    bool Execute(const char* sql) const {
        return sqlite3_exec(connection.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Autocommit is off only inside a transaction. Some errors make SQLite roll back by itself,
    // and a second ROLLBACK would then fail.
    void Rollback() const {
        if (sqlite3_get_autocommit(connection.get()) == 0) Execute("ROLLBACK");
    }
};

// Leaves the visitor id empty and the statements unprepared; Prepare must succeed before any other
// method is used.
AnalyticsQueue::AnalyticsQueue(std::filesystem::path file, std::unique_ptr<Database> database, std::size_t capacity)
    : mFile(std::move(file)),
      mDatabase(std::move(database)),
      mCapacity(capacity),
      mOnFailure([](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }) {}

AnalyticsQueue::~AnalyticsQueue() = default;

AnalyticsQueue::Opening AnalyticsQueue::Open(const std::filesystem::path& file, std::size_t capacity) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) return {nullptr, OpenError(file, error.message())};
    // With a capacity of 0 the trim in Append would delete the very event just inserted.
    if (capacity == 0) return {nullptr, OpenError(absolute, "a queue must hold at least one event")};

    auto database = std::make_unique<Database>();
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(absolute.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails. Taking ownership before the result is
    // checked closes it on that path too, after the error text has been read from it.
    database->connection.reset(raw);
    if (result != SQLITE_OK) return {nullptr, OpenError(absolute, DatabaseReason(raw))};
    if (sqlite3_db_readonly(raw, "main") == 1) return {nullptr, OpenError(absolute, "the file is read-only")};
    // Set before Prepare, so that its first reads and its BEGIN IMMEDIATE already wait for a lock
    // held elsewhere.
    sqlite3_busy_timeout(raw, BUSY_WAIT_MS);

    std::unique_ptr<AnalyticsQueue> queue(new AnalyticsQueue(std::move(absolute), std::move(database), capacity));
    if (std::string prepareError = queue->Prepare(); !prepareError.empty()) return {nullptr, std::move(prepareError)};
    return {std::move(queue), {}};
}

// Returns an empty string on success. The order matters: the checks come before any change, the
// journal mode is set outside a transaction as SQLite demands, and the statements come last
// because they need the tables to exist.
std::string AnalyticsQueue::Prepare() {
    Database& db = *mDatabase;
    sqlite3* connection = db.connection.get();
    const auto failed = [&] { return OpenError(mFile, DatabaseReason(connection)); };

    // Reading first and changing nothing, so that a file of something else is left as it was found.
    std::string check;
    if (!QueryText(connection, "PRAGMA quick_check(1)", check)) return failed();
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        return OpenError(mFile, "the database is damaged (" + check + ")");
    }
    std::string columns;
    std::string objects;
    if (!QueryText(connection, OUR_COLUMNS_SQL, columns) || !QueryText(connection, OBJECTS_SQL, objects))
        return failed();
    // Both tests are needed: a new file has the wrong columns but 0 objects and passes, while a
    // file with one foreign table has the wrong columns and 1 object and is refused.
    if (columns != OUR_COLUMNS && objects != "0")
        return OpenError(mFile, "the database holds something other than analytics events");

    std::string mode;
    if (!QueryText(connection, "PRAGMA journal_mode = WAL", mode)) return failed();
    if (mode != "wal") return OpenError(mFile, "cannot use a WAL journal (the journal mode stays " + mode + ")");
    if (!db.Execute("PRAGMA synchronous = NORMAL")) return failed();

    // The tables and the visitor id come into being together or not at all.
    if (!db.Execute("BEGIN IMMEDIATE")) return failed();
    if (!db.Execute(SCHEMA)) {
        // The reason is taken before the rollback, since SQLite keeps only the latest error of a
        // connection.
        std::string reason = failed();
        db.Rollback();
        return reason;
    }
    if (!QueryText(connection, VISITOR_SQL, mVisitorId)) {
        // If storing this id fails, Open discards the whole queue, so no caller sees an id that is
        // not in the file.
        mVisitorId = NewVisitorId();
        sqlite_support::Statement insert = sqlite_support::PreparePersistent(connection, INSERT_VISITOR_SQL);
        if (!insert || BindText(insert.get(), 1, mVisitorId) != SQLITE_OK ||
            sqlite3_step(insert.get()) != SQLITE_DONE) {
            std::string reason = failed();
            db.Rollback();
            return reason;
        }
    }
    // A commit that fails, for instance on a lock, can leave the transaction open.
    if (!db.Execute("COMMIT")) {
        std::string reason = failed();
        db.Rollback();
        return reason;
    }

    const std::pair<sqlite_support::Statement*, const char*> statements[] = {
        {&db.insert, INSERT_SQL}, {&db.trim, TRIM_SQL},   {&db.oldest, OLDEST_SQL},
        {&db.remove, REMOVE_SQL}, {&db.count, COUNT_SQL}};
    for (const auto& [statement, sql] : statements) {
        *statement = sqlite_support::PreparePersistent(connection, sql);
        if (!*statement) return failed();
    }
    return {};
}

// Call this before any rollback or other statement, or the message may give the wrong reason. An
// empty handler silences it.
void AnalyticsQueue::ReportFailure(const std::string& action) const {
    if (mOnFailure)
        mOnFailure("analytics queue " + QuotedPath(mFile) + ": " + action + ": " +
                   DatabaseReason(mDatabase->connection.get()));
}

std::size_t AnalyticsQueue::Append(std::string_view category, std::string_view action, std::string_view name) {
    Database& db = *mDatabase;
    // One transaction: the new event and the room made for it are committed together.
    if (!db.Execute("BEGIN IMMEDIATE")) {
        ReportFailure("cannot store an event");
        return 0;
    }
    bool stored = false;
    {
        // The inner block ends this use of the insert before the trim and the COMMIT run.
        StatementUse use(db.insert.get());
        stored = BindText(db.insert.get(), 1, category) == SQLITE_OK &&
                 BindText(db.insert.get(), 2, action) == SQLITE_OK && BindText(db.insert.get(), 3, name) == SQLITE_OK &&
                 sqlite3_step(db.insert.get()) == SQLITE_DONE;
    }
    std::size_t dropped = 0;
    if (stored) {
        StatementUse use(db.trim.get());
        stored = sqlite3_bind_int64(db.trim.get(), 1, Clamped(mCapacity)) == SQLITE_OK &&
                 sqlite3_step(db.trim.get()) == SQLITE_DONE;
        // Usually 0 or 1, but more when the file was filled under a larger capacity: 10 stored
        // events and a capacity of 4 make 11 after the insert, so 7 are dropped. If the trim
        // failed, this number is not returned.
        dropped = static_cast<std::size_t>(sqlite3_changes64(db.connection.get()));
    }
    // The count is returned only once the commit holds. On failure the rollback undoes both insert
    // and trim, so 0 is true there too, though it doesn't tell a failure from a queue with room.
    if (stored && db.Execute("COMMIT")) return dropped;
    ReportFailure("cannot store an event");
    db.Rollback();
    return 0;
}

std::vector<AnalyticsQueue::Event> AnalyticsQueue::Oldest(std::size_t limit) const {
    std::vector<Event> events;
    sqlite3_stmt* statement = mDatabase->oldest.get();
    StatementUse use(statement);
    int result = sqlite3_bind_int64(statement, 1, Clamped(limit));
    // Each row sets the result back to SQLITE_OK to go on, so after the loop SQLITE_DONE means a
    // full read and anything else a failure. A limit of 0 ends at once with no events.
    while (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
        events.push_back({sqlite3_column_int64(statement, 0), ColumnText(statement, 1), ColumnText(statement, 2),
                          ColumnText(statement, 3)});
        result = SQLITE_OK;
    }
    // Rows read before a failure are still returned. They are the oldest ones without a gap, so
    // removing through the last of them stays correct.
    if (result != SQLITE_DONE) ReportFailure("cannot read the events");
    return events;
}

// A single DELETE is its own transaction: it removes all matching events or none. An id below the
// oldest removes nothing and is no failure. After a failure, Oldest returns the same events again.
void AnalyticsQueue::RemoveThrough(std::int64_t id) {
    sqlite3_stmt* statement = mDatabase->remove.get();
    StatementUse use(statement);
    if (sqlite3_bind_int64(statement, 1, id) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE)
        ReportFailure("cannot remove the events sent");
}

// A result of 0 can mean an empty queue or a failed count; only the failure handler tells them
// apart.
std::size_t AnalyticsQueue::Size() const {
    sqlite3_stmt* statement = mDatabase->count.get();
    StatementUse use(statement);
    if (sqlite3_step(statement) == SQLITE_ROW) return static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
    ReportFailure("cannot count the events");
    return 0;
}

}  // namespace gsd
