/*
 * Checks fault settings, throwing at the first bad value, and derives generator seeds for link
 * directions.
 */
#include "platform/plugins/simulated/LinkFaults.h"

#include <stdexcept>

namespace gsd {

namespace {

void CheckProbability(double value, const char* name, const std::string& network) {
    // The negated range test also rejects NaN, for which both comparisons are false.
    if (!(value >= 0.0 && value <= 1.0)) throw std::invalid_argument(network + ": " + name + " must lie in [0, 1]");
}

}  // namespace

void CheckSimulatedTime(int value, const char* name, const std::string& network) {
    if (value < 0) throw std::invalid_argument(network + ": " + name + " must not be negative");
}

void CheckLinkFaults(const LinkFaults& faults, const std::string& network) {
    CheckProbability(faults.lossProbability, "lossProbability", network);
    CheckProbability(faults.duplicateProbability, "duplicateProbability", network);
    CheckSimulatedTime(faults.meanDelayMs, "meanDelayMs", network);
    CheckSimulatedTime(faults.jitterMs, "jitterMs", network);
}

std::uint64_t LinkStreamSeed(std::uint64_t seed, int from, int to, std::uint64_t linkSerial) {
    // Adding 1 keeps device 0 from dropping out of the mix. The differing multipliers tell from
    // and to apart, so swapping them changes the seed; linkSerial varies it between links of the
    // same pair. Products wrap modulo 2^64.
    return seed ^ (static_cast<std::uint64_t>(from + 1) * 0x9e3779b97f4a7c15u) ^
           (static_cast<std::uint64_t>(to + 1) * 0xc2b2ae3d27d4eb4fu) ^ (linkSerial * 0x165667b19e3779f9u);
}

}  // namespace gsd
