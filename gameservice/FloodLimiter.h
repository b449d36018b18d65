#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace gsd::gameservice {

// A token bucket per sender: `burst` requests at once, then `ratePerSecond`. The table keeps at most
// `maxSenders` buckets; the sender seen longest ago makes room for a new one.
class FloodLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        double ratePerSecond = 5.0;
        double burst = 20.0;
        std::size_t maxSenders = 10000;
    };

    explicit FloodLimiter(Limits limits);

    // Takes a token from the sender's bucket; false when it is empty.
    bool Allow(const std::string& sender, Clock::time_point now);

    std::size_t Tracked() const { return mBuckets.size(); }

private:
    struct Bucket {
        double tokens;
        Clock::time_point refilled;
        std::list<std::string>::iterator recency;
    };

    Limits mLimits;
    std::list<std::string> mRecency;  // most recently seen first
    std::unordered_map<std::string, Bucket> mBuckets;
};

}  // namespace gsd::gameservice
