#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/frame/RepaintPlanner.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlLayer.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/sdl/SdlUiPainter.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace gsd {

// Paints a frame with one SDL renderer (a window's or a software one on a surface), with its own
// picture and text caches: the retained-mode UI over the background as a base, the immediate-mode
// GUI over it. Between frames it keeps the base, a layer of the GUI's leading items that have
// stayed the same, and the output, and paints again only the rectangles where the GUI changed
// (RepaintPlanner): a frame whose clock ticks costs the clock's few pixels.
class SdlGuiRenderer {
public:
    // `outputFormat`: the pixel format the renderer paints (SDL_PIXELFORMAT_*; 0: its window's);
    // `outputSurface`: the surface a software renderer paints, when it is not its window's.
    SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                   std::uint32_t outputFormat = 0, SDL_Surface* outputSurface = nullptr);

    // Brings the output to both lists over `background` and answers the rectangles of it that were
    // painted (all of it after a change of the base); the caller presents them. Valid until the
    // next call.
    std::span<const PixelRect> Render(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background);

    // For the scene's GUI, so layouts measure with the fonts that draw them.
    SdlText& Text() { return mText; }
    // After the renderer lost its target textures' pixels (or the output its own).
    void ForgetLayers() { mPlanner.Forget(); }

private:
    // What each GUI item paints, as the planner compares it.
    void Survey(const GuiDrawList& gui);
    PaintedItem Survey(const GuiDrawList& gui, std::size_t index);
    PixelRect CopyBounds(const UiRect& rect) const;
    PixelRect FillBounds(const UiRect& rect) const;
    // The base, then the layer and the output, each cut to its rectangles unless painted whole.
    void PaintBase(const UiDrawList& ui, const UiColor& background);
    void PaintOver(SDL_Texture* target, SDL_Texture* under, const GuiDrawList& gui, std::size_t first,
                   std::size_t last, std::span<const PixelRect> rects);
    void PaintItems(const GuiDrawList& gui, std::size_t first, std::size_t last, const PixelRect& within);
    // Without target textures: everything, straight on the output.
    void PaintDirectly(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background);
    void Paint(const GuiDrawList& list, const GuiDrawItem& item);
    void DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation);
    // A small stretched, blended picture (a spark) straight into the output's pixels, as SDL would
    // blend it; false where SDL must.
    bool BlendDirectly(const SdlTextures::Picture& picture, const UiRect& rect, const UiColor& modulation);

    SDL_Renderer* mRenderer;
    bool mSoftware;  // SDL's own rasteriser: the output keeps its pixels, stretched pictures cut unevenly
    SdlTextures mTextures;
    SdlText mText;
    SdlUiPainter mUi;
    SdlLayer mBase;
    SdlLayer mLayer;
    SdlLayer mOutput;  // where the output does not keep its pixels between frames
    RepaintPlanner mPlanner;
    std::vector<PaintedItem> mItems;
    std::vector<PixelRect> mPainted;
    PixelRect mScreen;
    std::optional<std::uint64_t> mBaseKey;  // the UI list and the background the base holds
    SDL_Surface* mOwnOutput;                // given, or null: the window's surface
    SDL_Surface* mOutputPixels = nullptr;   // a software renderer's output this frame
    const PixelRect* mDirectArea = nullptr;  // while painting on the output: the rectangle cut to
};

}  // namespace gsd
