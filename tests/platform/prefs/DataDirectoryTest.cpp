/*
 * Checks how a data directory is chosen from an argument, XDG_DATA_HOME and HOME, and how a
 * preference store is then opened or refused inside it. ResolveDataDirectory is tried alone on
 * plain values, while the other tests hand the same three sources to OpenPreferenceStore and work
 * on real temporary directories. The sources travel in a struct, so no test has to change the
 * process environment. A refusal must name the path that stands in the way, and some tests also
 * check the advice given and that the disk is unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/prefs/DataDirectory.h"
#include "platform/prefs/QuotedPath.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

TEST(DataDirectoryTest, TheArgumentThenXdgDataHomeThenHomeDecide) {
    const struct {
        const char* name;
        // In order: the optional argument, XDG_DATA_HOME and HOME. No argument (nullopt) differs
        // from an empty one: the empty argument ends the search with an error although the other
        // two are usable.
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
        // The argument is taken as it stands, even when relative. The two variables count only
        // when absolute and get a subdirectory appended: "/xdg" gives "/xdg/gridstrikeduels".
        EXPECT_EQ(directory.path, std::filesystem::path(c.path)) << c.name;
        // Exactly one of path and error is filled: a case that expects a path wants no message,
        // and a case without one wants a message.
        EXPECT_EQ(directory.error.empty(), *c.path != '\0') << c.name << ": " << directory.error;
    }
}

TEST(DataDirectoryTest, OpeningCreatesAPrivateDirectoryAndAStoreThatKeepsItsValues) {
    testing::TemporaryDirectory root;
    // Neither "new" nor "share" exists yet, so opening has to create the whole chain of
    // directories.
    const DataDirectorySources sources{std::nullopt, (root.Path() / "new" / "share").string(), "/nonexistent"};
    const std::filesystem::path directory = root.Path() / "new" / "share" / "gridstrikeduels";

    {
        const SqliteStore::Opening opening = OpenPreferenceStore(sources);
        ASSERT_NE(opening.store, nullptr) << opening.error;
        // The store closes with this block, so the value read at the end must come from the file.
        opening.store->SetInt("win", 5);
    }

    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "prefs.sqlite"));
    // Compared for equality with 0700, so a single permission bit for group or others fails the
    // test.
    EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all);
    const SqliteStore::Opening reopened = OpenPreferenceStore(sources);
    ASSERT_NE(reopened.store, nullptr) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("win", 0), 5);
}

TEST(DataDirectoryTest, ADataDirectoryThatIsAFileIsAClearError) {
    testing::TemporaryDirectory root;
    const std::filesystem::path file = root.Path() / "occupied";
    // The temporary stream is destroyed at the end of the statement, which writes the text out
    // before the store looks at the file.
    std::ofstream(file) << "not a directory";

    // The second path has a regular file as its parent, so it cannot be created. The message must
    // name the path that was asked for, not the parent that blocks it.
    for (const std::filesystem::path& asked : {file, file / "below"}) {
        const SqliteStore::Opening opening = OpenPreferenceStore({asked, "", ""});
        EXPECT_EQ(opening.store, nullptr);
        EXPECT_NE(opening.error.find(QuotedPath(asked)), std::string::npos) << opening.error;
    }
}

// Whatever stands in the way is named, left exactly as it was, and the message says what to do.
TEST(DataDirectoryTest, AnUnusableDataDirectoryOrStoreSaysWhatToDoAndIsLeftAlone) {
    const struct Case {
        const char* name;
        const char* dataDir;  // below the test's directory
        const char* prefsText;  // written to dataDir/prefs.sqlite when set
        // Puts a directory where the store's file belongs; the cases that set it leave prefsText
        // null.
        bool prefsIsDirectory;
        // Text the message must contain. A blocked store can be moved aside, while a blocked data
        // directory leaves only the choice of another one.
        const char* advice;
    } cases[] = {
        {"damaged store", "data", "these are my preferences\n", false,
         "it is left as it is: move it aside to start afresh, or pass --data-dir with another directory"},
        {"store that is a directory", "data", nullptr, true,
         "it is left as it is: move it aside to start afresh, or pass --data-dir with another directory"},
        {"data directory that is a file", "occupied", nullptr, false, "pass --data-dir with another directory"},
        {"data directory below a file", "occupied/below", nullptr, false, "pass --data-dir with another directory"},
    };
    for (const Case& c : cases) {
        // Adds the case name to each failure reported in this round, so the checks below need not
        // repeat it.
        SCOPED_TRACE(c.name);
        testing::TemporaryDirectory root;
        // Written in every case, also where the data directory is elsewhere, so that a
        // neighbouring file is there to be checked at the end.
        std::ofstream(root.Path() / "occupied") << "my notes\n";
        const std::filesystem::path dataDir = root.Path() / c.dataDir;
        const std::filesystem::path prefs = dataDir / "prefs.sqlite";
        // Skipped for the two "occupied" cases, where the file just written must stay in the way
        // of the directory.
        if (c.prefsText || c.prefsIsDirectory) std::filesystem::create_directories(dataDir);
        if (c.prefsText) std::ofstream(prefs) << c.prefsText;
        if (c.prefsIsDirectory) std::filesystem::create_directory(prefs);
        // Gives one text per entry below the root, with the size added for files, so the notes end
        // in "occupied=9". Sorting is needed because directory iteration has no fixed order.
        const auto listing = [&root] {
            std::vector<std::string> entries;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
                entries.push_back(entry.path().string() + (entry.is_regular_file()
                                                               ? "=" + std::to_string(entry.file_size())
                                                               : ""));
            std::sort(entries.begin(), entries.end());
            return entries;
        };
        const std::vector<std::string> before = listing();

        const SqliteStore::Opening opening = OpenPreferenceStore({dataDir, "", ""});
        EXPECT_EQ(opening.store, nullptr);
        // The message should name what is really in the way: the store's path when the case
        // prepared one, otherwise the data directory.
        const std::filesystem::path named = c.prefsText || c.prefsIsDirectory ? prefs : dataDir;
        EXPECT_NE(opening.error.find(QuotedPath(named)), std::string::npos) << opening.error;
        EXPECT_NE(opening.error.find(c.advice), std::string::npos) << opening.error;
        EXPECT_EQ(listing(), before) << "nothing is made, changed or removed";
        // The listing compares sizes only, so the text of the notes is checked separately.
        std::ifstream notes(root.Path() / "occupied");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my notes\n");
    }
}

TEST(DataDirectoryTest, AStoreThatCannotBeWrittenSaysWhatToDo) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes regardless of permissions";
    testing::TemporaryDirectory root;
    const std::filesystem::path prefs = root.Path() / "prefs.sqlite";
    // The temporary opening ends with this statement, so the store is closed before its
    // permissions change.
    OpenPreferenceStore({root.Path(), "", ""}).store->SetInt("win", 3);
    // The file stays readable, so the refusal has to come from the missing write permission, and
    // already on opening rather than at the first write.
    ASSERT_EQ(chmod(prefs.c_str(), 0400), 0);

    const SqliteStore::Opening opening = OpenPreferenceStore({root.Path(), "", ""});
    EXPECT_EQ(opening.store, nullptr);
    const std::string advice = "make it and its directory writable, or pass --data-dir with another directory";
    EXPECT_NE(opening.error.find(advice), std::string::npos) << opening.error;
    ASSERT_EQ(chmod(prefs.c_str(), 0600), 0);
    // Once the permissions are back, the old value shows that the refused opening did not harm the
    // store.
    EXPECT_EQ(OpenPreferenceStore({root.Path(), "", ""}).store->GetInt("win", 0), 3);
}

TEST(DataDirectoryTest, ADataDirectoryThatCannotBeCreatedIsAClearError) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes regardless of permissions";
    testing::TemporaryDirectory root;
    // Mode 0500 still allows entering and listing the directory but not creating anything in it.
    ASSERT_EQ(chmod(root.Path().c_str(), 0500), 0);

    const SqliteStore::Opening opening = OpenPreferenceStore({std::nullopt, root.Path().string(), ""});
    EXPECT_EQ(opening.store, nullptr);
    // Names the directory that was to be created, not the read-only parent.
    EXPECT_NE(opening.error.find(QuotedPath(root.Path() / "gridstrikeduels")), std::string::npos) << opening.error;
}

}  // namespace
}  // namespace gsd
