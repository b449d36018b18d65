#include <gtest/gtest.h>

#include "app/MultiplayerSoak.h"

namespace gsd {
namespace {

// Whole sessions between devices that meet through the Wi-Fi Direct bridge over the simulated
// network, losing texts on the way: the delivery layer must make up for every loss.
TEST(WifiMatchTest, MatchesOverALossyNetworkEndAlikeOnBothDevices) {
    const MultiplayerSoakResult result = RunMultiplayerSoak({.sessions = 3, .clients = 1, .loss = 0.3, .delayMs = 0, .seed = 5});
    EXPECT_EQ(result.matches, 3);
    EXPECT_EQ(result.completed, 3);
    EXPECT_EQ(result.consistent, 3);
    EXPECT_GT(result.repeats, 0) << "with a third of the texts lost, some must have been sent again";
}

TEST(WifiMatchTest, ThreeDevicesGetEveryChatLineOnceAndInOrder) {
    const MultiplayerSoakResult result = RunMultiplayerSoak({.sessions = 2, .clients = 2, .loss = 0.3, .delayMs = 0, .seed = 5});
    EXPECT_EQ(result.chatSent, 2 * 3 * 4);
    EXPECT_EQ(result.chatDeliveredOk, result.chatSent);
    EXPECT_EQ(result.consistent, 2) << "the watched matches end alike on the players, and the watcher saw every shot";
}

}  // namespace
}  // namespace gsd
