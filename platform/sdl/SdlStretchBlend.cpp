#include "platform/sdl/SdlStretchBlend.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace gsd {

#if defined(__SSE2__) && defined(__x86_64__)

namespace {

// x / 255 cut to a whole number, exact for every x up to 255 * 255, in each 16-bit lane.
inline __m128i DivideBy255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// The blend for one output layout, two pixels at a time in 16-bit lanes. R, G, B, A: the byte each
// channel takes in an output pixel (A: the unused byte when the output has no alpha, left 0 as SDL
// leaves it). The picture's lanes (ARGB8888: blue, green, red, alpha) are put in the output's order.
template <int R, int G, int B, int A, bool kWithAlpha>
void Blend(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint) {
    constexpr int kFrom[4] = {B == 0 ? 0 : G == 0 ? 1 : R == 0 ? 2 : 3, B == 1 ? 0 : G == 1 ? 1 : R == 1 ? 2 : 3,
                              B == 2 ? 0 : G == 2 ? 1 : R == 2 ? 2 : 3, B == 3 ? 0 : G == 3 ? 1 : R == 3 ? 2 : 3};
    constexpr int kOrder = _MM_SHUFFLE(kFrom[3], kFrom[2], kFrom[1], kFrom[0]);
    constexpr int kAlpha = _MM_SHUFFLE(A, A, A, A);
    const auto lanes = [](__m128i pair) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, kOrder), kOrder);
    };
    const __m128i zero = _mm_setzero_si128();
    std::uint16_t channelTint[8] = {};
    channelTint[R] = channelTint[R + 4] = tint.r;
    channelTint[G] = channelTint[G + 4] = tint.g;
    channelTint[B] = channelTint[B + 4] = tint.b;
    channelTint[A] = channelTint[A + 4] = tint.a;
    const __m128i tints = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channelTint));
    std::uint16_t alphaLane[8] = {};
    alphaLane[A] = alphaLane[A + 4] = 0xFFFF;
    const __m128i alphaMask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaLane));
    const __m128i full = _mm_set1_epi16(255);
    // Nearest pixels, stepped in 16.16 fixed point from half a step in.
    const auto stepX = static_cast<Uint32>((picture.w << 16) / rect.w);
    const auto stepY = static_cast<Uint32>((picture.h << 16) / rect.h);
    const auto* const source = static_cast<const Uint8*>(picture.pixels);
    auto* const destination = static_cast<Uint8*>(target.pixels);
    const auto blendPair = [&](Uint32 first, Uint32 second, const Uint32* at) {
        const __m128i texels = lanes(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(
                                                           std::uint64_t{second} << 32 | first)),
                                                       zero));
        const __m128i tinted = DivideBy255(_mm_mullo_epi16(texels, tints));
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, kAlpha), kAlpha);
        // SDL multiplies the colour by the alpha and keeps the alpha itself.
        const __m128i colour = DivideBy255(_mm_mullo_epi16(tinted, alpha));
        const __m128i source16 = _mm_or_si128(_mm_andnot_si128(alphaMask, colour), _mm_and_si128(alphaMask, alpha));
        const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
        __m128i blended = _mm_add_epi16(source16, DivideBy255(_mm_mullo_epi16(_mm_sub_epi16(full, alpha), under)));
        if constexpr (!kWithAlpha) blended = _mm_andnot_si128(alphaMask, blended);
        return _mm_packus_epi16(blended, zero);
    };
    Uint32 y16 = stepY / 2;
    for (int row = 0; row < rect.h; ++row, y16 += stepY) {
        const auto* from =
            reinterpret_cast<const Uint32*>(source + static_cast<std::ptrdiff_t>(y16 >> 16) * picture.pitch);
        auto* to =
            reinterpret_cast<Uint32*>(destination + static_cast<std::ptrdiff_t>(rect.y + row) * target.pitch) +
            rect.x;
        Uint32 x16 = stepX / 2;
        int column = 0;
        for (; column + 1 < rect.w; column += 2, x16 += 2 * stepX) {
            const Uint32 first = from[x16 >> 16], second = from[(x16 + stepX) >> 16];
            if ((first | second) < 0x01000000u) continue;  // both clear: blending leaves them as they are
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + column), blendPair(first, second, to + column));
        }
        if (column < rect.w) {
            const Uint32 pair[2] = {to[column], 0};
            to[column] = static_cast<Uint32>(_mm_cvtsi128_si32(blendPair(from[x16 >> 16], 0, pair)));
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
        case SDL_PIXELFORMAT_RGB888: Blend<2, 1, 0, 3, false>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_BGR888: Blend<0, 1, 2, 3, false>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_ARGB8888: Blend<2, 1, 0, 3, true>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_ABGR8888: Blend<0, 1, 2, 3, true>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_RGBA8888: Blend<3, 2, 1, 0, true>(picture, target, rect, tint); return true;
        case SDL_PIXELFORMAT_BGRA8888: Blend<1, 2, 3, 0, true>(picture, target, rect, tint); return true;
        default: return false;
    }
}

#else

bool SdlStretchBlend(const SDL_Surface&, SDL_Surface&, const SDL_Rect&, SDL_Color) { return false; }

#endif

}  // namespace gsd
