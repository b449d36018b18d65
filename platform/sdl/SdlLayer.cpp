/*
 * Keeps one render-target texture and remakes it only when another size is asked for, in a pixel
 * format settled once by the constructor.
 */
#include "platform/sdl/SdlLayer.h"

#include <SDL.h>

namespace gsd {

SdlLayer::SdlLayer(SDL_Renderer* renderer, std::uint32_t format) : mRenderer(renderer), mFormat(format) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (mFormat == SDL_PIXELFORMAT_UNKNOWN && window) mFormat = SDL_GetWindowPixelFormat(window);
    // Reached when no format was given and the renderer has no window to ask.
    if (mFormat == SDL_PIXELFORMAT_UNKNOWN) mFormat = SDL_PIXELFORMAT_ARGB8888;
}

SdlLayer::~SdlLayer() { Release(); }

void SdlLayer::Release() {
    if (mTexture) SDL_DestroyTexture(mTexture);
    mTexture = nullptr;
}

SDL_Texture* SdlLayer::Fit(int width, int height) {
    if (mTexture && width == mWidth && height == mHeight) return mTexture;
    Release();
    // Stored even when no texture results: Fit and Holds test the texture too, so the next call
    // tries a failed size again.
    mWidth = width;
    mHeight = height;
    if (width <= 0 || height <= 0) return nullptr;
    mTexture = SDL_CreateTexture(mRenderer, mFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!mTexture) return nullptr;
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeNearest);
    return mTexture;
}

}  // namespace gsd
