/*
 * Drives FloodLimiter's per-sender token buckets with hand-made time points, so no test sleeps or
 * reads the real clock. The first test follows one bucket as it empties and refills. The second
 * holds time still while new senders overflow the table, so a refusal there shows that a sender
 * still has its old, empty bucket.
 */
#include "gameservice/FloodLimiter.h"

#include <gtest/gtest.h>

#include <string>

namespace gsd::gameservice {
namespace {

using std::chrono::milliseconds;

TEST(FloodLimiterTest, AllowsABurstThenTheRate) {
    // Ten tokens a second with a burst of 3 gives one token per 100 ms. At 50 ms amy has half a
    // token and is refused, and that refusal must not cost her the half.
    FloodLimiter limiter({10.0, 3.0, 100});
    const auto start = FloodLimiter::Clock::time_point{};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("amy@d", start));
    EXPECT_FALSE(limiter.Allow("amy@d", start));
    EXPECT_TRUE(limiter.Allow("bob@d", start)) << "each sender has its own bucket";
    EXPECT_FALSE(limiter.Allow("amy@d", start + milliseconds(50)));
    EXPECT_TRUE(limiter.Allow("amy@d", start + milliseconds(100)));
    EXPECT_FALSE(limiter.Allow("amy@d", start + milliseconds(100)));
    // A long pause refills the bucket up to the burst, not beyond.
    const auto later = start + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("amy@d", later));
    EXPECT_FALSE(limiter.Allow("amy@d", later));
}

TEST(FloodLimiterTest, TheTableStaysBoundedAndEvictsTheSenderSeenLongestAgo) {
    FloodLimiter limiter({1.0, 1.0, 3});
    const auto now = FloodLimiter::Clock::time_point{};
    for (const char* sender : {"a@d", "b@d", "c@d"}) EXPECT_TRUE(limiter.Allow(sender, now));
    EXPECT_FALSE(limiter.Allow("a@d", now));  // a is now the most recently seen
    for (int i = 0; i < 1000; ++i) limiter.Allow("n" + std::to_string(i) + "@d", now);
    EXPECT_EQ(limiter.Tracked(), 3u);

    // With two slots, a's refused call still counts as being seen, which leaves b as the one to go
    // when c arrives.
    FloodLimiter small({1.0, 1.0, 2});
    small.Allow("a@d", now);
    small.Allow("b@d", now);
    EXPECT_FALSE(small.Allow("a@d", now));
    small.Allow("c@d", now);  // evicts b, not a
    EXPECT_FALSE(small.Allow("a@d", now)) << "a's empty bucket must survive";
}

}  // namespace
}  // namespace gsd::gameservice
