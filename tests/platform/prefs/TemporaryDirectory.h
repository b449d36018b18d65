#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace gsd::testing {

// A fresh directory under the system's temporary directory, removed with everything in it, even
// when a test has taken away its permissions.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gsd-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", pattern, {});
        mPath = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code error;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, error);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath, error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(mPath, error);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

}  // namespace gsd::testing
