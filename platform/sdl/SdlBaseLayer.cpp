/*
 * Keeps the bottom of a frame in a render-target texture, so that unchanged content costs one
 * copy. Draw counts the leading GUI items that match the previous frame, repaints the texture when
 * its key or that count differs, then copies it to the output. The returned count tells the caller
 * where to go on painting.
 */
#include "platform/sdl/SdlBaseLayer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/gui/Fingerprinter.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlUiPainter.h"

namespace gsd {

SdlBaseLayer::SdlBaseLayer(SDL_Renderer* renderer, SdlUiPainter& painter, std::uint32_t format)
    : mRenderer(renderer), mPainter(painter), mFormat(format) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (mFormat == SDL_PIXELFORMAT_UNKNOWN && window) mFormat = SDL_GetWindowPixelFormat(window);
    if (mFormat == SDL_PIXELFORMAT_UNKNOWN) mFormat = SDL_PIXELFORMAT_ARGB8888;
}

SdlBaseLayer::~SdlBaseLayer() {
    if (mTexture) SDL_DestroyTexture(mTexture);
}

std::size_t SdlBaseLayer::Draw(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background,
                               const PaintGuiItem& paint) {
    // Counted before the early return below, so that the comparison list follows every frame, even
    // one painted without a texture.
    const std::size_t unchanged = UnchangedItems(gui);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    if (!Prepare(width, height)) {
        Paint(ui, gui, 0, background, paint);
        return 0;
    }
    Fingerprinter key;
    key.Add(UiDrawListFingerprint(ui));
    key.Add(background);
    // Kept while it holds what is drawn now; grown or shrunk to the items that stayed the same, so
    // that a part moving frame after frame is all that is painted over it.
    if (mKey != key.Value() || mItems != unchanged) {
        // With three steady items the first frame paints the texture with 0 of them, the second
        // repaints it with 3, and the third only copies it.
        SDL_SetRenderTarget(mRenderer, mTexture);
        Paint(ui, gui, unchanged, background, paint);
        SDL_SetRenderTarget(mRenderer, nullptr);
        mKey = key.Value();
        mItems = unchanged;
    }
    SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
    return mItems;
}

std::size_t SdlBaseLayer::UnchangedItems(const GuiDrawList& gui) {
    const std::vector<std::uint64_t>& items = gui.ItemFingerprints();
    // Only the common start counts: after A B C, a frame of A B D C gives 2, because C now lies
    // over something that changed.
    const auto differ = std::mismatch(items.begin(), items.end(), mLastItems.begin(), mLastItems.end()).first;
    const auto unchanged = static_cast<std::size_t>(differ - items.begin());
    mLastItems.assign(items.begin(), items.end());
    return unchanged;
}

bool SdlBaseLayer::Prepare(int width, int height) {
    if (mTexture && width == mWidth && height == mHeight) return true;
    if (mTexture) SDL_DestroyTexture(mTexture);
    // A new texture holds no picture yet. An empty key differs from every value, which forces Draw
    // to paint it.
    mKey.reset();
    mWidth = width;
    mHeight = height;
    mTexture = width > 0 && height > 0 ? SDL_CreateTexture(mRenderer, mFormat, SDL_TEXTUREACCESS_TARGET, width, height)
                                       : nullptr;
    if (!mTexture) return false;
    // Copied pixel for pixel: what it holds replaces what lies under it, alpha included.
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeNearest);
    return true;
}

void SdlBaseLayer::Paint(const UiDrawList& ui, const GuiDrawList& gui, std::size_t items, const UiColor& background,
                         const PaintGuiItem& paint) {
    SDL_SetRenderDrawColor(mRenderer, SdlChannel(background.r), SdlChannel(background.g), SdlChannel(background.b),
                           SdlChannel(background.a));
    SDL_RenderClear(mRenderer);
    mPainter.Paint(ui);
    for (std::size_t i = 0; i < items; ++i) paint(gui.Items()[i]);
}

}  // namespace gsd
