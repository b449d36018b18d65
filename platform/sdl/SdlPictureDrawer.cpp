/*
 * Draws pictures either through SDL or, on a software renderer's pixels, through SdlStretchDraw.
 * DrawsItself makes that choice for both Draw and CutsExactly, so what a caller is told about
 * cutting matches what is drawn. DrawOn must have given the output first; until then SDL draws
 * every picture.
 */
#include "platform/sdl/SdlPictureDrawer.h"

#include <SDL.h>

#include <cmath>

#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlStretch.h"

namespace gsd {

namespace {

SDL_Color Tint(const UiColor& color) {
    return {SdlChannel(color.r), SdlChannel(color.g), SdlChannel(color.b), SdlChannel(color.a)};
}

// The same test as in SdlCopy, on the colour before rounding: an opacity of 0.999 rounds to 255
// but still blends.
SdlStretchMix MixOf(const SdlTextures::Picture& picture, const UiColor& color) {
    return picture.opaque && color.a >= 1.0f ? SdlStretchMix::Replace : SdlStretchMix::Blend;
}

}  // namespace

SdlPictureDrawer::SdlPictureDrawer(SDL_Renderer* renderer)
    : mRenderer(renderer), mSoftware(SdlRasterisesItself(renderer)) {}

void SdlPictureDrawer::Clip(const PixelRect* clip) {
    mClipped = clip != nullptr;
    if (!clip) {
        SDL_RenderSetClipRect(mRenderer, nullptr);
        return;
    }
    // Kept besides SDL's own clip, because SdlStretchDraw writes to the surface directly and must
    // be told where to stop.
    mClip = *clip;
    const SDL_Rect area = SdlArea(*clip);
    SDL_RenderSetClipRect(mRenderer, &area);
}

// For x 10.4 and width 20.2, a GPU gives 9 to 32 (floor 10 less 1, ceiling 31 plus 1), the
// software renderer 10 to 30.
PixelRect SdlPictureDrawer::CopyBounds(const UiRect& rect) const {
    if (!mSoftware) {
        const auto left = static_cast<int>(std::floor(rect.x)) - 1, top = static_cast<int>(std::floor(rect.y)) - 1;
        return {left, top, static_cast<int>(std::ceil(rect.Right())) + 1 - left,
                static_cast<int>(std::ceil(rect.Bottom())) + 1 - top};
    }
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
            static_cast<int>(rect.height)};
}

PixelRect SdlPictureDrawer::FillBounds(const UiRect& rect) const {
    if (!mSoftware) return CopyBounds(rect);
    // A fill 0.4 pixels wide is cut to 0 and raised to 1, so thin lines still count as painted.
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.width), 1),
            std::max(static_cast<int>(rect.height), 1)};
}

bool SdlPictureDrawer::CutsExactly(const SdlTextures::Picture& picture, const UiRect& rect,
                                   const UiColor& color) const {
    return SdlCutsExactly(picture, rect) || DrawsItself(picture, CopyBounds(rect), color);
}

bool SdlPictureDrawer::SdlCutsExactly(const SdlTextures::Picture& picture, const UiRect& rect) const {
    const PixelRect at = CopyBounds(rect);
    return !mSoftware || (at.width == picture.width && at.height == picture.height);
}

bool SdlPictureDrawer::BlendsLarge(const SdlTextures::Picture& picture, const UiRect& rect,
                                   const UiColor& color) const {
    if (!mSoftware || !mOutput || MixOf(picture, color) != SdlStretchMix::Blend) return false;
    const PixelRect output{0, 0, mOutput->w, mOutput->h};
    // Only the part on the output counts: on 800 x 600, a visible 300 x 200 just passes (60000 * 8
    // = 480000).
    return CopyBounds(rect).Intersected(output).Area() * 8 >= output.Area();
}

bool SdlPictureDrawer::DrawsItself(const SdlTextures::Picture& picture, const PixelRect& at,
                                   const UiColor& color) const {
    // The whole rectangle is tested, not its clipped part, so the answer is the same under every
    // clip.
    return mOutput && picture.pixels &&
           SdlStretchApplies(*picture.pixels, *mOutput, SdlArea(at), Tint(color), MixOf(picture, color));
}

void SdlPictureDrawer::Draw(const SdlTextures::Picture& picture, const UiRect& rect, const UiColor& color) {
    if (!picture.texture) return;
    const PixelRect at = CopyBounds(rect);
    if (DrawsItself(picture, at, color)) {
        SDL_RenderFlush(mRenderer);  // what lies under it is painted first
        const SDL_Rect clip = mClipped ? SdlArea(mClip) : SDL_Rect{0, 0, mOutput->w, mOutput->h};
        // The result needs no check: DrawsItself has just tested the same conditions.
        SdlStretchDraw(*picture.pixels, *mOutput, SdlArea(at), clip, Tint(color), MixOf(picture, color));
        return;
    }
    SdlCopy(mRenderer, picture.texture, rect, color, picture.opaque);
}

}  // namespace gsd
