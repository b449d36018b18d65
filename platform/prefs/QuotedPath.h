#pragma once

#include <filesystem>
#include <string>

namespace gsd {

// A path as error messages show it: in double quotes, so that spaces and an empty path stay visible.
inline std::string QuotedPath(const std::filesystem::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

}  // namespace gsd
