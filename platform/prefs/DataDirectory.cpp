/*
 * Finds the directory for the game's files, creates it and opens the preference store inside it.
 * OpenPreferenceStore runs these steps in order and stops at the first error, returning it with a
 * refusal kind and, where useful, advice for the player. The environment is read only in
 * FromEnvironment, so the choice of directory depends on nothing but the sources passed in.
 */
#include "platform/prefs/DataDirectory.h"

#include <cstdlib>
#include <system_error>

#include "platform/prefs/QuotedPath.h"

namespace gsd {

namespace {

// An unset variable becomes an empty string, which is not an absolute path, so
// ResolveDataDirectory passes over it like a relative one.
std::string FromVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

constexpr const char* ANOTHER_DIRECTORY = "pass --data-dir with another directory";

// What the player can do about a store that was refused; the file itself is never touched.
std::string WithAdvice(std::string error, SqliteStore::Refusal refusal) {
    switch (refusal) {
        case SqliteStore::Refusal::NotAStore:
            return error + "; it is left as it is: move it aside to start afresh, or " + ANOTHER_DIRECTORY;
        case SqliteStore::Refusal::NotWritable:
            return error + "; make it and its directory writable, or " + ANOTHER_DIRECTORY;
        // Nothing was refused, so the error passes through without advice.
        case SqliteStore::Refusal::None: break;
    }
    return error;
}

}  // namespace

DataDirectorySources DataDirectorySources::FromEnvironment(std::optional<std::filesystem::path> dataDirArgument) {
    return {std::move(dataDirArgument), FromVariable("XDG_DATA_HOME"), FromVariable("HOME")};
}

DataDirectory ResolveDataDirectory(const DataDirectorySources& sources) {
    // An argument that is present always decides: an empty one is an error and does not fall back
    // to the environment. Unlike the two variables, it may be relative.
    if (sources.dataDirArgument) {
        if (sources.dataDirArgument->empty()) return {{}, "--data-dir needs a directory"};
        return {*sources.dataDirArgument, {}};
    }
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const std::filesystem::path xdg = sources.xdgDataHome; xdg.is_absolute())
        return {xdg / DATA_DIRECTORY_NAME, {}};
    if (const std::filesystem::path home = sources.home; home.is_absolute())
        return {home / ".local" / "share" / DATA_DIRECTORY_NAME, {}};
    return {{},
            "cannot find a data directory: neither XDG_DATA_HOME nor HOME is an absolute path; "
            "pass --data-dir DIR"};
}

std::string CreateDataDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    // False without an error when the directory already existed; its permissions are then left as
    // the user set them.
    const bool created = std::filesystem::create_directories(directory, error);
    if (error) return "cannot create the data directory " + QuotedPath(directory) + ": " + error.message();
    if (!std::filesystem::is_directory(directory, error))
        return "the data directory " + QuotedPath(directory) + " is not a directory";
    // The store holds unsent error reports and the player's name: a directory we make is the user's alone.
    if (created) {
        // Replaces the permissions, leaving read, write and search to the owner and nothing to
        // group or others.
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all, error);
        if (error) return "cannot restrict the data directory " + QuotedPath(directory) + ": " + error.message();
    }
    return {};
}

SqliteStore::Opening OpenPreferenceStore(const DataDirectorySources& sources) {
    const DataDirectory directory = ResolveDataDirectory(sources);
    // No advice is added here, because these messages already name --data-dir.
    if (!directory.error.empty()) return {nullptr, directory.error, SqliteStore::Refusal::NotWritable};
    if (std::string error = CreateDataDirectory(directory.path); !error.empty())
        return {nullptr, std::move(error) + "; " + ANOTHER_DIRECTORY, SqliteStore::Refusal::NotWritable};
    SqliteStore::Opening opening = SqliteStore::Open(directory.path / PREFERENCE_FILE_NAME);
    opening.error = WithAdvice(std::move(opening.error), opening.refusal);
    return opening;
}

}  // namespace gsd
