#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/MultiplayerSoak.h"

namespace gsd {
namespace {

void ExpectAllClean(const MultiplayerSoakResult& result, int sessions) {
    EXPECT_EQ(result.matches, sessions);
    EXPECT_EQ(result.completed, sessions);
    EXPECT_EQ(result.consistent, sessions);
    EXPECT_EQ(result.cut, 0);
    EXPECT_EQ(result.chatDeliveredOk, result.chatSent);
}

// The scenes and the network share one stepped clock, so the figures follow from the options alone,
// whatever the threads do.
TEST(MultiplayerSoakTest, TheSameOptionsGiveTheSameFigures) {
    const MultiplayerSoakOptions options{.sessions = 1, .clients = 1, .loss = 0.25, .delayMs = 200, .seed = 9};
    const MultiplayerSoakResult a = RunMultiplayerSoak(options);
    const MultiplayerSoakResult b = RunMultiplayerSoak(options);
    ExpectAllClean(a, 1);
    EXPECT_EQ(FormatMultiplayerSoakLine(options, a), FormatMultiplayerSoakLine(options, b));

    MultiplayerSoakOptions other = options;
    other.seed = 10;
    EXPECT_NE(RunMultiplayerSoak(other).maxFrames, a.maxFrames) << "another seed, another match";
}

// A text and its confirmation take longer than the time-out, while the devices keep stepping: every
// text is sent again, and the repeats must be recognised.
TEST(MultiplayerSoakTest, DelaysLongerThanTheTimeOutMeetItWhileTheDevicesPlayOn) {
    const MultiplayerSoakResult result =
        RunMultiplayerSoak({.sessions = 1, .clients = 1, .loss = 0.0, .delayMs = 3000, .seed = 4});
    ExpectAllClean(result, 1);
    EXPECT_GT(result.repeats, 100) << "nothing is lost, but nearly every text outlasts its time-out";
}

// With a second client, the host relays every text of one client to the other; duplicates on
// every hop must neither fire a shot twice nor show a line twice.
TEST(MultiplayerSoakTest, AWatchedMatchWithDuplicatedTextsEndsAlikeEverywhere) {
    const MultiplayerSoakResult result =
        RunMultiplayerSoak({.sessions = 1, .clients = 2, .loss = 0.0, .delayMs = 50, .duplicate = 0.5, .seed = 2});
    ExpectAllClean(result, 1);
    EXPECT_EQ(result.chatSent, 3 * 4);
}

// Over the simulated Bluetooth network: the host becomes visible, the clients find it and connect,
// and with texts lost and late the match still ends alike, the watcher seeing every shot and line.
TEST(MultiplayerSoakTest, BluetoothMatchesWithLostAndLateTextsEndAlikeEverywhere) {
    for (const int clients : {1, 2}) {
        const MultiplayerSoakResult result =
            RunMultiplayerSoak({.sessions = 2, .clients = clients, .loss = 0.3, .delayMs = 300, .seed = 5,
                                .transport = MultiplayerSoakTransport::Bluetooth});
        ExpectAllClean(result, 2);
        EXPECT_GT(result.repeats, 0) << clients << " clients: lost texts are sent again";
    }
}

// A session that cannot move on is given up after the stall limit and counts as failed; the limit
// grows with the faults asked for, so that a session that still moves on is not cut.
TEST(MultiplayerSoakTest, ASessionThatCannotMoveOnIsCutAndCountsAsFailed) {
    const MultiplayerSoakResult lost = RunMultiplayerSoak({.sessions = 1, .clients = 1, .loss = 1.0, .seed = 3});
    EXPECT_EQ(lost.matches, 1);
    EXPECT_EQ(lost.completed, 0);
    EXPECT_EQ(lost.cut, 1);

    const double plain = MultiplayerSoakStallLimit({.clients = 1});
    EXPECT_GT(plain, 0.0);
    EXPECT_GT(MultiplayerSoakStallLimit({.clients = 1, .loss = 0.3}), plain);
    EXPECT_GT(MultiplayerSoakStallLimit({.clients = 1, .delayMs = 1000}), plain);
    EXPECT_GT(MultiplayerSoakStallLimit({.clients = 2, .loss = 0.5}),
              MultiplayerSoakStallLimit({.clients = 1, .loss = 0.5}));
}

TEST(MultiplayerSoakTest, PrintsTwoLinesOfFigures) {
    MultiplayerSoakResult result;
    result.matches = 3;
    result.completed = 3;
    result.consistent = 2;
    result.cut = 1;
    result.repeats = 17;
    result.maxFrames = 4321;
    result.longestStallSeconds = 12.34;
    result.chatSent = 12;
    result.chatDeliveredOk = 11;
    const MultiplayerSoakOptions options{.clients = 1};
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.1f", MultiplayerSoakStallLimit(options));
    EXPECT_EQ(FormatMultiplayerSoakLine(options, result),
              "mp: matches=3 completed=3 consistent=2 cut=1 repeats=17 max_frames=4321 longest_stall_s=12.3 "
              "stall_limit_s=" + std::string(limit) + "\nchat: sent=12 delivered_ok=11");
}

TEST(MultiplayerSoakTest, RefusesOptionsOutsideTheirRange) {
    const MultiplayerSoakOptions bad[] = {{.sessions = -1},
                                          {.sessions = 1, .clients = 3},
                                          {.sessions = 1, .loss = 1.5},
                                          {.sessions = 1, .delayMs = -1},
                                          {.sessions = 1, .duplicate = -0.5},
                                          {.sessions = 1, .clients = 2, .transport = MultiplayerSoakTransport::Online},
                                          {.sessions = 1, .loss = 0.1, .transport = MultiplayerSoakTransport::Online},
                                          {.sessions = 1,
                                           .duplicate = 0.1,
                                           .transport = MultiplayerSoakTransport::Online}};
    for (const MultiplayerSoakOptions& options : bad) EXPECT_THROW(RunMultiplayerSoak(options), std::invalid_argument);
    EXPECT_EQ(RunMultiplayerSoak({.sessions = 0}).matches, 0);
}

}  // namespace
}  // namespace gsd
