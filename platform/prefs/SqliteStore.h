#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/prefs/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gsd {

// The persistent store in one SQLite file.
//
// Every Set is its own committed transaction, written to a WAL journal with synchronous=NORMAL:
// when Set returns the commit is in the operating system's hands, so a killed process loses nothing,
// yet no Set waits for the disk. Flush checkpoints the journal into the database file and syncs it,
// which makes the values safe against a power loss too. A batch is one transaction: a process killed
// before CommitBatch leaves the file as it was before BeginBatch. Frame thread only.
class SqliteStore final : public KeyValueStore {
public:
    // Why a file was not opened: it holds something other than a store (damaged, another
    // program's, not a file), or the store cannot be created or written there.
    enum class Refusal { None, NotAStore, NotWritable };
    struct Opening {
        std::unique_ptr<SqliteStore> store;  // empty when the file could not be used
        std::string error;                   // names the file; empty on success
        Refusal refusal = Refusal::None;
    };
    using FailureHandler = std::function<void(const std::string& message)>;

    // Opens the file, creating it when missing. A file that is not a database, is damaged or cannot
    // be written is refused and left as it is.
    static Opening Open(const std::filesystem::path& file);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::filesystem::path& File() const { return mFile; }

    // A read or write that fails once the store is open (disk full, file locked by another process)
    // is reported here; reads then give the caller's default and the stored value stays as it was.
    // By default the message goes to standard error.
    void SetFailureHandler(FailureHandler handler) { mOnFailure = std::move(handler); }

    int GetInt(std::string_view key, int defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void Flush() override;

    // A batch that cannot start, or one of whose writes fails, is reported once and dropped as a
    // whole: its remaining writes are skipped and CommitBatch stores nothing.
    void BeginBatch() override;
    void CommitBatch() override;
    void RollbackBatch() override;

private:
    enum class Batch { None, Open, Failed };

    struct CloseConnection {
        void operator()(sqlite3* connection) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Connection = std::unique_ptr<sqlite3, CloseConnection>;
    using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    SqliteStore(std::filesystem::path file, Connection connection);
    // Reads the file, changing nothing: an error when it is not a store of ours.
    std::string CheckContent();
    // Sets the journal up, creates the table when new and prepares the statements.
    std::string Prepare();

    // Runs the lookup of a key holding a value of that kind; false when there is none.
    template <class ReadRow>
    bool Select(std::string_view key, const char* kind, ReadRow readRow) const;
    // Stores the value that bindValue(statement, index) binds, under that kind.
    template <class BindValue>
    void Upsert(std::string_view key, const char* kind, BindValue bindValue);
    void ReportFailure(const std::string& action) const;
    bool Execute(const char* sql);
    // After a write of the open batch failed: its transaction is undone and its later writes skipped.
    void AbandonBatch();

    std::filesystem::path mFile;
    FailureHandler mOnFailure;
    Batch mBatch = Batch::None;
    // Declared before the statements: they are finalized first, then the connection closes.
    Connection mConnection;
    Statement mSelect;
    Statement mUpsert;
    Statement mHas;
    Statement mDelete;
};

}  // namespace gsd
