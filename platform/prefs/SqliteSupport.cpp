/*
 * Wraps single SQLite steps for the preferences code: turning an error into text, binding a
 * string, running a one-off query and preparing a statement that is kept. Each helper reports
 * failure through its return value.
 */
#include "platform/prefs/SqliteSupport.h"

#include <system_error>

namespace gsd::sqlite_support {

// The connection is null when SQLite could not even allocate it, so there is no handle to ask for
// a message.
std::string DatabaseReason(sqlite3* connection) {
    if (connection == nullptr) return "out of memory";
    std::string reason = sqlite3_errmsg(connection);
    if (const int error = sqlite3_system_errno(connection); error != 0)
        reason += " (" + std::generic_category().message(error) + ")";
    return reason;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would take for NULL rather than "".
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool QueryText(sqlite3* connection, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
    const int result = sqlite3_step(raw);
    if (result == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(raw, 0);
        // The text belongs to the statement, so it is copied before sqlite3_finalize frees it. An
        // SQL NULL becomes an empty string.
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(raw);
    return result == SQLITE_ROW;
}

Statement PreparePersistent(sqlite3* connection, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int result = sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement statement(raw);
    if (result != SQLITE_OK) statement.reset();
    return statement;
}

}  // namespace gsd::sqlite_support
