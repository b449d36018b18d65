/*
 * Draws the retained UI and the GUI over a background, repainting only the areas that changed.
 * Render has both lists surveyed into mItems, the planner turns those bounds and fingerprints into
 * rectangles, and PaintArea paints each one. A software renderer keeps its earlier pixels in the
 * output surface; otherwise they are kept in a texture that is copied out whole. With a software
 * surface, the lowest items can also be held in mLayer and copied back instead of being painted
 * again.
 */
#include "platform/sdl/SdlGuiRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/gui/Fingerprinter.h"
#include "platform/sdl/SdlPaint.h"

namespace gsd {

SdlGuiRenderer::SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                               std::uint32_t outputFormat, SDL_Surface* outputSurface)
    : mRenderer(renderer), mSoftware(SdlRasterisesItself(renderer)), mTextures(renderer, assetRoot),
      mText(renderer, std::move(fonts)), mPictures(renderer), mUi(renderer, mTextures, mText, mPictures),
      mOutput(renderer, outputFormat), mLayer(nullptr, SDL_FreeSurface), mOwnOutput(outputSurface) {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

std::span<const PixelRect> SdlGuiRenderer::Render(const UiDrawList& ui, const GuiDrawList& gui,
                                                  const UiColor& background) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    mScreen = {0, 0, width, height};
    SDL_Window* window = SDL_RenderGetWindow(mRenderer);
    // Null unless the renderer is software, which also turns the layer off, since the layer is
    // copied directly between surfaces.
    mOutputPixels = !mSoftware ? nullptr : mOwnOutput ? mOwnOutput : window ? SDL_GetWindowSurface(window) : nullptr;
    mPictures.DrawOn(mOutputPixels);
    // A GPU's output holds nothing from one frame to the next: from the second paint on it is kept
    // in a texture (a screen painted once, the menu at start, never needs one).
    const bool first = !std::exchange(mPaintedBefore, true);
    SDL_Texture* output = mSoftware || first ? nullptr : mOutput.Fit(width, height);
    const bool kept = mSoftware || output;
    Survey(ui, gui);
    // The background is compared before the next line stores the new one; the other way round a
    // change of colour would go unnoticed.
    const RepaintPlanner::Plan plan = mPlanner.Next(mItems, mScreen, mBackground != background);
    mBackground = background;
    // Pixels that were not kept cannot be built on, so the next plan must not count on them.
    if (!kept) mPlanner.Forget();
    // PaintArea takes a layer that exists as one it may copy from, so it is dropped as soon as the
    // plan puts no items in it.
    if (plan.layerItems == 0 || !mOutputPixels) mLayer.reset();
    const std::span<const PixelRect> whole(&mScreen, 1);
    const std::span<const PixelRect> rects = plan.everything || !kept ? whole : plan.rects;
    SDL_SetRenderTarget(mRenderer, output);
    for (const PixelRect& rect : rects) PaintArea(ui, gui, background, rect, plan);
    mPictures.Clip(nullptr);
    if (output) {
        SDL_SetRenderTarget(mRenderer, nullptr);
        SDL_RenderCopy(mRenderer, output, nullptr, nullptr);
        // The copy covers the whole output, so all of it is reported as painted, even if only a
        // small rectangle changed in the texture. The returned span views mPainted and holds until
        // the next Render.
        mPainted.assign(whole.begin(), whole.end());
    } else {
        mPainted.assign(rects.begin(), rects.end());
    }
    mText.EndFrame();
    return mPainted;
}

void SdlGuiRenderer::Survey(const UiDrawList& ui, const GuiDrawList& gui) {
    mPictureNames.clear();
    for (const UiDrawItem& item : ui.Items())
        if (item.type == UiDrawItem::Type::Image && item.texture && item.color.a > 0.0f)
            mPictureNames.push_back(item.texture);
    for (const GuiDrawItem& item : gui.Items()) {
        if (item.Modulation().a <= 0.0f) continue;
        for (const Texture* texture : {item.background, item.image})
            if (texture) mPictureNames.push_back(&texture->name);
    }
    mTextures.Prepare(mPictureNames);
    // The retained UI changes seldom: its items are surveyed again (texts laid out) only when it or
    // the output did.
    Fingerprinter key;
    key.Add(UiDrawListFingerprint(ui));
    key.Add(mOutputPixels);
    // Width and height share one number, width in the upper 32 bits, so 720x1280 and 1280x720 give
    // different keys.
    key.Add(static_cast<std::uint64_t>(mScreen.width) << 32 | static_cast<std::uint32_t>(mScreen.height));
    if (mUiKey != key.Value()) {
        mItems.clear();
        mUi.Survey(ui, mItems);
        mUiItems = mItems.size();
        mUiKey = key.Value();
    }
    // Cuts off last frame's GUI items and keeps the UI ones in front. From here on index i means
    // GUI item i - mUiItems: with 5 UI items, entry 7 is GUI item 2.
    mItems.resize(mUiItems);
    for (std::size_t i = 0; i < gui.Items().size(); ++i) mItems.push_back(Survey(gui, i));
}

// The bounds must cover everything Paint draws for the item, because PaintItems skips it in areas
// they do not touch. A new kind of drawing in Paint therefore needs its bounds added here.
PaintedItem SdlGuiRenderer::Survey(const GuiDrawList& gui, std::size_t index) {
    const GuiDrawItem& item = gui.Items()[index];
    PaintedItem painted;
    painted.fingerprint = gui.ItemFingerprints()[index];
    const UiColor modulation = item.Modulation();
    if (modulation.a <= 0.0f) return painted;
    if (item.fill.a > 0.0f) painted.bounds = mPictures.FillBounds(item.rect);
    for (const auto& [texture, rect] : {std::pair{item.background, item.rect}, std::pair{item.image, item.imageRect}}) {
        if (!texture) continue;
        const SdlTextures::Picture& picture = mTextures.Get(texture->name);
        if (!picture.texture) continue;
        painted.bounds = painted.bounds.United(mPictures.CopyBounds(rect));
        if (!mPictures.CutsExactly(picture, rect, modulation)) painted.keepWhole = true;
        if (mPictures.BlendsLarge(picture, rect, modulation)) painted.heavy = true;
    }
    for (const GuiTextRun& run : gui.Runs(item)) {
        Vector2 size;
        if (mText.Get(run.text, run.fontSize, run.fontStyle, size))
            painted.bounds =
                painted.bounds.United(mPictures.CopyBounds({run.position.x, run.position.y, size.x, size.y}));
    }
    return painted;
}

// Fills one area in one of three ways: paint the lowest items and save them as the new layer, copy
// them back from the existing layer, or start from the plain background. The remaining items then
// go on top, beginning at `first`, so nothing already present is blended twice.
void SdlGuiRenderer::PaintArea(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background,
                               const PixelRect& area, const RepaintPlanner::Plan& plan) {
    std::size_t first = 0;
    if (plan.newLayer && mOutputPixels) {
        PaintBackground(background, area);
        PaintItems(ui, gui, 0, plan.layerItems, area);
        // SDL may still have drawing commands queued; they must reach the surface before its
        // pixels are read.
        SDL_RenderFlush(mRenderer);
        SDL_Surface& output = *mOutputPixels;
        if (!mLayer || mLayer->w != output.w || mLayer->h != output.h ||
            mLayer->format->format != output.format->format)
            mLayer.reset(SDL_CreateRGBSurfaceWithFormat(0, output.w, output.h, output.format->BitsPerPixel,
                                                        output.format->format));
        if (mLayer) CopyPixels(output, *mLayer, area);
        first = plan.layerItems;
    } else if (mLayer) {
        // Queued drawing has to land before the direct copy, or it would later be painted over the
        // restored pixels.
        SDL_RenderFlush(mRenderer);
        CopyPixels(*mLayer, *mOutputPixels, area);
        first = plan.layerItems;
    } else {
        PaintBackground(background, area);
    }
    PaintItems(ui, gui, first, mItems.size(), area);
}

void SdlGuiRenderer::PaintBackground(const UiColor& background, const PixelRect& area) {
    mPictures.Clip(&area);
    const SDL_Rect fill = SdlArea(area);
    // The background replaces the old pixels, even when it is translucent; blending is then
    // switched back on for the items.
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(mRenderer, SdlChannel(background.r), SdlChannel(background.g), SdlChannel(background.b),
                           SdlChannel(background.a));
    SDL_RenderFillRect(mRenderer, &fill);
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

void SdlGuiRenderer::PaintItems(const UiDrawList& ui, const GuiDrawList& gui, std::size_t first, std::size_t last,
                                const PixelRect& area) {
    // List order is stacking order, so items are painted from the lowest index up.
    for (std::size_t i = first; i < last; ++i) {
        if (!mItems[i].bounds.Intersects(area)) continue;
        if (i < mUiItems) {
            mUi.Paint(ui.Items()[i], area);
        } else {
            mPictures.Clip(&area);
            Paint(gui, gui.Items()[i - mUiItems]);
        }
    }
}

// Copies raw bytes, so both surfaces must share one pixel format. The area is first cut to what
// both contain. Rows are located by each surface's own pitch, which can be larger than the visible
// width: at 4 bytes a pixel, an area at x 3 and 10 wide copies 40 bytes from offset 12 of each
// row.
void SdlGuiRenderer::CopyPixels(SDL_Surface& from, SDL_Surface& to, const PixelRect& area) {
    const PixelRect within = area.Intersected({0, 0, std::min(from.w, to.w), std::min(from.h, to.h)});
    if (within.Empty()) return;
    const int pixel = from.format->BytesPerPixel;
    const auto bytes = static_cast<std::size_t>(within.width * pixel);
    for (int y = within.y; y < within.Bottom(); ++y)
        std::memcpy(static_cast<Uint8*>(to.pixels) + static_cast<std::ptrdiff_t>(y) * to.pitch + within.x * pixel,
                    static_cast<const Uint8*>(from.pixels) + static_cast<std::ptrdiff_t>(y) * from.pitch +
                        within.x * pixel,
                    bytes);
}

// Fill, background, image and texts are drawn in that order, each over the one before.
void SdlGuiRenderer::Paint(const GuiDrawList& list, const GuiDrawItem& item) {
    const UiColor modulation = item.Modulation();
    if (modulation.a <= 0.0f) return;
    if (item.fill.a > 0.0f) SdlFill(mRenderer, item.rect, item.fill * modulation);
    DrawPicture(item.background, item.rect, modulation);
    DrawPicture(item.image, item.imageRect, modulation);
    for (const GuiTextRun& run : list.Runs(item)) mText.Draw(run, modulation);
}

void SdlGuiRenderer::DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation) {
    if (texture) mPictures.Draw(mTextures.Get(texture->name), rect, modulation);
}

}  // namespace gsd
