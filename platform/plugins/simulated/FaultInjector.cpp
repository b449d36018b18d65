/*
 * Plans when the copies of each text arrive, from a seeded generator and the latest arrival
 * planned so far.
 */
#include "platform/plugins/simulated/FaultInjector.h"

#include <algorithm>

namespace gsd {

FaultInjector::FaultInjector(const LinkFaults& config, std::uint64_t streamSeed)
    : mLossProbability(config.lossProbability),
      mDuplicateProbability(config.duplicateProbability),
      mMeanDelayMs(config.meanDelayMs),
      mJitterMs(config.jitterMs),
      mKeepOrder(config.keepOrder),
      mRandom(streamSeed) {}

FaultInjector::Clock::duration FaultInjector::DrawDelay() {
    // With a mean of 10 and a jitter of 20 the sum runs from -10 to 30; negative sums become 0, so
    // nothing arrives before it was sent.
    const int delayMs = std::max(0, mMeanDelayMs + mRandom.Range(-mJitterMs, mJitterMs + 1));
    return std::chrono::milliseconds(delayMs);
}

std::vector<FaultInjector::Clock::time_point> FaultInjector::PlanArrivals(Clock::time_point sentAt) {
    const bool lost = static_cast<double>(mRandom.Value()) < mLossProbability;
    const bool duplicated = static_cast<double>(mRandom.Value()) < mDuplicateProbability;
    const Clock::duration delays[] = {DrawDelay(), DrawDelay()};

    std::vector<Clock::time_point> arrivals;
    if (lost) return arrivals;
    const int copies = duplicated ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        Clock::time_point arrival = sentAt + delays[copy];
        // If the latest arrival is at 50 ms, a copy drawn for 30 ms moves to 50. The two may then
        // share a time, so whoever schedules them must keep ties in order.
        if (mKeepOrder) arrival = std::max(arrival, mLastArrival);
        mLastArrival = std::max(mLastArrival, arrival);
        arrivals.push_back(arrival);
    }
    return arrivals;
}

}  // namespace gsd
