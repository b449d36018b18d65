#include "platform/sdl/SdlGuiRenderer.h"

#include <SDL.h>

#include <cmath>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/gui/Fingerprinter.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlStretchBlend.h"

namespace gsd {

namespace {

// The whole pixels a rectangle covers drawn on the GPU, with a pixel to spare for filtering.
PixelRect Outward(const UiRect& rect) {
    const auto left = static_cast<int>(std::floor(rect.x)) - 1, top = static_cast<int>(std::floor(rect.y)) - 1;
    return {left, top, static_cast<int>(std::ceil(rect.Right())) + 1 - left,
            static_cast<int>(std::ceil(rect.Bottom())) + 1 - top};
}

SDL_Rect SdlArea(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

SdlGuiRenderer::SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                               std::uint32_t outputFormat, SDL_Surface* outputSurface)
    : mRenderer(renderer), mSoftware(SdlRasterisesItself(renderer)), mTextures(renderer, assetRoot),
      mText(renderer, std::move(fonts)), mUi(renderer, mTextures, mText), mBase(renderer, outputFormat),
      mLayer(renderer, outputFormat), mOutput(renderer, outputFormat), mOwnOutput(outputSurface) {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

std::span<const PixelRect> SdlGuiRenderer::Render(const UiDrawList& ui, const GuiDrawList& gui,
                                                  const UiColor& background) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    mScreen = {0, 0, width, height};
    const std::span<const PixelRect> whole(&mScreen, 1);
    SDL_Window* window = SDL_RenderGetWindow(mRenderer);
    mOutputPixels = !mSoftware ? nullptr : mOwnOutput ? mOwnOutput : window ? SDL_GetWindowSurface(window) : nullptr;
    Fingerprinter key;
    key.Add(UiDrawListFingerprint(ui));
    key.Add(background);
    Survey(gui);
    mPainted.assign(whole.begin(), whole.end());

    SDL_Texture* base = mBase.Fit(width, height);
    // A GPU's output holds nothing from one frame to the next: it is kept in a texture of its own.
    SDL_Texture* output = mSoftware ? nullptr : mOutput.Fit(width, height);
    if (!base || (!mSoftware && !output)) {
        PaintDirectly(ui, gui, background);
        return mPainted;
    }
    const RepaintPlanner::Plan plan = mPlanner.Next(mItems, mScreen, mBaseKey != key.Value());
    const bool freshLayer = plan.layerItems > 0 && !mLayer.Holds(width, height);
    SDL_Texture* layer = plan.layerItems > 0 ? mLayer.Fit(width, height) : nullptr;
    if (plan.layerItems == 0) mLayer.Release();
    if (plan.layerItems > 0 && !layer) {
        PaintDirectly(ui, gui, background);
        return mPainted;
    }
    if (plan.everything) {
        PaintBase(ui, background);
        mBaseKey = key.Value();
    }
    if (layer) PaintOver(layer, base, gui, 0, plan.layerItems, plan.everything || freshLayer ? whole : plan.layerRects);
    const std::span<const PixelRect> rects = plan.everything ? whole : plan.outputRects;
    PaintOver(output, layer ? layer : base, gui, plan.layerItems, mItems.size(), rects);
    if (output) {
        SDL_SetRenderTarget(mRenderer, nullptr);
        SDL_RenderCopy(mRenderer, output, nullptr, nullptr);
    } else {
        mPainted.assign(rects.begin(), rects.end());
    }
    mText.EndFrame();
    return mPainted;
}

void SdlGuiRenderer::Survey(const GuiDrawList& gui) {
    mItems.resize(gui.Items().size());
    for (std::size_t i = 0; i < mItems.size(); ++i) mItems[i] = Survey(gui, i);
}

PaintedItem SdlGuiRenderer::Survey(const GuiDrawList& gui, std::size_t index) {
    const GuiDrawItem& item = gui.Items()[index];
    PaintedItem painted;
    painted.fingerprint = gui.ItemFingerprints()[index];
    if (item.Modulation().a <= 0.0f) return painted;
    if (item.fill.a > 0.0f) painted.bounds = FillBounds(item.rect);
    for (const auto& [texture, rect] : {std::pair{item.background, item.rect}, std::pair{item.image, item.imageRect}}) {
        if (!texture) continue;
        const SdlTextures::Picture& picture = mTextures.Get(texture->name);
        if (!picture.texture) continue;
        painted.bounds = painted.bounds.United(CopyBounds(rect));
        const bool stretched =
            static_cast<int>(rect.width) != picture.width || static_cast<int>(rect.height) != picture.height;
        if (mSoftware && stretched) painted.keepWhole = true;
    }
    for (const GuiTextRun& run : gui.Runs(item)) {
        Vector2 size;
        if (mText.Get(run.text, run.fontSize, run.fontStyle, size))
            painted.bounds = painted.bounds.United(CopyBounds({run.position.x, run.position.y, size.x, size.y}));
    }
    return painted;
}

// What SDL's software renderer covers: each of position and size cut to whole pixels.
PixelRect SdlGuiRenderer::CopyBounds(const UiRect& rect) const {
    if (!mSoftware) return Outward(rect);
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
            static_cast<int>(rect.height)};
}

PixelRect SdlGuiRenderer::FillBounds(const UiRect& rect) const {
    if (!mSoftware) return Outward(rect);
    return {static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.width), 1),
            std::max(static_cast<int>(rect.height), 1)};
}

void SdlGuiRenderer::PaintBase(const UiDrawList& ui, const UiColor& background) {
    SDL_SetRenderTarget(mRenderer, mBase.Fit(mScreen.width, mScreen.height));
    SDL_SetRenderDrawColor(mRenderer, SdlChannel(background.r), SdlChannel(background.g), SdlChannel(background.b),
                           SdlChannel(background.a));
    SDL_RenderClear(mRenderer);
    mUi.Paint(ui);
}

void SdlGuiRenderer::PaintOver(SDL_Texture* target, SDL_Texture* under, const GuiDrawList& gui, std::size_t first,
                               std::size_t last, std::span<const PixelRect> rects) {
    SDL_SetRenderTarget(mRenderer, target);
    for (const PixelRect& rect : rects) {
        const SDL_Rect area = SdlArea(rect);
        SDL_RenderSetClipRect(mRenderer, rect == mScreen ? nullptr : &area);
        SDL_RenderCopy(mRenderer, under, &area, &area);
        mDirectArea = target ? nullptr : &rect;
        PaintItems(gui, first, last, rect);
    }
    mDirectArea = nullptr;
    SDL_RenderSetClipRect(mRenderer, nullptr);
}

void SdlGuiRenderer::PaintItems(const GuiDrawList& gui, std::size_t first, std::size_t last, const PixelRect& within) {
    for (std::size_t i = first; i < last; ++i)
        if (mItems[i].bounds.Intersects(within)) Paint(gui, gui.Items()[i]);
}

void SdlGuiRenderer::PaintDirectly(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background) {
    mPlanner.Forget();
    mBaseKey.reset();
    SDL_SetRenderTarget(mRenderer, nullptr);
    SDL_SetRenderDrawColor(mRenderer, SdlChannel(background.r), SdlChannel(background.g), SdlChannel(background.b),
                           SdlChannel(background.a));
    SDL_RenderClear(mRenderer);
    mUi.Paint(ui);
    for (const GuiDrawItem& item : gui.Items()) Paint(gui, item);
    mText.EndFrame();
}

void SdlGuiRenderer::Paint(const GuiDrawList& list, const GuiDrawItem& item) {
    const UiColor modulation = item.Modulation();
    if (modulation.a <= 0.0f) return;
    if (item.fill.a > 0.0f) SdlFill(mRenderer, item.rect, item.fill * modulation);
    DrawPicture(item.background, item.rect, modulation);
    DrawPicture(item.image, item.imageRect, modulation);
    for (const GuiTextRun& run : list.Runs(item)) mText.Draw(run, modulation);
}

void SdlGuiRenderer::DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation) {
    if (!texture) return;
    const SdlTextures::Picture& picture = mTextures.Get(texture->name);
    if (picture.texture && !BlendDirectly(picture, rect, modulation))
        SdlCopy(mRenderer, picture.texture, rect, modulation, picture.opaque);
}

bool SdlGuiRenderer::BlendDirectly(const SdlTextures::Picture& picture, const UiRect& rect,
                                   const UiColor& modulation) {
    if (!mDirectArea || !mOutputPixels || !picture.pixels || (picture.opaque && modulation.a >= 1.0f)) return false;
    const PixelRect at = CopyBounds(rect);
    if (at.Empty() || !mDirectArea->Contains(at)) return false;
    SDL_RenderFlush(mRenderer);  // what lies under it is painted first
    const SDL_Color tint{SdlChannel(modulation.r), SdlChannel(modulation.g), SdlChannel(modulation.b),
                         SdlChannel(modulation.a)};
    return SdlStretchBlend(*picture.pixels, *mOutputPixels, SdlArea(at), tint);
}

}  // namespace gsd
