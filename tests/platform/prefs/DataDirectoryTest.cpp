#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/prefs/DataDirectory.h"
#include "platform/prefs/QuotedPath.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

TEST(DataDirectoryTest, TheArgumentThenXdgDataHomeThenHomeDecide) {
    const struct {
        const char* name;
        DataDirectorySources sources;
        const char* path;  // empty when no directory can be found
    } cases[] = {
        {"argument first", {"/games/data", "/xdg", "/home/ann"}, "/games/data"},
        {"relative argument as given", {"here", "/xdg", "/home/ann"}, "here"},
        {"empty argument", {"", "/xdg", "/home/ann"}, ""},
        {"XDG_DATA_HOME", {std::nullopt, "/xdg", "/home/ann"}, "/xdg/gridstrikeduels"},
        {"relative XDG_DATA_HOME is ignored",
         {std::nullopt, "xdg", "/home/ann"},
         "/home/ann/.local/share/gridstrikeduels"},
        {"HOME", {std::nullopt, "", "/home/ann"}, "/home/ann/.local/share/gridstrikeduels"},
        {"nothing usable", {std::nullopt, "", ""}, ""},
        {"relative HOME", {std::nullopt, "", "ann"}, ""},
    };
    for (const auto& c : cases) {
        const DataDirectory directory = ResolveDataDirectory(c.sources);
        EXPECT_EQ(directory.path, std::filesystem::path(c.path)) << c.name;
        EXPECT_EQ(directory.error.empty(), *c.path != '\0') << c.name << ": " << directory.error;
    }
}

TEST(DataDirectoryTest, OpeningCreatesAPrivateDirectoryAndAStoreThatKeepsItsValues) {
    testing::TemporaryDirectory root;
    const DataDirectorySources sources{std::nullopt, (root.Path() / "new" / "share").string(), "/nonexistent"};
    const std::filesystem::path directory = root.Path() / "new" / "share" / "gridstrikeduels";

    {
        const SqliteStore::Opening opening = OpenPreferenceStore(sources);
        ASSERT_NE(opening.store, nullptr) << opening.error;
        opening.store->SetInt("win", 5);
    }

    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "prefs.sqlite"));
    EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all);
    const SqliteStore::Opening reopened = OpenPreferenceStore(sources);
    ASSERT_NE(reopened.store, nullptr) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("win", 0), 5);
}

TEST(DataDirectoryTest, ADataDirectoryThatIsAFileIsAClearError) {
    testing::TemporaryDirectory root;
    const std::filesystem::path file = root.Path() / "occupied";
    std::ofstream(file) << "not a directory";

    for (const std::filesystem::path& asked : {file, file / "below"}) {
        const SqliteStore::Opening opening = OpenPreferenceStore({asked, "", ""});
        EXPECT_EQ(opening.store, nullptr);
        EXPECT_NE(opening.error.find(QuotedPath(asked)), std::string::npos) << opening.error;
    }
}

TEST(DataDirectoryTest, ADataDirectoryThatCannotBeCreatedIsAClearError) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes regardless of permissions";
    testing::TemporaryDirectory root;
    ASSERT_EQ(chmod(root.Path().c_str(), 0500), 0);

    const SqliteStore::Opening opening = OpenPreferenceStore({std::nullopt, root.Path().string(), ""});
    EXPECT_EQ(opening.store, nullptr);
    EXPECT_NE(opening.error.find(QuotedPath(root.Path() / "gridstrikeduels")), std::string::npos) << opening.error;
}

}  // namespace
}  // namespace gsd
