#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

// Internal to platform/prefs: the pieces of SQLite shared by the stores kept in the data directory.
namespace gsd::sqlite_support {

struct CloseConnection {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// SQLite's message, with the operating system's reason when there is one ("unable to open database
// file" alone does not say whether the directory is missing or not writable).
std::string DatabaseReason(sqlite3* connection);

// Text is bound without a copy; the binding is cleared before the caller's text goes away.
int BindText(sqlite3_stmt* statement, int index, std::string_view text);

// The first column of the first row of a one-off statement; false when it fails.
bool QueryText(sqlite3* connection, const char* sql, std::string& out);

// Prepares a statement kept for the life of the connection; empty when it fails.
Statement PreparePersistent(sqlite3* connection, const char* sql);

// One use of a kept statement: afterwards it is reset and lets go of the bound texts.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : mStatement(statement) {}
    ~StatementUse() {
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* mStatement;
};

}  // namespace gsd::sqlite_support
