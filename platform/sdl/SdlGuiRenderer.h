#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/sdl/SdlBaseLayer.h"
#include "platform/sdl/SdlUiPainter.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;

namespace gsd {

// Paints a frame with one SDL renderer (a window's or a software one on a surface), with its own
// picture and text caches: the retained-mode UI first, the immediate-mode GUI over it, what did
// not change of both kept as a layer between frames.
class SdlGuiRenderer {
public:
    // `outputFormat`: the pixel format the renderer paints (SDL_PIXELFORMAT_*; 0: its window's).
    SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                   std::uint32_t outputFormat = 0);

    // Clears to `background` and paints both lists; the caller presents.
    void Render(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background);

    // For the scene's GUI, so layouts measure with the fonts that draw them.
    SdlText& Text() { return mText; }
    // After the renderer lost its target textures' pixels.
    void ForgetLayers() { mBase.Forget(); }

private:
    void Paint(const GuiDrawList& list, const GuiDrawItem& item);
    void DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation);

    SDL_Renderer* mRenderer;
    SdlTextures mTextures;
    SdlText mText;
    SdlUiPainter mUi;
    SdlBaseLayer mBase;
};

}  // namespace gsd
