/*
 * Passes time between two threads through mAdvancingTo: AdvanceLocked sets the target and waits,
 * and DueLocked clears it once no delivery is due by then.
 */
#include "platform/plugins/simulated/SteppedClock.h"

#include <algorithm>

namespace gsd {

bool SteppedClock::DueLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                             std::optional<Clock::time_point> first) {
    if (!mStepped) {
        if (!first) {
            wake.wait(lock);
            return false;
        }
        if (Clock::now() < *first) {
            wake.wait_until(lock, *first);
            return false;
        }
        return true;
    }
    if (!mAdvancingTo) {
        wake.wait(lock);
        return false;
    }
    // With a target of 100 and deliveries at 40 and 120, the first runs at 40; the second stays
    // scheduled and time stops at 100.
    if (!first || *first > *mAdvancingTo) {
        mNow = *mAdvancingTo;
        mAdvancingTo.reset();
        mAdvanced.notify_all();
        return false;
    }
    // What the delivery schedules counts from its own time.
    mNow = std::max(mNow, *first);
    return true;
}

void SteppedClock::AdvanceLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                 Clock::duration step, const bool& stopped) {
    mAdvancingTo = mNow + step;
    wake.notify_all();
    // `stopped` is a reference, so each wake-up reads its current value.
    mAdvanced.wait(lock, [&] { return stopped || !mAdvancingTo; });
}

}  // namespace gsd
