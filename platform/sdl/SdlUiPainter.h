#pragma once

#include <optional>
#include <vector>

#include "platform/gui/TextLayout.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;

namespace gsd {

class SdlText;
class SdlTextures;

// Paints a retained-mode UI draw list with the picture and text caches of its renderer: images
// by texture name multiplied by their colour (fitted in proportion when asked), plain rectangles
// where an image has no texture, and texts laid out by the GUI's text layout at their font size
// times the canvas scale; each item cut to its clip rectangle.
class SdlUiPainter {
public:
    SdlUiPainter(SDL_Renderer* renderer, SdlTextures& textures, SdlText& text)
        : mRenderer(renderer), mTextures(textures), mText(text) {}

    // Leaves clipping off when it returns.
    void Paint(const UiDrawList& list);

private:
    // False when the clip covers no whole pixel: the item shows nothing.
    bool ClipTo(const UiRect& clip);
    void PaintImage(const UiDrawItem& item);
    void PaintText(const UiDrawItem& item);

    SDL_Renderer* mRenderer;
    SdlTextures& mTextures;
    SdlText& mText;
    std::vector<GuiTextRun> mRuns;  // reused from item to item
    std::optional<UiRect> mClip;    // the one set on the renderer
};

}  // namespace gsd
