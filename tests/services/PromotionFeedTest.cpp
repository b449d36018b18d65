/*
 * Checks the parser of the promotion feed on XML built in memory, without network or scene. The
 * helpers put values into the XML as they stand, without escaping, so a case can pass in any
 * address it likes. One test runs a table of accepted and refused feeds, the other checks that an
 * accepted item keeps its fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/ads/PromotionFeed.h"

namespace gsd {
namespace {

std::string Item(const std::string& kind, const std::string& image, const std::string& page) {
    return "<promotion kind=\"" + kind + "\" id=\"gsd\" title=\"Grid Strike Duels\" image=\"" + image +
           "\" page=\"" + page + "\"/>";
}

std::string Feed(const std::string& items) { return "<promotions>" + items + "</promotions>"; }

TEST(PromotionFeedTest, AcceptsWellFormedFeedsAndRefusesTheRestWithAReason) {
    const std::string good = Item("banner", "https://example.org/b.png", "https://example.org/gsd");
    std::string manyItems;
    // The <= makes one item more than the limit; each item is good by itself, so only their number
    // can get the feed refused.
    for (std::size_t i = 0; i <= PromotionFeed::MAX_ITEMS; ++i) manyItems += good;
    const struct {
        const char* name;
        std::string text;
        std::size_t items;  // when accepted
        const char* error;  // the start of the reason when refused, "" when accepted
    } cases[] = {
        {"banner and interstitial",
         Feed(good + Item("interstitial", "http://example.org/i.png", "http://example.org/gsd")), 2, ""},
        {"empty feed", Feed(""), 0, ""},
        {"not XML", "promotions: yes", 0, "feed-malformed"},
        {"unclosed", "<promotions><promotion", 0, "feed-malformed"},
        {"other root", "<ads/>", 0, "feed-malformed"},
        {"unknown kind", Feed(Item("video", "https://example.org/b.png", "https://example.org/gsd")), 0,
         "feed-malformed"},
        {"missing page", Feed("<promotion kind=\"banner\" id=\"a\" title=\"t\" image=\"https://e.org/a.png\"/>"), 0,
         "feed-bad-address"},
        {"file picture", Feed(Item("banner", "file:///etc/passwd", "https://example.org/gsd")), 0, "feed-bad-address"},
        {"script page", Feed(Item("banner", "https://example.org/b.png", "javascript:alert(1)")), 0,
         "feed-bad-address"},
        {"scheme without host", Feed(Item("banner", "https:///b.png", "https://example.org/gsd")), 0,
         "feed-bad-address"},
        {"too many items", Feed(manyItems), 0, "feed-too-many-items"},
        {"huge", Feed(std::string(PromotionFeed::MAX_BYTES, ' ') + good), 0, "feed-too-large"},
    };
    for (const auto& c : cases) {
        const PromotionFeed feed = PromotionFeed::Parse(c.text);
        // The error may go on after the reason, so only its start is compared. For an accepted
        // feed the expected start is empty and would match anything, which is why Accepted() is
        // checked as well.
        EXPECT_EQ(feed.error.substr(0, std::string(c.error).size()), c.error) << c.name << ": " << feed.error;
        EXPECT_EQ(feed.Accepted(), std::string(c.error).empty()) << c.name;
        // A refused feed must hand out no items at all, not even the good ones it contains, as in
        // the case with too many.
        EXPECT_EQ(feed.items.size(), c.items) << c.name;
    }
}

TEST(PromotionFeedTest, KeepsEveryFieldOfAnItem) {
    const PromotionFeed feed =
        PromotionFeed::Parse(Feed(Item("interstitial", "https://example.org/i.png", "https://example.org/p?a=1&amp;b=2")));
    ASSERT_TRUE(feed.Accepted()) << feed.error;
    ASSERT_EQ(feed.items.size(), 1u);
    EXPECT_EQ(feed.items[0].kind, Promotion::Kind::Interstitial);
    EXPECT_EQ(feed.items[0].id, "gsd");
    EXPECT_EQ(feed.items[0].title, "Grid Strike Duels");
    EXPECT_EQ(feed.items[0].imageUrl, "https://example.org/i.png");
    // The ampersand is written as an XML entity in the feed and must come back as a plain
    // character, or the page would get the wrong query.
    EXPECT_EQ(feed.items[0].pageUrl, "https://example.org/p?a=1&b=2");
}

}  // namespace
}  // namespace gsd
