#pragma once

#include <filesystem>

#include "platform/gui/GuiDrawList.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"

struct SDL_Renderer;

namespace gsd {

// Paints GUI draw lists with one SDL renderer (a window's or a software one on a surface), with
// its own picture and text caches.
class SdlGuiRenderer {
public:
    SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts);

    // Clears to `background` and paints the list; the caller presents.
    void Render(const GuiDrawList& list, const UiColor& background);

    // For the scene's GUI, so layouts measure with the fonts that draw them.
    SdlText& Text() { return mText; }

private:
    void Paint(const GuiDrawList& list, const GuiDrawItem& item);
    void DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation);
    void Fill(const UiRect& rect, const UiColor& color);

    SDL_Renderer* mRenderer;
    SdlTextures mTextures;
    SdlText mText;
};

}  // namespace gsd
