/*
 * Decides request by request whether a sender still has a token, refilling its bucket lazily from
 * the time passed, so no timer runs.
 */
#include "gameservice/FloodLimiter.h"

#include <algorithm>

namespace gsd::gameservice {

FloodLimiter::FloodLimiter(Limits limits) : mLimits(limits) {}

bool FloodLimiter::Allow(const std::string& sender, Clock::time_point now) {
    auto found = mBuckets.find(sender);
    if (found == mBuckets.end()) {
        if (mBuckets.size() >= mLimits.maxSenders && !mRecency.empty()) {
            // The map entry goes first, since its key is read from the list node that pop_back
            // destroys.
            mBuckets.erase(mRecency.back());
            mRecency.pop_back();
        }
        mRecency.push_front(sender);
        found = mBuckets.emplace(sender, Bucket{mLimits.burst, now, mRecency.begin()}).first;
    } else {
        mRecency.splice(mRecency.begin(), mRecency, found->second.recency);
    }
    Bucket& bucket = found->second;
    const std::chrono::duration<double> elapsed = now - bucket.refilled;
    if (elapsed.count() > 0) {
        // At 5 a second an empty bucket holds 1.5 after 0.3 s; one request passes and 0.5 stays.
        bucket.tokens = std::min(mLimits.burst, bucket.tokens + elapsed.count() * mLimits.ratePerSecond);
        bucket.refilled = now;
    }
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

}  // namespace gsd::gameservice
