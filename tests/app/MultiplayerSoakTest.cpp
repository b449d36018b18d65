#include <gtest/gtest.h>

#include <stdexcept>

#include "app/MultiplayerSoak.h"

namespace gsd {
namespace {

// The devices step only once every text sent has arrived or been lost, so the figures follow from
// the seed alone, whatever the network's delays and the threads do.
TEST(MultiplayerSoakTest, TheSameSeedGivesTheSameFiguresWhateverTheDelay) {
    const MultiplayerSoakResult a = RunMultiplayerSoak({.sessions = 2, .clients = 1, .loss = 0.25, .delayMs = 0, .seed = 9});
    const MultiplayerSoakResult b = RunMultiplayerSoak({.sessions = 2, .clients = 1, .loss = 0.25, .delayMs = 20, .seed = 9});
    EXPECT_EQ(a.completed, 2);
    EXPECT_EQ(a.consistent, 2);
    EXPECT_EQ(a.repeats, b.repeats);
    EXPECT_EQ(a.maxFrames, b.maxFrames);
    const MultiplayerSoakOptions options{.sessions = 2, .clients = 1, .loss = 0.25, .delayMs = 0, .seed = 9};
    EXPECT_EQ(FormatMultiplayerSoakLine(options, a), FormatMultiplayerSoakLine(options, b));

    const MultiplayerSoakResult other = RunMultiplayerSoak({.sessions = 2, .clients = 1, .loss = 0.25, .delayMs = 0, .seed = 10});
    EXPECT_NE(other.maxFrames, a.maxFrames) << "another seed, another pair of matches";
}

TEST(MultiplayerSoakTest, PrintsTheLineOfItsKind) {
    MultiplayerSoakResult result;
    result.matches = 3;
    result.completed = 3;
    result.consistent = 2;
    result.repeats = 17;
    result.maxFrames = 4321;
    result.chatSent = 12;
    result.chatDeliveredOk = 11;
    EXPECT_EQ(FormatMultiplayerSoakLine({.clients = 1}, result),
              "mp: matches=3 completed=3 consistent=2 repeats=17 max_frames=4321");
    EXPECT_EQ(FormatMultiplayerSoakLine({.clients = 2}, result), "chat: sent=12 delivered_ok=11");
}

TEST(MultiplayerSoakTest, RefusesOptionsOutsideTheirRange) {
    const MultiplayerSoakOptions bad[] = {
        {.sessions = -1}, {.sessions = 1, .clients = 3}, {.sessions = 1, .loss = 1.5}, {.sessions = 1, .delayMs = -1}};
    for (const MultiplayerSoakOptions& options : bad) EXPECT_THROW(RunMultiplayerSoak(options), std::invalid_argument);
    EXPECT_EQ(RunMultiplayerSoak({.sessions = 0}).matches, 0);
}

}  // namespace
}  // namespace gsd
