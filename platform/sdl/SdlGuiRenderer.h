#pragma once

#include <filesystem>

#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/sdl/SdlUiLayer.h"
#include "platform/sdl/SdlUiPainter.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;

namespace gsd {

// Paints a frame with one SDL renderer (a window's or a software one on a surface), with its own
// picture and text caches: the retained-mode UI first (kept as a layer between frames), the
// immediate-mode GUI over it.
class SdlGuiRenderer {
public:
    SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts);

    // Clears to `background` and paints both lists; the caller presents.
    void Render(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background);

    // For the scene's GUI, so layouts measure with the fonts that draw them.
    SdlText& Text() { return mText; }
    // After the renderer lost its target textures' pixels.
    void ForgetLayers() { mUiLayer.Forget(); }

private:
    void Paint(const GuiDrawList& list, const GuiDrawItem& item);
    void DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation);

    SDL_Renderer* mRenderer;
    SdlTextures mTextures;
    SdlText mText;
    SdlUiPainter mUi;
    SdlUiLayer mUiLayer;
};

}  // namespace gsd
