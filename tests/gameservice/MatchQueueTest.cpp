/*
 * Exercises MatchQueue's pairing of waiting players. Each test enqueues entries and checks the
 * outcome, the order inside a pairing and how many entries stay behind. Entries carry both a full
 * address, which identifies one device in the queue, and a bare one, which identifies the account,
 * and several tests depend on that difference.
 */
#include "gameservice/MatchQueue.h"

#include <gtest/gtest.h>

namespace gsd::gameservice {
namespace {

// The bare address is what stands before the slash, so "amy@d/desk" gives "amy@d". Without a slash
// the whole string is taken.
MatchQueue::Entry Player(const std::string& full, unsigned variant = 0) {
    return {full, full.substr(0, full.find('/')), variant};
}

TEST(MatchQueueTest, PairsTwoAccountsOfOneVariantInAddressOrder) {
    MatchQueue queue(10);
    EXPECT_EQ(queue.Enqueue(Player("zed@d/phone")).outcome, MatchQueue::Outcome::Waiting);
    const auto result = queue.Enqueue(Player("amy@d/desk"));
    ASSERT_EQ(result.outcome, MatchQueue::Outcome::Paired);
    // Zed queued first, yet amy comes first in the pairing: address order decides, not arrival.
    EXPECT_EQ(result.pairing->first.fullJid, "amy@d/desk");
    EXPECT_EQ(result.pairing->second.fullJid, "zed@d/phone");
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MatchQueueTest, NeverPairsAnAccountWithItselfOrAcrossVariants) {
    MatchQueue queue(10);
    EXPECT_EQ(queue.Enqueue(Player("amy@d/desk", 0)).outcome, MatchQueue::Outcome::Waiting);
    // A second device of the same account waits beside the first instead of being paired with it.
    EXPECT_EQ(queue.Enqueue(Player("amy@d/phone", 0)).outcome, MatchQueue::Outcome::Waiting);
    EXPECT_EQ(queue.Enqueue(Player("bob@d/desk", 1)).outcome, MatchQueue::Outcome::Waiting);
    EXPECT_EQ(queue.Size(), 3u);
    const auto result = queue.Enqueue(Player("cat@d/desk", 1));
    ASSERT_EQ(result.outcome, MatchQueue::Outcome::Paired);
    EXPECT_EQ(result.pairing->first.bareJid, "bob@d");
    EXPECT_EQ(result.pairing->first.variant, 1u);
    // The oldest waiting entry of another account is the partner.
    const auto next = queue.Enqueue(Player("dan@d/desk", 0));
    // Amy's desk entry is older than her phone entry, so dan gets the desk and the phone is the
    // one left waiting.
    ASSERT_EQ(next.outcome, MatchQueue::Outcome::Paired);
    EXPECT_EQ(next.pairing->first.fullJid, "amy@d/desk");
    EXPECT_EQ(queue.Size(), 1u);
}

TEST(MatchQueueTest, QueueingAgainReplacesTheEntryAndRemovalForgetsIt) {
    MatchQueue queue(10);
    queue.Enqueue(Player("amy@d/desk", 0));
    queue.Enqueue(Player("amy@d/desk", 1));
    EXPECT_EQ(queue.Size(), 1u);
    // Had amy's first entry with variant 0 survived, bob would be paired with it here.
    EXPECT_EQ(queue.Enqueue(Player("bob@d/desk", 0)).outcome, MatchQueue::Outcome::Waiting);
    EXPECT_TRUE(queue.Remove("bob@d/desk"));
    EXPECT_FALSE(queue.Remove("bob@d/desk"));
    EXPECT_EQ(queue.Enqueue(Player("cat@d/desk", 1)).outcome, MatchQueue::Outcome::Paired);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MatchQueueTest, AFullQueueRefusesNewcomersButStillPairs) {
    MatchQueue queue(2);
    queue.Enqueue(Player("amy@d/desk", 0));
    queue.Enqueue(Player("bob@d/desk", 1));
    // Both slots are taken and nobody waits with variant 2, so cat can neither pair nor wait.
    EXPECT_EQ(queue.Enqueue(Player("cat@d/desk", 2)).outcome, MatchQueue::Outcome::Full);
    EXPECT_EQ(queue.Size(), 2u);
    // A waiting player may change its variant while the queue is full.
    EXPECT_EQ(queue.Enqueue(Player("amy@d/desk", 3)).outcome, MatchQueue::Outcome::Waiting);
    // Pairing with bob needs no free slot, because it takes an entry out. Amy stays, now with
    // variant 3.
    EXPECT_EQ(queue.Enqueue(Player("cat@d/desk", 1)).outcome, MatchQueue::Outcome::Paired);
    EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace gsd::gameservice
