/*
 * Checks that SdlStretchDraw can draw one stretch in separate clipped pieces and still match SDL's
 * software renderer, which draws the whole rectangle in a single copy. Both sides start from equal
 * surfaces and collect 300 draws for each mix, output format and texture format before their
 * pixels are compared. Any seam, gap or doubled row where two clips meet therefore shows up as
 * differing pixels. The second test covers the draws that are declined, including the opacity rule
 * that applies to replacing alone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/sdl/SdlStretch.h"

namespace gsd {
namespace {

// A surface of random colours; in formats without alpha the unused byte stays 0, as SDL's own
// drawing leaves it.
SDL_Surface* RandomSurface(int width, int height, Uint32 format, std::mt19937& random) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    // Selects the bits that no channel uses, 0xFF000000 for RGB888, and nothing when the format
    // has alpha; without the clearing below, that byte would hold random bits and could differ
    // from what SDL writes.
    const Uint32 unused = surface->format->Amask == 0 ? ~(surface->format->Rmask | surface->format->Gmask |
                                                          surface->format->Bmask)
                                                      : 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) row[x] = static_cast<Uint32>(random()) & ~unused;
    }
    return surface;
}

// Random pictures with clear, faint and solid pixels (in the renderer's texture as decoded, RGBA or
// ARGB), stretched and tinted over random rectangles of outputs in six formats, replacing and
// blended, each drawn in two or three pieces cut by clips: together they leave every pixel as SDL's
// software renderer leaves it drawing the whole copy at once.
TEST(SdlStretchTest, DrawsEveryPixelAsSdlsSoftwareRendererDoesPieceByPiece) {
    std::mt19937 random(7);
    // Gives 0 to limit - 1, so the limit must be at least 1; the callers add 1 where 0 is not
    // allowed, as for sizes.
    const auto below = [&](int limit) { return std::uniform_int_distribution(0, limit - 1)(random); };
    for (const SdlStretchMix mix : {SdlStretchMix::Replace, SdlStretchMix::Blend}) {
        for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888}) {
            for (const Uint32 decoded : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
                SDL_Surface* byRenderer = RandomSurface(200, 150, format, random);
                SDL_Surface* byStretch = SDL_ConvertSurfaceFormat(byRenderer, format, 0);
                SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(byRenderer);
                ASSERT_NE(renderer, nullptr) << SDL_GetError();
                for (int draw = 0; draw < 300; ++draw) {
                    SDL_Surface* picture = RandomSurface(1 + below(40), 1 + below(40), SDL_PIXELFORMAT_ARGB8888, random);
                    auto* pixels = static_cast<Uint32*>(picture->pixels);
                    for (int i = 0; i < picture->w * picture->h; ++i)
                        if (random() % 3 == 0) pixels[i] = random() % 2 ? pixels[i] & 0x00FFFFFFu : pixels[i] | 0xFF000000u;
                    // Only the renderer's texture takes the decoded channel order; SdlStretchDraw
                    // gets the ARGB picture each time, with the same colours.
                    SDL_Surface* asDecoded = SDL_ConvertSurfaceFormat(picture, decoded, 0);
                    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, asDecoded);
                    SDL_FreeSurface(asDecoded);
                    const bool replace = mix == SdlStretchMix::Replace;
                    // A plain channel is 255 and leaves its colour as it is. Draws divisible by 5
                    // have plain colours and, when blending, those divisible by 4 have plain
                    // alpha, so draws 0, 20, 40 and so on are wholly untinted.
                    const auto channel = [&](bool plain) { return static_cast<Uint8>(plain ? 255 : random()); };
                    // Replacing keeps alpha at 255 throughout, because SdlStretchDraw declines
                    // that mix at a lower opacity.
                    const SDL_Color tint{channel(draw % 5 == 0), channel(draw % 5 == 0), channel(draw % 5 == 0),
                                         channel(replace || draw % 4 == 0)};
                    SDL_SetTextureBlendMode(texture, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
                    SDL_SetTextureAlphaMod(texture, tint.a);
                    const int w = 1 + below(90), h = 1 + below(90);
                    const SDL_Rect rect{below(201 - w), below(151 - h), w, h};
                    // Cut across at a random place, the last piece reaching past the rectangle.
                    const bool across = random() % 2 == 0;
                    // The cut can fall on either end of the rectangle, which leaves one piece
                    // without any of it. With x = 30 and w = 20 it lies from 30 to 50: 42 splits
                    // the columns 12 and 8, while 30 gives them all to the second piece.
                    const int cut = across ? rect.x + below(w + 1) : rect.y + below(h + 1);
                    // The two clips share the cut as their border and tile the 200 x 150 output.
                    // An overlap would blend its pixels twice, and a gap would leave old ones.
                    const SDL_Rect pieces[2] = {
                        across ? SDL_Rect{0, 0, cut, 150} : SDL_Rect{0, 0, 200, cut},
                        across ? SDL_Rect{cut, 0, 200 - cut, 150} : SDL_Rect{0, cut, 200, 150 - cut}};
                    bool drawn = true;
                    // The call stands before the &&, so the second piece is drawn even if the
                    // first was declined; the other way round it would be skipped. A piece that
                    // holds nothing of the rectangle must return true as well.
                    for (const SDL_Rect& piece : pieces) drawn = SdlStretchDraw(*picture, *byStretch, rect, piece, tint, mix) && drawn;
                    // Whether a draw is accepted depends on the size of the whole rectangle, not
                    // on the piece: matching the picture in one side only is still a stretch.
                    EXPECT_EQ(drawn, w != picture->w || h != picture->h);
                    if (drawn) {
                        // The renderer gets no clip, so each piece has to pick the same source
                        // pixels as the uncut stretch, not start its sampling anew at the cut.
                        SDL_RenderCopy(renderer, texture, nullptr, &rect);
                        SDL_RenderFlush(renderer);
                    }
                    SDL_DestroyTexture(texture);
                    SDL_FreeSurface(picture);
                }
                int differing = 0;
                for (int y = 0; y < byRenderer->h; ++y)
                    for (int x = 0; x < byRenderer->w; ++x) {
                        const auto at = [&](SDL_Surface* s) {
                            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
                        };
                        differing += at(byRenderer) != at(byStretch) ? 1 : 0;
                    }
                EXPECT_EQ(differing, 0) << (mix == SdlStretchMix::Replace ? "replacing " : "blending ")
                                        << SDL_GetPixelFormatName(format) << " from " << SDL_GetPixelFormatName(decoded);
                // The renderer draws on byRenderer's pixels, so it goes before that surface does.
                SDL_DestroyRenderer(renderer);
                SDL_FreeSurface(byStretch);
                SDL_FreeSurface(byRenderer);
            }
        }
    }
}

TEST(SdlStretchTest, LeavesToSdlWhatItDoesNotDo) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 16, SDL_PIXELFORMAT_RGB565);
    const SDL_Color tint{255, 255, 255, 255}, faint{255, 255, 255, 128};
    const SDL_Rect all{0, 0, 50, 50};
    // The clip is the whole target in each case, so a refusal comes from the rectangle, the output
    // format, the tint or the mix.
    const auto draw = [&](SDL_Surface* to, const SDL_Rect& rect, SDL_Color colour, SdlStretchMix mix) {
        return SdlStretchDraw(*picture, *to, rect, all, colour, mix);
    };
    EXPECT_FALSE(draw(target, {0, 0, 8, 8}, tint, SdlStretchMix::Blend)) << "its own size";
    EXPECT_FALSE(draw(target, {45, 0, 10, 10}, tint, SdlStretchMix::Blend)) << "past the edge";
    EXPECT_FALSE(draw(target, {-1, 0, 10, 10}, tint, SdlStretchMix::Replace)) << "past the edge";
    EXPECT_FALSE(draw(small, {0, 0, 10, 10}, tint, SdlStretchMix::Blend)) << "16-bit output";
    // The size and place are acceptable here, which leaves the alpha of 128 as the reason.
    EXPECT_FALSE(draw(target, {0, 0, 10, 10}, faint, SdlStretchMix::Replace)) << "replacing, not at full opacity";
    // Ends exactly at the corner, 40 + 10 = 50, and has to be accepted with either mix.
    EXPECT_TRUE(draw(target, {40, 40, 10, 10}, tint, SdlStretchMix::Blend));
    EXPECT_TRUE(draw(target, {40, 40, 10, 10}, tint, SdlStretchMix::Replace));
    SDL_FreeSurface(small);
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace gsd
