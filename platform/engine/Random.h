#pragma once

#include <cstdint>

namespace gsd {

// The engine's shared random generator (xoshiro256**). Seedable, and bit-for-bit the same on
// every compiler: ranges are drawn without the implementation-defined std distributions.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eedu);

    void Seed(std::uint64_t seed);

    // Uniform integer n with minInclusive <= n < maxExclusive; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);

    // Uniform float in [0, 1).
    float Value();

    std::uint64_t NextU64();

private:
    std::uint64_t mState[4];
};

}  // namespace gsd
