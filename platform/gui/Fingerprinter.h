#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace gsd {

// Mixes whole words (multiply-xorshift) into one value that tells two draw lists apart, so a
// list of a few hundred items costs little to compare with the one before.
class Fingerprinter {
public:
    void Add(std::uint64_t word) {
        mHash = (mHash ^ word) * 0x9e3779b97f4a7c15ull;
        mHash ^= mHash >> 29;
    }
    void Add(float a, float b) {
        std::uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        Add(std::uint64_t{x} << 32 | y);
    }
    void Add(const void* pointer) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }
    void Add(std::string_view text) { Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text))); }
    void Add(const UiRect& r) { Add(r.x, r.y), Add(r.width, r.height); }
    void Add(const UiColor& c) { Add(c.r, c.g), Add(c.b, c.a); }
    std::uint64_t Value() const { return mHash; }

private:
    std::uint64_t mHash = 0xcbf29ce484222325ull;
};

}  // namespace gsd
