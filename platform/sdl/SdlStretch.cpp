#include "platform/sdl/SdlStretch.h"

#include <algorithm>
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

// The part of the whole copy's rows and columns inside the clip, and where the copy samples its
// first pixel: nearest pixels, stepped in 16.16 fixed point from half a step in, as SDL steps them.
struct Span {
    int firstRow, lastRow, firstColumn, lastColumn;  // of the target, the last ones past the end
    Uint32 stepX, stepY, startX, startY;
};

Span SpanOf(const SDL_Surface& picture, const SDL_Rect& rect, const SDL_Rect& clip) {
    Span span{};
    span.firstRow = std::max(rect.y, clip.y);
    span.lastRow = std::min(rect.y + rect.h, clip.y + clip.h);
    span.firstColumn = std::max(rect.x, clip.x);
    span.lastColumn = std::min(rect.x + rect.w, clip.x + clip.w);
    span.stepX = static_cast<Uint32>((picture.w << 16) / rect.w);
    span.stepY = static_cast<Uint32>((picture.h << 16) / rect.h);
    span.startX = span.stepX / 2 + static_cast<Uint32>(span.firstColumn - rect.x) * span.stepX;
    span.startY = span.stepY / 2 + static_cast<Uint32>(span.firstRow - rect.y) * span.stepY;
    return span;
}

// Calls `drawRow(from, to)` for each row of the span: the picture's row it samples, the target's row.
template <typename DrawRow>
void EachRow(const SDL_Surface& picture, SDL_Surface& target, const Span& span, DrawRow drawRow) {
    const auto* const source = static_cast<const Uint8*>(picture.pixels);
    auto* const destination = static_cast<Uint8*>(target.pixels);
    Uint32 y16 = span.startY;
    for (int row = span.firstRow; row < span.lastRow; ++row, y16 += span.stepY)
        drawRow(reinterpret_cast<const Uint32*>(source + static_cast<std::ptrdiff_t>(y16 >> 16) * picture.pitch),
                reinterpret_cast<Uint32*>(destination + static_cast<std::ptrdiff_t>(row) * target.pitch));
}

// One output layout, two pixels at a time in 16-bit lanes. R, G, B, A: the byte each channel takes
// in an output pixel (A: the unused byte when the output has no alpha, left 0 as SDL leaves it).
// The picture's lanes (ARGB8888: blue, green, red, alpha) are put in the output's order.
template <int R, int G, int B, int A, bool kWithAlpha, SdlStretchMix kMix>
void Draw(const SDL_Surface& picture, SDL_Surface& target, const Span& span, SDL_Color tint) {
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
    const auto drawPair = [&](Uint32 first, Uint32 second, const Uint32* at) {
        const __m128i texels = lanes(_mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(
                                                           std::uint64_t{second} << 32 | first)),
                                                       zero));
        __m128i drawn = DivideBy255(_mm_mullo_epi16(texels, tints));
        if constexpr (kMix == SdlStretchMix::Blend) {
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(drawn, kAlpha), kAlpha);
            // SDL multiplies the colour by the alpha and keeps the alpha itself.
            const __m128i colour = DivideBy255(_mm_mullo_epi16(drawn, alpha));
            const __m128i source16 = _mm_or_si128(_mm_andnot_si128(alphaMask, colour), _mm_and_si128(alphaMask, alpha));
            const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
            drawn = _mm_add_epi16(source16, DivideBy255(_mm_mullo_epi16(_mm_sub_epi16(full, alpha), under)));
        }
        if constexpr (!kWithAlpha) drawn = _mm_andnot_si128(alphaMask, drawn);
        return _mm_packus_epi16(drawn, zero);
    };
    EachRow(picture, target, span, [&](const Uint32* from, Uint32* to) {
        Uint32 x16 = span.startX;
        int column = span.firstColumn;
        for (; column + 1 < span.lastColumn; column += 2, x16 += 2 * span.stepX) {
            const Uint32 first = from[x16 >> 16], second = from[(x16 + span.stepX) >> 16];
            if (kMix == SdlStretchMix::Blend && (first | second) < 0x01000000u)
                continue;  // both clear: blending leaves them as they are
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + column), drawPair(first, second, to + column));
        }
        if (column < span.lastColumn) {
            const Uint32 pair[2] = {to[column], 0};
            to[column] = static_cast<Uint32>(_mm_cvtsi128_si32(drawPair(from[x16 >> 16], 0, pair)));
        }
    });
}

// An untinted replacing copy to an output with the picture's byte order: the pixels as they are,
// the unused byte cleared.
void Copy(const SDL_Surface& picture, SDL_Surface& target, const Span& span, Uint32 keep) {
    EachRow(picture, target, span, [&](const Uint32* from, Uint32* to) {
        Uint32 x16 = span.startX;
        for (int column = span.firstColumn; column < span.lastColumn; ++column, x16 += span.stepX)
            to[column] = from[x16 >> 16] & keep;
    });
}

template <SdlStretchMix kMix>
void DrawIn(const SDL_Surface& picture, SDL_Surface& target, const Span& span, SDL_Color tint) {
    switch (target.format->format) {
        case SDL_PIXELFORMAT_RGB888: return Draw<2, 1, 0, 3, false, kMix>(picture, target, span, tint);
        case SDL_PIXELFORMAT_BGR888: return Draw<0, 1, 2, 3, false, kMix>(picture, target, span, tint);
        case SDL_PIXELFORMAT_ARGB8888: return Draw<2, 1, 0, 3, true, kMix>(picture, target, span, tint);
        case SDL_PIXELFORMAT_ABGR8888: return Draw<0, 1, 2, 3, true, kMix>(picture, target, span, tint);
        case SDL_PIXELFORMAT_RGBA8888: return Draw<3, 2, 1, 0, true, kMix>(picture, target, span, tint);
        default: return Draw<1, 2, 3, 0, true, kMix>(picture, target, span, tint);  // BGRA8888
    }
}

}  // namespace

bool SdlStretchApplies(const SDL_Surface& picture, const SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint,
                       SdlStretchMix mix) {
    if (picture.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (rect.w == picture.w && rect.h == picture.h) return false;
    if (rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.w > target.w ||
        rect.y + rect.h > target.h)
        return false;
    if (mix == SdlStretchMix::Replace && tint.a != 255) return false;
    switch (target.format->format) {
        case SDL_PIXELFORMAT_RGB888: case SDL_PIXELFORMAT_BGR888: case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_ABGR8888: case SDL_PIXELFORMAT_RGBA8888: case SDL_PIXELFORMAT_BGRA8888: return true;
        default: return false;
    }
}

bool SdlStretchDraw(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, const SDL_Rect& clip,
                    SDL_Color tint, SdlStretchMix mix) {
    if (!SdlStretchApplies(picture, target, rect, tint, mix)) return false;
    const Span span = SpanOf(picture, rect, clip);
    if (span.firstRow >= span.lastRow || span.firstColumn >= span.lastColumn) return true;  // all cut away
    const bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const Uint32 format = target.format->format;
    if (mix == SdlStretchMix::Replace && untinted &&
        (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888)) {
        Copy(picture, target, span, format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : ~0u);
    } else if (mix == SdlStretchMix::Replace) {
        DrawIn<SdlStretchMix::Replace>(picture, target, span, tint);
    } else {
        DrawIn<SdlStretchMix::Blend>(picture, target, span, tint);
    }
    return true;
}

#else

bool SdlStretchApplies(const SDL_Surface&, const SDL_Surface&, const SDL_Rect&, SDL_Color, SdlStretchMix) {
    return false;
}

bool SdlStretchDraw(const SDL_Surface&, SDL_Surface&, const SDL_Rect&, const SDL_Rect&, SDL_Color, SdlStretchMix) {
    return false;
}

#endif

}  // namespace gsd
