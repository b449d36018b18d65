/*
 * Checks the fault plan for simulated Wi-Fi without sending anything or waiting. Texts are planned
 * on an artificial clock that starts at zero, one per millisecond, and each plan lists when the
 * copies of a text arrive. The cases judge these lists by size for loss and duplication, by seed
 * for repeatability, and by time for jitter and order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/plugins/simulated/FaultInjector.h"
#include "platform/plugins/wifip2p/SimulatedWifiConfig.h"

namespace gsd {
namespace {

using Clock = FaultInjector::Clock;
using std::chrono::milliseconds;

// For each of `count` texts sent 1 ms apart: the arrival times of its copies.
std::vector<std::vector<Clock::time_point>> Plan(const SimulatedWifiConfig& config, int count,
                                                 std::uint64_t seed = 99) {
    // Each call builds a new injector, so its random sequence starts from the seed again. Without
    // that, two plans with the same seed could not be compared.
    FaultInjector faults(config, seed);
    const Clock::time_point start{};
    std::vector<std::vector<Clock::time_point>> plans;
    for (int i = 0; i < count; ++i) plans.push_back(faults.PlanArrivals(start + milliseconds(i)));
    return plans;
}

std::vector<bool> LossPattern(const SimulatedWifiConfig& config, std::uint64_t seed) {
    std::vector<bool> lost;
    // A text without arrivals was lost; entry i stands for text i.
    for (const auto& copies : Plan(config, 200, seed)) lost.push_back(copies.empty());
    return lost;
}

TEST(FaultInjectorTest, ProbabilitiesZeroAndOneAreExact) {
    struct Case {
        double loss;
        double duplicate;
        std::size_t copiesEach;
    };
    // The last case fixes the precedence: a text that is both lost and duplicated arrives zero
    // times.
    for (const Case& c : {Case{0.0, 0.0, 1}, Case{1.0, 0.0, 0}, Case{0.0, 1.0, 2}, Case{1.0, 1.0, 0}}) {
        SimulatedWifiConfig config;
        config.lossProbability = c.loss;
        config.duplicateProbability = c.duplicate;
        for (const auto& copies : Plan(config, 500))
            ASSERT_EQ(copies.size(), c.copiesEach) << "loss " << c.loss << " duplicate " << c.duplicate;
    }
}

TEST(FaultInjectorTest, AFixedSeedGivesTheSameLossPatternWhateverTheOtherFaults) {
    SimulatedWifiConfig lossy;
    lossy.lossProbability = 0.5;
    const std::vector<bool> pattern = LossPattern(lossy, 7);
    // The pattern must hold both outcomes, or the comparisons below would prove nothing.
    ASSERT_NE(std::count(pattern.begin(), pattern.end(), true), 0);
    ASSERT_NE(std::count(pattern.begin(), pattern.end(), false), 0);

    EXPECT_EQ(LossPattern(lossy, 7), pattern);
    EXPECT_NE(LossPattern(lossy, 8), pattern);

    // Duplication, delay and order now differ, yet the losses must not. Deciding them must
    // therefore not shift the random draws that loss depends on.
    SimulatedWifiConfig alsoDelayed = lossy;
    alsoDelayed.duplicateProbability = 0.3;
    alsoDelayed.meanDelayMs = 40;
    alsoDelayed.jitterMs = 30;
    alsoDelayed.keepOrder = false;
    EXPECT_EQ(LossPattern(alsoDelayed, 7), pattern);
}

TEST(FaultInjectorTest, DelaysStayWithinTheJitterAndKeepOrderWhenAsked) {
    SimulatedWifiConfig config;
    config.meanDelayMs = 50;
    config.jitterMs = 40;
    config.duplicateProbability = 0.2;

    config.keepOrder = false;
    bool reordered = false;
    Clock::time_point latest{};
    int sent = 0;
    for (const auto& copies : Plan(config, 300)) {
        // This repeats the sending times used by Plan. With a mean of 50 ms and a jitter of 40 ms,
        // text 3 must arrive between 13 and 93 ms.
        const Clock::time_point sentAt = Clock::time_point{} + milliseconds(sent++);
        for (Clock::time_point arrival : copies) {
            EXPECT_GE(arrival, sentAt + milliseconds(10));
            EXPECT_LE(arrival, sentAt + milliseconds(90));
            reordered = reordered || arrival < latest;
            latest = std::max(latest, arrival);
        }
    }
    EXPECT_TRUE(reordered) << "jitter of 40 ms over texts 1 ms apart must reorder some without keepOrder";

    config.keepOrder = true;
    latest = {};
    for (const auto& copies : Plan(config, 300)) {
        for (Clock::time_point arrival : copies) {
            // Equal times are allowed; only an arrival before its predecessor breaks the order.
            EXPECT_GE(arrival, latest);
            latest = arrival;
        }
    }
}

}  // namespace
}  // namespace gsd
