#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/frame/RepaintPlanner.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlLayer.h"
#include "platform/sdl/SdlPictureDrawer.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/sdl/SdlUiPainter.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace gsd {

// Paints a frame with one SDL renderer (a window's or a software one on a surface), with its own
// picture and text caches: the retained-mode UI over the background, the immediate-mode GUI over
// it. The output keeps its pixels between frames, and only the rectangles where an item changed
// are painted again (RepaintPlanner): a frame whose clock ticks costs the clock's few pixels. A
// software renderer keeps a layer of what steady leading items paint when they blend large
// pictures, and starts each such rectangle from a copy of it.
class SdlGuiRenderer {
public:
    // `outputFormat`: the pixel format the renderer paints (SDL_PIXELFORMAT_*; 0: its window's);
    // `outputSurface`: the surface a software renderer paints, when it is not its window's.
    SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                   std::uint32_t outputFormat = 0, SDL_Surface* outputSurface = nullptr);

    // Brings the output to both lists over `background` and answers the rectangles of it that were
    // painted; the caller presents them. Valid until the next call.
    std::span<const PixelRect> Render(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background);

    // For the scene's GUI, so layouts measure with the fonts that draw them.
    SdlText& Text() { return mText; }
    // After the output lost its pixels: the next frame is painted whole.
    void ForgetPainted() { mPlanner.Forget(); }

private:
    // What each item paints, the UI's then the GUI's, as the planner compares them.
    void Survey(const UiDrawList& ui, const GuiDrawList& gui);
    PaintedItem Survey(const GuiDrawList& gui, std::size_t index);
    // The rectangle painted again: from the layer, or the background, and the items over it.
    void PaintArea(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background, const PixelRect& area,
                   const RepaintPlanner::Plan& plan);
    void PaintBackground(const UiColor& background, const PixelRect& area);
    // The items of [first, last) that meet the rectangle, cut to it.
    void PaintItems(const UiDrawList& ui, const GuiDrawList& gui, std::size_t first, std::size_t last,
                    const PixelRect& area);
    // Between the output and the layer, a rectangle's pixels as they are.
    void CopyPixels(SDL_Surface& from, SDL_Surface& to, const PixelRect& area);
    void Paint(const GuiDrawList& list, const GuiDrawItem& item);
    void DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation);

    SDL_Renderer* mRenderer;
    bool mSoftware;  // SDL's own rasteriser: the output keeps its pixels
    SdlTextures mTextures;
    SdlText mText;
    SdlPictureDrawer mPictures;
    SdlUiPainter mUi;
    SdlLayer mOutput;  // on a GPU, whose output does not keep its pixels between frames
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> mLayer;  // the software renderer's layer
    SDL_Surface* mOutputPixels = nullptr;  // the software renderer's, this frame
    RepaintPlanner mPlanner;
    std::vector<const std::string*> mPictureNames;  // of this paint
    std::vector<PaintedItem> mItems;                // the UI's, then the GUI's
    std::size_t mUiItems = 0;
    std::optional<std::uint64_t> mUiKey;  // the UI list and the output its items were surveyed for
    std::vector<PixelRect> mPainted;
    PixelRect mScreen;
    std::optional<UiColor> mBackground;  // the one painted last
    bool mPaintedBefore = false;
    SDL_Surface* mOwnOutput;  // given, or null: the window's surface
};

}  // namespace gsd
