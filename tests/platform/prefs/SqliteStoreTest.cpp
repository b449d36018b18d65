/*
 * Tests a key-value store kept in an SQLite file, from plain values through batches to crashes,
 * locks and unusable files. The fixture opens stores in a temporary directory and gathers their
 * failure reports in one vector; most tests write, close or disturb the store, then reopen it to
 * see what the file holds. Writes return nothing, so errors are seen through the handler or by
 * reading the value back, whereas a failed opening gives a null store and a message. Small helpers
 * change the file from outside, by raw bytes or by SQL.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/prefs/QuotedPath.h"
#include "platform/prefs/SqliteStore.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

// Reads the raw file, so a test can tell whether a refused opening changed a single byte of it.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the existing bytes, so only the range starting at the
// offset is replaced. That mode fails on a missing file, and the second open then creates it.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(file, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
    // The message is fetched before the connection is closed, because it belongs to that
    // connection.
    EXPECT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(connection);
    sqlite3_close(connection);
}

class SqliteStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> OpenStore() { return OpenStore(File()); }
    // Records an opening error and returns null instead of stopping the test, since ASSERT needs a
    // void function. The handler refers to the fixture, which must outlive the store.
    std::unique_ptr<SqliteStore> OpenStore(const std::filesystem::path& file) {
        SqliteStore::Opening opening = SqliteStore::Open(file);
        EXPECT_EQ(opening.error, "");
        if (opening.store) opening.store->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        return std::move(opening.store);
    }
    std::filesystem::path File() const { return directory.Path() / "prefs.sqlite"; }

    testing::TemporaryDirectory directory;
    // Filled by every store opened through the fixture, including copies and stores in other
    // directories, so an empty vector speaks for them together.
    std::vector<std::string> failures;
};

TEST_F(SqliteStoreTest, ValuesOfEveryTypeSurviveClosingAndReopening) {
    const std::vector<std::pair<std::string, int>> ints = {{"zero", 0},
                                                           {"negative", -1},
                                                           {"min", std::numeric_limits<int>::min()},
                                                           {"max", std::numeric_limits<int>::max()}};
    // Chosen for values that rounding or a detour through short decimal text would change, such as
    // the smallest subnormal and one third.
    const std::vector<std::pair<std::string, float>> floats = {{"half", 0.5f},
                                                               {"negativeZero", -0.0f},
                                                               {"tiny", std::numeric_limits<float>::denorm_min()},
                                                               {"huge", std::numeric_limits<float>::max()},
                                                               {"infinite", -std::numeric_limits<float>::infinity()},
                                                               {"third", 1.0f / 3.0f}};
    // The long text has 200000 bytes, more than SQLite's largest page of 65536, so it has to be
    // spread over several pages.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""}, {"word", "player"}, {"lines", "a\r\nb\n"}, {"long", std::string(200000, 'z')}};
    {
        auto store = OpenStore();
        for (const auto& [key, value] : ints) store->SetInt(key, value);
        for (const auto& [key, value] : floats) store->SetFloat(key, value);
        for (const auto& [key, value] : strings) store->SetString(key, value);
        // Kept out of the list because NaN does not equal itself, so the comparison below would
        // fail. SQLite also turns a NaN bound as a double into NULL, which makes it a special case
        // for a store.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        // An empty view may have no data pointer at all.
        store->SetString("nullView", std::string_view{});
    }
    auto store = OpenStore();
    // The default of 42 is not among the stored values, so a lost key cannot pass by accident.
    for (const auto& [key, value] : ints) EXPECT_EQ(store->GetInt(key, 42), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(store->GetFloat(key, 42.0f), value) << key;
        // Negative zero equals positive zero, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(store->GetFloat(key, 42.0f)), std::signbit(value)) << key;
    }
    for (const auto& [key, value] : strings) EXPECT_EQ(store->GetString(key, "default"), value) << key;
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 0.0f)));
    EXPECT_EQ(store->GetString("nullView", "default"), "");
    EXPECT_TRUE(store->HasKey("nullView"));
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, AKeyHoldingAnotherTypeReadsAsTheDefault) {
    auto store = OpenStore();
    store->SetInt("int", 12);
    store->SetFloat("float", 2.0f);
    // These texts look like numbers, which an SQLite column read would convert to 12 and 2.5
    // without complaint.
    store->SetString("numeric", "12");
    store->SetString("decimal", "2.5");

    // SQLite would happily convert between these; the store must not.
    EXPECT_EQ(store->GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("int", "none"), "none");
    EXPECT_EQ(store->GetInt("float", -1), -1);
    EXPECT_EQ(store->GetString("float", "none"), "none");
    EXPECT_EQ(store->GetInt("numeric", -1), -1);
    EXPECT_EQ(store->GetFloat("decimal", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("missing", 7), 7);
    EXPECT_EQ(store->GetString("missing", "x"), "x");
    // The mismatched read before must not have disturbed the stored integer.
    EXPECT_EQ(store->GetInt("int", -1), 12);
}

TEST_F(SqliteStoreTest, OverwritingAKeyWithAnotherTypeReplacesTheOldValue) {
    {
        auto store = OpenStore();
        // One key goes from integer to text, another from text to float, and a third keeps its
        // type, so both kinds of overwriting are covered.
        store->SetInt("key", 1);
        store->SetString("key", "text");
        store->SetString("other", "text");
        store->SetFloat("other", 1.5f);
        store->SetInt("same", 1);
        store->SetInt("same", 2);
    }
    auto store = OpenStore();
    // The default comes back although 1 was once stored, so the integer does not linger beside the
    // text that replaced it.
    EXPECT_EQ(store->GetInt("key", -1), -1);
    EXPECT_EQ(store->GetString("key", ""), "text");
    EXPECT_EQ(store->GetString("other", "none"), "none");
    EXPECT_EQ(store->GetFloat("other", 0.0f), 1.5f);
    EXPECT_EQ(store->GetInt("same", 0), 2);
}

TEST_F(SqliteStoreTest, DeleteKeyRemovesEveryTraceOfTheKey) {
    {
        auto store = OpenStore();
        EXPECT_FALSE(store->HasKey("win"));
        store->SetInt("win", 3);
        store->SetInt("lose", 1);
        EXPECT_TRUE(store->HasKey("win"));
        store->DeleteKey("win");
        // Deleting a key that does not exist must count as success; the empty failure list at the
        // end confirms it.
        store->DeleteKey("never-written");
        EXPECT_FALSE(store->HasKey("win"));
        EXPECT_EQ(store->GetInt("win", 0), 0);
    }
    // Reopening shows that the deletion reached the file and took only the one key with it.
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("win"));
    EXPECT_TRUE(store->HasKey("lose"));
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, KeysAndValuesWithAwkwardTextRoundTripUnchanged) {
    // Holds quotes, SQL fragments, parameter marks, format codes, multi-byte characters and an
    // empty text. Pasting such a text into a statement could break it or change its meaning.
    const std::vector<std::string> texts = {
        "it's",
        "\"double\" and 'single' quotes",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "?1 :name @p $v %s %d \\ ;",
        "ünïcödé ✓ 日本語 🚢",
        "SELECT value FROM prefs WHERE name = 'win'",
        "",
    };
    {
        auto store = OpenStore();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Each text serves as key and as value. The last one is empty, so the empty key must
            // work too.
            store->SetString(texts[i], texts[i]);
            store->SetInt("count " + texts[i], static_cast<int>(i));
        }
    }
    auto store = OpenStore();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(store->GetString(texts[i], "missing"), texts[i]);
        EXPECT_EQ(store->GetInt("count " + texts[i], -1), static_cast<int>(i)) << texts[i];
    }
    // Keys are compared byte for byte.
    EXPECT_FALSE(store->HasKey("IT'S"));
    // "x" is how one stored key begins, before its first quote, so this would catch a key that was
    // cut off or matched by prefix.
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// The child writes until it is killed; every value it reported written must be on disk.
TEST_F(SqliteStoreTest, AKilledWriterLosesNothingItHadWritten) {
    int acknowledgements[2];
    ASSERT_EQ(pipe(acknowledgements), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this branch: it loops until killed or ends through _exit, so it does
    // not run the rest of the test or gtest's shutdown.
    if (child == 0) {
        close(acknowledgements[0]);
        // The child opens its own connection, since one made before the fork must not be used on
        // both sides.
        SqliteStore::Opening opening = SqliteStore::Open(File());
        if (!opening.store) _exit(2);
        opening.store->SetFailureHandler([](const std::string&) { _exit(3); });
        for (int i = 0;; ++i) {
            opening.store->SetInt("count " + std::to_string(i), i);
            // Lengths run from 0 to 299 and start over, so round 300 stores an empty text again
            // and round 301 a single letter.
            opening.store->SetString("text " + std::to_string(i), std::string(static_cast<std::size_t>(i % 300), 't'));
            // Sent after both writes of the round, so a number the parent receives vouches for the
            // pair.
            if (write(acknowledgements[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
    }
    // Needed for read to see end of file if the child exits early; an open write end in the parent
    // would keep it waiting.
    close(acknowledgements[1]);
    // Enough writes that the child has checkpointed on its own at least once.
    int written = -1;
    // Ends once number 3000 has arrived, which is 3001 rounds of two writes, or earlier if the
    // child stops.
    while (written < 3000) {
        int next = 0;
        if (read(acknowledgements[0], &next, sizeof next) != static_cast<ssize_t>(sizeof next)) break;
        written = next;
    }
    // SIGKILL cannot be caught, so the child gets no chance to close the store or tidy its
    // journal.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(acknowledgements[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(written, 3000);

    auto store = OpenStore();
    int lost = 0;
    for (int i = 0; i <= written; ++i) {
        // Each failed comparison adds 1, so widespread loss gives one count instead of thousands
        // of messages. The expected text is rebuilt from the same formula the child used.
        lost += store->GetInt("count " + std::to_string(i), -1) != i;
        lost += store->GetString("text " + std::to_string(i), "lost") !=
                std::string(static_cast<std::size_t>(i % 300), 't');
    }
    EXPECT_EQ(lost, 0) << "of " << written + 1 << " writes";
}

// One match's counters, with enough bulk between them that the open transaction spills pages into
// the journal before it ends.
void WriteMatch(KeyValueStore& store, int value) {
    // The two counters stand at opposite ends of the batch, so one that was stored in part would
    // leave them with different values.
    store.SetInt("win", value);
    // 3000 texts of 1000 bytes make about 3 MB, more than the roughly 2 MB that SQLite caches by
    // default.
    for (int i = 0; i < 3000; ++i) store.SetString("bulk " + std::to_string(i), std::string(1000, 'b'));
    store.DeleteKey("old");
    store.SetInt("shot_hit_count", value);
}

TEST_F(SqliteStoreTest, ABatchIsStoredWholeOrNotAtAll) {
    // The four ways a batch can end; only Commit may leave its changes behind.
    enum class End { Commit, Rollback, StoreClosed, ProcessKilled };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"committed", End::Commit},
                 {"rolled back", End::Rollback},
                 {"store closed before the commit", End::StoreClosed},
                 {"process killed before the commit", End::ProcessKilled}};
    for (const auto& c : cases) {
        // Every case gets its own directory, so the outcome of one cannot colour the next.
        testing::TemporaryDirectory place;
        const std::filesystem::path file = place.Path() / "prefs.sqlite";
        {
            // Sets the state to fall back to: both counters at 1 and "old" present. The block
            // closes this store before the batch starts on a new connection.
            auto store = OpenStore(file);
            store->SetInt("win", 1);
            store->SetInt("shot_hit_count", 1);
            store->SetString("old", "kept");
        }
        // Being killed needs a process of its own; the other three endings can be played out in
        // the test itself.
        if (c.end == End::ProcessKilled) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SqliteStore::Opening opening = SqliteStore::Open(file);
                if (!opening.store) _exit(2);
                opening.store->BeginBatch();
                WriteMatch(*opening.store, 2);
                const char written = 'w';
                // Sent when the last write of the batch is done, so the kill falls between that
                // write and a commit.
                if (write(ready[1], &written, 1) != 1) _exit(3);
                // Holds the transaction open until the signal comes. The loop is there because
                // pause returns after any signal that has a handler.
                for (;;) pause();
            }
            close(ready[1]);
            char written = 0;
            // Waits for the child's byte. If the child exits early the result is 0, because the
            // parent has closed its own write end.
            EXPECT_EQ(read(ready[0], &written, 1), 1) << c.name;
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            close(ready[0]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        } else {
            // For the store-closed case neither call below is made, so the end of this block
            // destroys the store with its batch still open.
            auto store = OpenStore(file);
            store->BeginBatch();
            WriteMatch(*store, 2);
            EXPECT_EQ(store->GetInt("win", 0), 2) << c.name << ": reads inside the batch see its writes";
            EXPECT_FALSE(store->HasKey("old")) << c.name;
            if (c.end == End::Commit) store->CommitBatch();
            if (c.end == End::Rollback) store->RollbackBatch();
        }

        const bool kept = c.end == End::Commit;
        // A new connection sees only what the file and its journal yield. After the kill, it is
        // also the first to meet what the dead process left behind.
        auto store = OpenStore(file);
        EXPECT_EQ(store->GetInt("win", 0), kept ? 2 : 1) << c.name;
        EXPECT_EQ(store->GetInt("shot_hit_count", 0), kept ? 2 : 1) << c.name;
        // The last bulk key stands for the pages that were spilled early; without a commit they
        // must not count.
        EXPECT_EQ(store->HasKey("bulk 2999"), kept) << c.name;
        EXPECT_EQ(store->GetString("old", "gone"), kept ? "gone" : "kept") << c.name;
    }
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, ABatchThatCannotStartIsReportedAndStoresNothing) {
    auto store = OpenStore();
    store->SetInt("win", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // Holds the write lock from a second connection, so the batch cannot get it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Returns nothing even when it fails, so the caller goes on as if a batch were open. The
    // writes that follow must then be discarded rather than stored one by one.
    store->BeginBatch();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The lock is free again, yet these belong to a batch that is already lost.
    store->SetInt("win", 2);
    store->SetInt("shot_hit_count", 2);
    // Ends the lost batch. Writes are expected to be stored again only after this call.
    store->CommitBatch();

    // The failed start is reported once; the two discarded writes and the commit add no messages
    // of their own.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("batch"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("locked"), std::string::npos) << failures[0];
    EXPECT_EQ(store->GetInt("win", 0), 1);
    EXPECT_FALSE(store->HasKey("shot_hit_count"));
    store->SetInt("win", 3);
    // Read through a second store, so the value must have reached the file and not just the first
    // connection.
    EXPECT_EQ(OpenStore()->GetInt("win", 0), 3) << "writes after the lost batch are stored again";
}

TEST_F(SqliteStoreTest, FlushLeavesEveryValueInTheDatabaseFileItself) {
    auto store = OpenStore();
    for (int i = 0; i < 100; ++i) store->SetInt("key " + std::to_string(i), i);
    store->Flush();
    // The write-ahead log must still exist but be cut to zero length, since file_size throws for a
    // missing file.
    EXPECT_EQ(std::filesystem::file_size(File().string() + "-wal"), 0u);

    // Only the database file, without its journal, while the store is still open.
    testing::TemporaryDirectory copy;
    // Values still waiting in the log would be missing from this copy, which makes the copy a test
    // of the flush itself.
    std::filesystem::copy_file(File(), copy.Path() / "prefs.sqlite");
    auto copied = OpenStore(copy.Path() / "prefs.sqlite");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(copied->GetInt("key " + std::to_string(i), -1), i);
    EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, AWriteThatCannotCommitIsReportedAndKeepsTheOldValue) {
    auto store = OpenStore();
    store->SetInt("win", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // The lock is taken without writing anything, so the store's own write fails while its earlier
    // value stays readable.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("win", 2);
    EXPECT_EQ(store->GetInt("win", 0), 1);  // reads go on while another writer holds the lock
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // One failed write gives one report, and the read made during the lock adds none. The report
    // must name the file, the key in quotes and the cause.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(File().string()), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"win\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("locked"), std::string::npos) << failures[0];
    // A failed write must not leave the store stuck: once the lock is gone, the next one succeeds.
    store->SetInt("win", 3);
    EXPECT_EQ(store->GetInt("win", 0), 3);
}

TEST_F(SqliteStoreTest, AFileThatIsNoUsableStoreIsRefusedNamedAndLeftAlone) {
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& file);
    } cases[] = {
        {"text", [](const std::filesystem::path& file) { WriteBytes(file, "these are my preferences\n"); }},
        {"damaged header",
         [](const std::filesystem::path& file) {
             // Starts from a real database, because the next step is meant to spoil nothing but
             // its signature.
             RunSql(file, "CREATE TABLE t (x)");
             // These 15 bytes differ from a valid SQLite signature only in the last digit, 9
             // instead of 3.
             WriteBytes(file, "SQLite format 9", 0);
         }},
        {"damaged page",
         [](const std::filesystem::path& file) {
             // 2000 rows of 100 digits are about 200 KB, so the table fills many pages of 4096
             // bytes and the third one is certainly in use.
             RunSql(file,
                    "PRAGMA page_size = 4096; CREATE TABLE t (x); "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO t SELECT printf('%0100d', i) FROM n;");
             // Offset 4096 * 2 + 8 = 8200 lies 8 bytes into the third page. The header and schema
             // on the first page stay intact, so the damage shows only when the later page is
             // examined.
             WriteBytes(file, std::string(64, '\x7f'), 4096 * 2 + 8);
         }},
        {"other program's table", [](const std::filesystem::path& file) { RunSql(file, "CREATE TABLE prefs (k, v)"); }},
        {"directory", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        testing::TemporaryDirectory place;
        const std::filesystem::path file = place.Path() / "prefs.sqlite";
        c.prepare(file);
        // Taken after the preparation and before the opening. It stays empty for the directory,
        // which has no bytes to compare.
        const std::string before = std::filesystem::is_regular_file(file) ? ReadBytes(file) : "";

        const SqliteStore::Opening opening = SqliteStore::Open(file);
        EXPECT_EQ(opening.store, nullptr) << c.name;
        EXPECT_NE(opening.error.find(QuotedPath(file)), std::string::npos) << c.name << ": " << opening.error;
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(file), before) << c.name;
        }
    }
}

TEST_F(SqliteStoreTest, AnUnwritablePlaceIsRefusedAndNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes regardless of permissions";
    const struct {
        const char* name;
        // When false, no file is made and fileMode goes unused, hence its 0 in that case.
        bool storeExists;
        mode_t fileMode;
        mode_t directoryMode;
    } cases[] = {
        {"new file in a read-only directory", false, 0, 0500},
        {"read-only file", true, 0400, 0700},
        {"store in a read-only directory (no room for its journal)", true, 0600, 0500},
    };
    for (const auto& c : cases) {
        testing::TemporaryDirectory place;
        const std::filesystem::path file = place.Path() / "prefs.sqlite";
        if (c.storeExists) {
            // The store is made while the directory is still writable, and the temporary closes it
            // at the end of the statement.
            OpenStore(file)->SetInt("win", 4);
            ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        }
        // Comes after the store was made, because a directory without write permission would not
        // have let it be created.
        ASSERT_EQ(chmod(place.Path().c_str(), c.directoryMode), 0);

        const SqliteStore::Opening opening = SqliteStore::Open(file);
        EXPECT_EQ(opening.store, nullptr) << c.name;
        EXPECT_NE(opening.error.find(QuotedPath(file)), std::string::npos) << c.name << ": " << opening.error;
        chmod(place.Path().c_str(), 0700);
        // The result is not checked, since the first case has no file to change. Access is
        // restored here so the existing stores can be opened again.
        chmod(file.c_str(), 0600);
        if (c.storeExists) {
            // The value from before shows that the refused opening left the store usable.
            EXPECT_EQ(OpenStore(file)->GetInt("win", 0), 4) << c.name;
        }
    }
}

}  // namespace
}  // namespace gsd
