#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/prefs/SqliteStore.h"

namespace gsd {

inline constexpr const char* DATA_DIRECTORY_NAME = "gridstrikeduels";
inline constexpr const char* PREFERENCE_FILE_NAME = "prefs.sqlite";

// What decides where the files of this installation live, first match wins: the caller's
// --data-dir, then $XDG_DATA_HOME/gridstrikeduels, then $HOME/.local/share/gridstrikeduels.
struct DataDirectorySources {
    std::optional<std::filesystem::path> dataDirArgument;
    std::string xdgDataHome;
    std::string home;

    static DataDirectorySources FromEnvironment(std::optional<std::filesystem::path> dataDirArgument);
};

struct DataDirectory {
    std::filesystem::path path;  // empty when none could be found
    std::string error;           // empty on success
};

// Chooses the directory; touches nothing on disk.
DataDirectory ResolveDataDirectory(const DataDirectorySources& sources);

// Creates the directory (and its parents) when missing; an empty result means it is there.
std::string CreateDataDirectory(const std::filesystem::path& directory);

// Resolves and creates the data directory and opens the preference store in it.
SqliteStore::Opening OpenPreferenceStore(const DataDirectorySources& sources);

}  // namespace gsd
