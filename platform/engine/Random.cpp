/*
 * One seed is spread by SplitMix64 over four words of state, and NextU64 advances them for Range
 * and Value alike. The same seed and order of calls therefore give the same numbers.
 */
#include "platform/engine/Random.h"

namespace gsd {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// k must lie between 1 and 63, since shifting by 64 is undefined.
std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    for (auto& word : mState) word = SplitMix64(seed);
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = RotateLeft(mState[1] * 5, 7) * 9;
    const std::uint64_t t = mState[1] << 17;
    mState[2] ^= mState[0];
    mState[3] ^= mState[1];
    mState[1] ^= mState[2];
    mState[0] ^= mState[3];
    mState[2] ^= t;
    mState[3] = RotateLeft(mState[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span: for span 10 it ends in 610, and the few draws from there up are
    // drawn again.
    std::uint64_t draw = NextU64();
    while (draw >= limit) draw = NextU64();
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

// The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24.
float Random::Value() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f); }

}  // namespace gsd
