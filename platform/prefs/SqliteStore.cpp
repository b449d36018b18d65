#include "platform/prefs/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/prefs/QuotedPath.h"
#include "platform/prefs/SqliteSupport.h"

namespace gsd {

namespace {

using sqlite_support::BindText;
using sqlite_support::DatabaseReason;
using sqlite_support::QueryText;
using sqlite_support::StatementUse;

// Another process writing the same file (a second copy of the game) holds its lock for a single
// tiny transaction; waiting this long covers that without stalling a frame noticeably.
constexpr int BUSY_WAIT_MS = 250;

constexpr const char* KIND_INT = "int";
constexpr const char* KIND_FLOAT = "float";
constexpr const char* KIND_STRING = "string";

// The kind column says which of the three types a key holds; the check keeps every row consistent
// with it, so a read never has to second-guess the value's storage class. The value column has no
// declared type, so SQLite keeps each value exactly as bound.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS prefs (
    name  TEXT PRIMARY KEY NOT NULL,
    kind  TEXT NOT NULL,
    value,
    CHECK ((kind = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)
        OR (kind = 'float' AND typeof(value) IN ('real', 'null'))
        OR (kind = 'string' AND typeof(value) = 'text'))
) WITHOUT ROWID;
)sql";

// A file is ours when it holds the table above, or is new and holds nothing at all.
constexpr const char* OUR_COLUMNS = "name,kind,value";
constexpr const char* OUR_COLUMNS_SQL =
    "SELECT coalesce(group_concat(name, ','), '') FROM (SELECT name FROM pragma_table_info('prefs') ORDER BY cid)";
constexpr const char* OBJECTS_SQL = "SELECT count(*) FROM sqlite_schema";

constexpr const char* SELECT_SQL = "SELECT value FROM prefs WHERE name = ?1 AND kind = ?2";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs (name, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (name) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* HAS_SQL = "SELECT 1 FROM prefs WHERE name = ?1";
constexpr const char* DELETE_SQL = "DELETE FROM prefs WHERE name = ?1";

std::string OpenError(const std::filesystem::path& file, std::string_view reason) {
    return "cannot open the preference store " + QuotedPath(file) + ": " + std::string(reason);
}

std::string OnKey(const char* action, std::string_view key) {
    return std::string(action) + " \"" + std::string(key) + "\"";
}

}  // namespace

void SqliteStore::CloseConnection::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

void SqliteStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStore::SqliteStore(std::filesystem::path file, Connection connection)
    : mFile(std::move(file)),
      mOnFailure([](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }),
      mConnection(std::move(connection)) {}

SqliteStore::~SqliteStore() = default;

SqliteStore::Opening SqliteStore::Open(const std::filesystem::path& file) {
    // An absolute path can never be mistaken for a "file:" URI.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) return {nullptr, OpenError(file, error.message()), Refusal::NotWritable};

    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(absolute.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection connection(raw);
    if (result != SQLITE_OK) {
        // Something that is not a file stands where the store belongs.
        const bool occupied =
            std::filesystem::exists(absolute, error) && !std::filesystem::is_regular_file(absolute, error);
        return {nullptr, OpenError(absolute, DatabaseReason(raw)),
                occupied ? Refusal::NotAStore : Refusal::NotWritable};
    }
    // SQLite quietly opens a write-protected file read-only; every later Set would fail.
    if (sqlite3_db_readonly(raw, "main") == 1)
        return {nullptr, OpenError(absolute, "the file is read-only"), Refusal::NotWritable};

    std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(absolute), std::move(connection)));
    if (std::string contentError = store->CheckContent(); !contentError.empty())
        return {nullptr, std::move(contentError), Refusal::NotAStore};
    if (std::string prepareError = store->Prepare(); !prepareError.empty())
        return {nullptr, std::move(prepareError), Refusal::NotWritable};
    return {std::move(store), {}, Refusal::None};
}

std::string SqliteStore::CheckContent() {
    sqlite3* connection = mConnection.get();
    sqlite3_busy_timeout(connection, BUSY_WAIT_MS);

    // Reading first and changing nothing, so that a file that is no database, is damaged or holds
    // something else is left exactly as it was found. The file is small: checking it now turns a
    // damaged page into a clear error instead of defaults later.
    std::string check;
    if (!QueryText(connection, "PRAGMA quick_check(1)", check)) return OpenError(mFile, DatabaseReason(connection));
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        return OpenError(mFile, "the database is damaged (" + check + ")");
    }
    std::string columns;
    std::string objects;
    if (!QueryText(connection, OUR_COLUMNS_SQL, columns) || !QueryText(connection, OBJECTS_SQL, objects))
        return OpenError(mFile, DatabaseReason(connection));
    if (columns != OUR_COLUMNS && objects != "0")
        return OpenError(mFile, "the database holds something other than preferences");
    return {};
}

std::string SqliteStore::Prepare() {
    sqlite3* connection = mConnection.get();
    std::string mode;
    if (!QueryText(connection, "PRAGMA journal_mode = WAL", mode)) return OpenError(mFile, DatabaseReason(connection));
    if (mode != "wal") return OpenError(mFile, "cannot use a WAL journal (the journal mode stays " + mode + ")");
    // With WAL, NORMAL syncs only at checkpoints: a commit survives a killed process, not a power loss.
    if (sqlite3_exec(connection, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return OpenError(mFile, DatabaseReason(connection));

    if (sqlite3_exec(connection, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK)
        return OpenError(mFile, DatabaseReason(connection));

    const std::pair<Statement*, const char*> statements[] = {
        {&mSelect, SELECT_SQL}, {&mUpsert, UPSERT_SQL}, {&mHas, HAS_SQL}, {&mDelete, DELETE_SQL}};
    for (const auto& [statement, sql] : statements) {
        sqlite3_stmt* raw = nullptr;
        const int result = sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement->reset(raw);
        if (result != SQLITE_OK) return OpenError(mFile, DatabaseReason(connection));
    }
    return {};
}

template <class ReadRow>
bool SqliteStore::Select(std::string_view key, const char* kind, ReadRow readRow) const {
    sqlite3_stmt* statement = mSelect.get();
    StatementUse use(statement);
    const bool bound = BindText(statement, 1, key) == SQLITE_OK && BindText(statement, 2, kind) == SQLITE_OK;
    const int result = bound ? sqlite3_step(statement) : SQLITE_MISUSE;
    if (result == SQLITE_ROW) {
        readRow(statement);
        return true;
    }
    if (result != SQLITE_DONE) ReportFailure(OnKey("cannot read", key));
    return false;
}

template <class BindValue>
void SqliteStore::Upsert(std::string_view key, const char* kind, BindValue bindValue) {
    if (mBatch == Batch::Failed) return;
    sqlite3_stmt* statement = mUpsert.get();
    StatementUse use(statement);
    const bool bound = BindText(statement, 1, key) == SQLITE_OK && BindText(statement, 2, kind) == SQLITE_OK &&
                       bindValue(statement, 3) == SQLITE_OK;
    if (bound && sqlite3_step(statement) == SQLITE_DONE) return;
    ReportFailure(OnKey("cannot save", key));
    AbandonBatch();
}

void SqliteStore::ReportFailure(const std::string& action) const {
    if (mOnFailure)
        mOnFailure("preference store " + QuotedPath(mFile) + ": " + action + ": " + DatabaseReason(mConnection.get()));
}

int SqliteStore::GetInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    Select(key, KIND_INT, [&value](sqlite3_stmt* row) { value = sqlite3_column_int(row, 0); });
    return value;
}

float SqliteStore::GetFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    Select(key, KIND_FLOAT, [&value](sqlite3_stmt* row) {
        // SQLite keeps a NaN as NULL.
        value = sqlite3_column_type(row, 0) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                           : static_cast<float>(sqlite3_column_double(row, 0));
    });
    return value;
}

std::string SqliteStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    Select(key, KIND_STRING, [&value](sqlite3_stmt* row) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        value.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    });
    return value;
}

void SqliteStore::SetInt(std::string_view key, int value) {
    Upsert(key, KIND_INT,
           [value](sqlite3_stmt* statement, int index) { return sqlite3_bind_int(statement, index, value); });
}

void SqliteStore::SetFloat(std::string_view key, float value) {
    Upsert(key, KIND_FLOAT, [value](sqlite3_stmt* statement, int index) {
        return sqlite3_bind_double(statement, index, static_cast<double>(value));
    });
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
    Upsert(key, KIND_STRING, [value](sqlite3_stmt* statement, int index) { return BindText(statement, index, value); });
}

bool SqliteStore::HasKey(std::string_view key) const {
    sqlite3_stmt* statement = mHas.get();
    StatementUse use(statement);
    const int result = BindText(statement, 1, key) == SQLITE_OK ? sqlite3_step(statement) : SQLITE_MISUSE;
    if (result != SQLITE_ROW && result != SQLITE_DONE) ReportFailure(OnKey("cannot read", key));
    return result == SQLITE_ROW;
}

void SqliteStore::DeleteKey(std::string_view key) {
    if (mBatch == Batch::Failed) return;
    sqlite3_stmt* statement = mDelete.get();
    StatementUse use(statement);
    if (BindText(statement, 1, key) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE) return;
    ReportFailure(OnKey("cannot delete", key));
    AbandonBatch();
}

void SqliteStore::Flush() {
    // TRUNCATE copies every committed page into the database file, syncs it and empties the journal.
    if (sqlite3_wal_checkpoint_v2(mConnection.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        ReportFailure("cannot checkpoint the journal");
}

bool SqliteStore::Execute(const char* sql) {
    return sqlite3_exec(mConnection.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteStore::BeginBatch() {
    // IMMEDIATE takes the write lock at once, so no write of the batch can meet another writer's lock.
    if (Execute("BEGIN IMMEDIATE")) {
        mBatch = Batch::Open;
        return;
    }
    ReportFailure("cannot start a batch of writes");
    mBatch = Batch::Failed;
}

void SqliteStore::CommitBatch() {
    if (std::exchange(mBatch, Batch::None) != Batch::Open || Execute("COMMIT")) return;
    ReportFailure("cannot commit a batch of writes");
    // A commit that failed may leave the transaction open; none of it is to be kept.
    if (sqlite3_get_autocommit(mConnection.get()) == 0) Execute("ROLLBACK");
}

void SqliteStore::RollbackBatch() {
    if (std::exchange(mBatch, Batch::None) == Batch::Open && !Execute("ROLLBACK"))
        ReportFailure("cannot roll back a batch of writes");
}

void SqliteStore::AbandonBatch() {
    if (mBatch != Batch::Open) return;
    mBatch = Batch::Failed;
    // Some failures (a full disk, an I/O error) already rolled the transaction back.
    if (sqlite3_get_autocommit(mConnection.get()) == 0) Execute("ROLLBACK");
}

}  // namespace gsd
