#pragma once

#include <vector>

#include "platform/frame/PixelRect.h"
#include "platform/frame/RepaintPlanner.h"
#include "platform/gui/TextLayout.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;

namespace gsd {

class SdlPictureDrawer;
class SdlText;
class SdlTextures;

// Paints a retained-mode UI draw list with the picture and text caches of its renderer: images
// by texture name multiplied by their colour (fitted in proportion when asked), plain rectangles
// where an image has no texture, and texts laid out by the GUI's text layout at their font size
// times the canvas scale; each item cut to its clip rectangle.
class SdlUiPainter {
public:
    SdlUiPainter(SDL_Renderer* renderer, SdlTextures& textures, SdlText& text, SdlPictureDrawer& pictures)
        : mRenderer(renderer), mTextures(textures), mText(text), mPictures(pictures) {}

    // What each item paints, as the repaint compares it, appended to `items`.
    void Survey(const UiDrawList& list, std::vector<PaintedItem>& items);
    // The item cut to `area` as well as to its own clip.
    void Paint(const UiDrawItem& item, const PixelRect& area);

private:
    // The whole pixels an item's clip covers (as SDL is given them).
    static PixelRect ClipOf(const UiDrawItem& item);
    // Where an image item draws its picture, fitted in proportion when asked.
    UiRect PictureRect(const UiDrawItem& item, int width, int height) const;
    const std::vector<GuiTextRun>& Layout(const UiDrawItem& item);
    void PaintImage(const UiDrawItem& item);
    void PaintText(const UiDrawItem& item);

    SDL_Renderer* mRenderer;
    SdlTextures& mTextures;
    SdlText& mText;
    SdlPictureDrawer& mPictures;
    std::vector<GuiTextRun> mRuns;  // reused from item to item
};

}  // namespace gsd
