/*
 * Draws the same tinted, blended stretches into two surfaces that start out equal, one through
 * SDL's software renderer and one through SdlStretchBlend, then counts the pixels that differ. The
 * draws pile up on each pair of surfaces, so a wrong pixel stays visible unless a later draw hides
 * it. A draw that SdlStretchBlend declines is left out on both sides, which keeps the pair
 * comparable. The second test pins down which draws are declined.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/sdl/SdlStretchBlend.h"

namespace gsd {
namespace {

// A surface of random colours; in formats without alpha the unused byte stays 0, as SDL's own
// drawing leaves it.
SDL_Surface* RandomSurface(int width, int height, Uint32 format, std::mt19937& random) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    // In RGB888 the three masks cover 0x00FFFFFF, so unused is 0xFF000000 and the top byte gets
    // cleared; with an alpha mask it is 0 and all 32 random bits stay.
    const Uint32 unused = surface->format->Amask == 0 ? ~(surface->format->Rmask | surface->format->Gmask |
                                                          surface->format->Bmask)
                                                      : 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) row[x] = static_cast<Uint32>(random()) & ~unused;
    }
    // The caller owns the surface and has to free it.
    return surface;
}

// Random pictures with clear, faint and solid pixels (in the renderer's texture as decoded, RGBA or
// ARGB), stretched and tinted over random rectangles of outputs in six formats: the blend leaves
// every pixel as SDL's software renderer does.
TEST(SdlStretchBlendTest, BlendsEveryPixelAsSdlsSoftwareRendererDoes) {
    std::mt19937 random(7);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888,
                                SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888}) {
        for (const Uint32 decoded : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
            SDL_Surface* byRenderer = RandomSurface(200, 150, format, random);
            // Converting to the format it already has gives a separate copy, so both sides start
            // from the same pixels.
            SDL_Surface* byBlend = SDL_ConvertSurfaceFormat(byRenderer, format, 0);
            SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(byRenderer);
            ASSERT_NE(renderer, nullptr) << SDL_GetError();
            for (int draw = 0; draw < 300; ++draw) {
                // Drawn in a statement of its own: the order in which arguments are evaluated is
                // unspecified, and two draws inside the call could swap width and height between
                // compilers.
                const int side = std::uniform_int_distribution(1, 40)(random);
                SDL_Surface* picture = RandomSurface(side, std::uniform_int_distribution(1, 40)(random),
                                                     SDL_PIXELFORMAT_ARGB8888, random);
                auto* pixels = static_cast<Uint32*>(picture->pixels);
                // About a third of the pixels get an extreme alpha and keep their colour:
                // 0x80123456 becomes 0x00123456 or 0xFF123456. Walking the picture as one run
                // needs a pitch of exactly four bytes per pixel of width.
                for (int i = 0; i < picture->w * picture->h; ++i)
                    if (random() % 3 == 0) pixels[i] = random() % 2 ? pixels[i] & 0x00FFFFFFu : pixels[i] | 0xFF000000u;
                SDL_Surface* asDecoded = SDL_ConvertSurfaceFormat(picture, decoded, 0);
                SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, asDecoded);
                SDL_FreeSurface(asDecoded);
                const SDL_Color tint{static_cast<Uint8>(random()), static_cast<Uint8>(random()),
                                     static_cast<Uint8>(random()), static_cast<Uint8>(draw % 4 == 0 ? 255 : random())};
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
                SDL_SetTextureAlphaMod(texture, tint.a);
                const int w = std::uniform_int_distribution(1, 90)(random);
                const int h = std::uniform_int_distribution(1, 90)(random);
                // Keeps the rectangle inside the output, so only its size can make the blend
                // decline: a width of 90 allows x from 0 to 110, and 110 + 90 = 200.
                const SDL_Rect rect{std::uniform_int_distribution(0, 200 - w)(random),
                                    std::uniform_int_distribution(0, 150 - h)(random), w, h};
                const bool blended = SdlStretchBlend(*picture, *byBlend, rect, tint);
                EXPECT_EQ(blended, w != picture->w || h != picture->h);
                // The renderer follows only when the blend drew; otherwise the two surfaces would
                // drift apart on a draw that was rightly declined.
                if (blended) {
                    SDL_RenderCopy(renderer, texture, nullptr, &rect);
                    // SDL may queue the copy; the flush makes it land in the surface, whose pixels
                    // are read directly below.
                    SDL_RenderFlush(renderer);
                }
                SDL_DestroyTexture(texture);
                SDL_FreeSurface(picture);
            }
            // Counted rather than expected one by one, so a broken format reports one failure
            // instead of up to 30,000.
            int differing = 0;
            for (int y = 0; y < byRenderer->h; ++y)
                for (int x = 0; x < byRenderer->w; ++x) {
                    const auto at = [&](SDL_Surface* s) {
                        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
                    };
                    differing += at(byRenderer) != at(byBlend) ? 1 : 0;
                }
            EXPECT_EQ(differing, 0) << SDL_GetPixelFormatName(format) << " from " << SDL_GetPixelFormatName(decoded);
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(byBlend);
            SDL_FreeSurface(byRenderer);
        }
    }
}

TEST(SdlStretchBlendTest, LeavesToSdlWhatItDoesNotDo) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 16, SDL_PIXELFORMAT_RGB565);
    const SDL_Color tint{255, 255, 255, 255};
    EXPECT_FALSE(SdlStretchBlend(*picture, *target, {0, 0, 8, 8}, tint)) << "its own size";
    EXPECT_FALSE(SdlStretchBlend(*picture, *target, {45, 0, 10, 10}, tint)) << "past the edge";
    EXPECT_FALSE(SdlStretchBlend(*picture, *target, {-1, 0, 10, 10}, tint)) << "past the edge";
    EXPECT_FALSE(SdlStretchBlend(*picture, *small, {0, 0, 10, 10}, tint)) << "16-bit output";
    // 40 + 10 = 50 ends exactly on the edge and is still inside, while 45 + 10 = 55 above is not.
    EXPECT_TRUE(SdlStretchBlend(*picture, *target, {40, 40, 10, 10}, tint));
    SDL_FreeSurface(small);
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace gsd
