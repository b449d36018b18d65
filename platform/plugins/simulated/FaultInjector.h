#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/plugins/simulated/LinkFaults.h"

namespace gsd {

// The fault decisions for the texts of one direction of one link: lost, duplicated, delayed.
// Every text draws the same number of values from the generator whatever happens to it, so the
// loss pattern of a seed does not depend on the other faults.
class FaultInjector {
public:
    using Clock = std::chrono::steady_clock;

    FaultInjector(const LinkFaults& config, std::uint64_t streamSeed);

    // When the copies of the next text sent at sentAt arrive: none when it is lost, two when it is
    // duplicated. With keepOrder no copy arrives before a copy of an earlier text.
    std::vector<Clock::time_point> PlanArrivals(Clock::time_point sentAt);

    // When the last copy planned so far arrives.
    Clock::time_point LastArrival() const { return mLastArrival; }

private:
    Clock::duration DrawDelay();

    double mLossProbability;
    double mDuplicateProbability;
    int mMeanDelayMs;
    int mJitterMs;
    bool mKeepOrder;
    Random mRandom;
    Clock::time_point mLastArrival{};
};

}  // namespace gsd
