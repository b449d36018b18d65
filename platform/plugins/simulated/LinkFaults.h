#pragma once

#include <cstdint>
#include <string>

namespace gsd {

// The faults a simulated network puts on the texts of its links. Times are milliseconds.
struct LinkFaults {
    // Each direction of each link draws its decisions from its own generator seeded from `seed` and
    // the two devices, in send order, so a fixed seed and the same sends give the same pattern
    // whatever the threads do.
    std::uint64_t seed = 1;
    double lossProbability = 0.0;
    double duplicateProbability = 0.0;
    int meanDelayMs = 0;
    int jitterMs = 0;  // each text's delay is meanDelayMs plus a uniform draw in [-jitterMs, +jitterMs]
    // A text never overtakes an earlier one on its direction, as on a stream socket. Off, the jitter
    // reorders texts.
    bool keepOrder = true;
};

// Throws std::invalid_argument, naming `network`, for a probability outside [0, 1] or a negative time.
void CheckLinkFaults(const LinkFaults& faults, const std::string& network);
// The same check for one of a network's own times.
void CheckSimulatedTime(int value, const char* name, const std::string& network);

// The seed of the fault decisions of one direction of one link.
std::uint64_t LinkStreamSeed(std::uint64_t seed, int from, int to, std::uint64_t linkSerial);

}  // namespace gsd
