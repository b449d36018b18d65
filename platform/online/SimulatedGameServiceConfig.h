#pragma once

#include <cstdint>
#include <string>

namespace gsd {

// How a simulated game service behaves. Times are milliseconds.
struct SimulatedGameServiceConfig {
    std::string domain = "gsd.test";  // player ids are "<user>@<domain>"
    // Off, the service keeps the steady clock. On, its time stands still but for AdvanceTime, so
    // that scenes stepped with fixed frame times and the service's delays run on one clock.
    bool steppedClock = false;
    int callbackDelayMs = 2;  // every answer and event of the service
    // Each room message's delay is meanMessageDelayMs plus a uniform draw in [-jitter, +jitter],
    // drawn per sender and recipient from `seed`; messages never overtake each other.
    std::uint64_t seed = 1;
    int meanMessageDelayMs = 0;
    int messageJitterMs = 0;
};

}  // namespace gsd
