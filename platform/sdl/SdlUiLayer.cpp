/*
 * Keeps the painted UI in a texture and repaints it only when a fingerprint of the draw list and
 * background differs from the stored one. Draw first has Prepare match the texture to the output's
 * size, then refreshes it through Paint if the key is stale, and finally copies it out. Without a
 * texture, Paint goes straight to the current target.
 */
#include "platform/sdl/SdlUiLayer.h"

#include <SDL.h>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/gui/Fingerprinter.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlUiPainter.h"

namespace gsd {

SdlUiLayer::~SdlUiLayer() {
    if (mTexture) SDL_DestroyTexture(mTexture);
}

void SdlUiLayer::Draw(const UiDrawList& list, const UiColor& background) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    if (!Prepare(width, height)) {
        Paint(list, background);
        return;
    }
    Fingerprinter key;
    key.Add(UiDrawListFingerprint(list));
    key.Add(background);
    if (mKey != key.Value()) {
        SDL_SetRenderTarget(mRenderer, mTexture);
        Paint(list, background);
        // Back to the output before the copy, or the texture would be drawn onto itself.
        SDL_SetRenderTarget(mRenderer, nullptr);
        mKey = key.Value();
    }
    SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
}

bool SdlUiLayer::Prepare(int width, int height) {
    if (mTexture && width == mWidth && height == mHeight) return true;
    if (mTexture) SDL_DestroyTexture(mTexture);
    // A new texture holds nothing painted yet. With the same list and background after a resize
    // the old key would still match, and Draw would copy undefined pixels.
    mKey.reset();
    mWidth = width;
    mHeight = height;
    mTexture = width > 0 && height > 0 ? SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888,
                                                           SDL_TEXTUREACCESS_TARGET, width, height)
                                       : nullptr;
    if (!mTexture) return false;
    // Copied pixel for pixel: what it holds replaces what lies under it, alpha included.
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeNearest);
    return true;
}

void SdlUiLayer::Paint(const UiDrawList& list, const UiColor& background) {
    SDL_SetRenderDrawColor(mRenderer, SdlChannel(background.r), SdlChannel(background.g), SdlChannel(background.b),
                           SdlChannel(background.a));
    SDL_RenderClear(mRenderer);
    mPainter.Paint(list);
}

}  // namespace gsd
