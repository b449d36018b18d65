#include "platform/sdl/SdlStretchBlend.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace gsd {

namespace {

// a * b / 255, cut to a whole number, for every pair of channel values.
const std::array<std::uint8_t, 256 * 256>& Products() {
    static const std::array<std::uint8_t, 256 * 256> table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned b = 0; b < 256; ++b) t[a * 256 + b] = static_cast<std::uint8_t>(a * b / 255);
        return t;
    }();
    return table;
}

// The blend for one output layout: the bit positions of its channels (alpha below 0: none, that
// byte left 0 as SDL leaves it).
template <int R, int G, int B, int A>
void Blend(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint) {
    // a * b / 255 is b * a / 255: each factor's row of the table is the product with it.
    const std::uint8_t* const product = Products().data();
    const auto timesOf = [product](unsigned factor) { return product + (factor << 8); };
    const std::uint8_t* const byRed = timesOf(tint.r);
    const std::uint8_t* const byGreen = timesOf(tint.g);
    const std::uint8_t* const byBlue = timesOf(tint.b);
    const std::uint8_t* const byAlpha = timesOf(tint.a);
    // Nearest pixels, stepped in 16.16 fixed point from half a step in.
    const auto stepX = static_cast<Uint32>((picture.w << 16) / rect.w);
    const auto stepY = static_cast<Uint32>((picture.h << 16) / rect.h);
    const auto* const source = static_cast<const Uint8*>(picture.pixels);
    auto* const destination = static_cast<Uint8*>(target.pixels);
    Uint32 y16 = stepY / 2;
    for (int row = 0; row < rect.h; ++row, y16 += stepY) {
        const auto* __restrict from =
            reinterpret_cast<const Uint32*>(source + static_cast<std::ptrdiff_t>(y16 >> 16) * picture.pitch);
        auto* __restrict to =
            reinterpret_cast<Uint32*>(destination + static_cast<std::ptrdiff_t>(rect.y + row) * target.pitch) +
            rect.x;
        Uint32 x16 = stepX / 2;
        for (int column = 0; column < rect.w; ++column, x16 += stepX) {
            const Uint32 texel = from[x16 >> 16];
            const unsigned alpha = byAlpha[texel >> 24];
            if (alpha == 0) continue;  // blending leaves the pixel as it is
            const std::uint8_t* const byOpacity = timesOf(alpha);
            const std::uint8_t* const byRest = timesOf(255 - alpha);
            const Uint32 pixel = to[column];
            const auto channel = [&](const std::uint8_t* byTint, unsigned value, int shift) -> Uint32 {
                return static_cast<Uint32>(byOpacity[byTint[value]] + byRest[(pixel >> shift) & 0xFF]) << shift;
            };
            Uint32 out = channel(byRed, (texel >> 16) & 0xFF, R) | channel(byGreen, (texel >> 8) & 0xFF, G) |
                         channel(byBlue, texel & 0xFF, B);
            if constexpr (A >= 0) out |= (alpha + byRest[(pixel >> A) & 0xFF]) << A;
            to[column] = out;
        }
    }
}

}  // namespace

bool SdlStretchBlend(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint) {
    if (picture.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (rect.w == picture.w && rect.h == picture.h) return false;
    if (rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.w > target.w ||
        rect.y + rect.h > target.h)
        return false;
    switch (target.format->format) {
        case SDL_PIXELFORMAT_RGB888: Blend<16, 8, 0, -1>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_BGR888: Blend<0, 8, 16, -1>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_ARGB8888: Blend<16, 8, 0, 24>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_ABGR8888: Blend<0, 8, 16, 24>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_RGBA8888: Blend<24, 16, 8, 0>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_BGRA8888: Blend<8, 16, 24, 0>(picture, target, rect, tint); return true;
        default: return false;
    }
}

}  // namespace gsd
