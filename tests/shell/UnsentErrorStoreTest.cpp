/*
 * Fixes the text format in which unsent error reports are kept, and what comes back from it. The
 * whole store is one string, which Append takes and returns extended; Read then picks out the
 * records of one version.
 */
#include <gtest/gtest.h>

#include "shell/UnsentErrorStore.h"

namespace gsd {
namespace {

// Only the message varies between reports; the two nullopt fields exercise absent values.
ErrorReport Report(std::string message) {
    return {std::string("Bluetooth"), std::string("Initialize"), std::move(message), std::nullopt,
            std::string("gameType: Singleplayer\n"), std::nullopt};
}

TEST(UnsentErrorStoreTest, RecordsKeepTheirSeparatorsOutOfTheFields) {
    // A bar turns into "/" and the section sign, which separates records, into "$"; absent fields
    // stay empty between their bars. The literal is split because "c" would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(UnsentErrorStore::EncodeRecord("1.0", Report("a|b\xC2\xA7" "c")),
              "1.0|Bluetooth|Initialize|a/b$c||gameType: Singleplayer\n|");
}

TEST(UnsentErrorStoreTest, StoredRecordsReadBackAndOtherVersionsAreDroppedSilently) {
    std::string stored;
    for (const char* message : {"one", "two", "three"}) stored = UnsentErrorStore::Append(stored, "1.1", Report(message));
    stored = UnsentErrorStore::Append(stored, "1.0", Report("old"));
    const auto contents = UnsentErrorStore::Read(stored, "1.1");
    ASSERT_EQ(contents.reports.size(), 3u);
    EXPECT_EQ(*contents.reports[2].message, "three");
    EXPECT_EQ(*contents.reports[0].script, "Bluetooth");
    EXPECT_EQ(*contents.reports[0].stackTrace, "");
    EXPECT_TRUE(contents.corrupt.empty());
}

// A record has seven fields, version included. The corrupt list holds the field counts found:
// "1.1|x" gives 2.
TEST(UnsentErrorStoreTest, RecordsOfThisVersionWithTheWrongFieldCountAreCorrupt) {
    const struct {
        const char* stored;
        std::size_t reports;
        std::vector<std::size_t> corrupt;
    } cases[] = {
        {"1.1|a|b|c|d|e", 0, {6}},
        {"no bars at all", 0, {}},
        {"1.1|a|b|c|d|e|f|g", 0, {8}},
        {"1.1|a|b|c|d|e|f\xC2\xA7" "1.1|x", 1, {2}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        const auto contents = UnsentErrorStore::Read(c.stored, "1.1");
        EXPECT_EQ(contents.reports.size(), c.reports) << c.stored;
        EXPECT_EQ(contents.corrupt, c.corrupt) << c.stored;
    }
}

TEST(UnsentErrorStoreTest, OnlyTheNewestRecordsAreKept) {
    std::string stored;
    for (std::size_t i = 0; i < UnsentErrorStore::kMaxRecords + 10; ++i)
        stored = UnsentErrorStore::Append(stored, "1.1", Report("report " + std::to_string(i)));
    const auto contents = UnsentErrorStore::Read(stored, "1.1");
    ASSERT_EQ(contents.reports.size(), UnsentErrorStore::kMaxRecords);
    // Ten records too many are appended, so numbers 0 to 9 drop out.
    EXPECT_EQ(*contents.reports.front().message, "report 10");
    EXPECT_EQ(*contents.reports.back().message, "report " + std::to_string(UnsentErrorStore::kMaxRecords + 9));
}

}  // namespace
}  // namespace gsd
