#pragma once

#include "platform/frame/PixelRect.h"
#include "platform/sdl/SdlTextures.h"
#include "platform/ui/UiTypes.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace gsd {

// Draws pictures on a renderer's output, cut to a clip. On a software renderer's own pixels a
// stretched picture is drawn by SdlStretchDraw where that applies, so that a cut copy holds the
// pixels of the whole copy; SDL draws the rest, and a stretched copy it cuts samples other pixels
// than the whole one: such a copy must be drawn whole wherever it is drawn (CutsExactly false).
class SdlPictureDrawer {
public:
    explicit SdlPictureDrawer(SDL_Renderer* renderer);

    // The software renderer's output pixels for what follows; null: SDL draws every picture.
    void DrawOn(SDL_Surface* output) { mOutput = output; }
    // Cuts what follows, fills and texts included, to the rectangle; null: to nothing but the output.
    void Clip(const PixelRect* clip);

    // The pixels a copy or a fill of the rectangle covers: with SDL's own rasteriser each of
    // position and size cut to whole pixels, on a GPU a pixel to spare around for filtering.
    PixelRect CopyBounds(const UiRect& rect) const;
    PixelRect FillBounds(const UiRect& rect) const;
    // Whether the copy of the picture over the rectangle, cut by any clip, leaves inside it the
    // pixels of the copy drawn whole.
    bool CutsExactly(const SdlTextures::Picture& picture, const UiRect& rect, const UiColor& color) const;
    // The same for SDL's own copy of it (not stretched by a software renderer).
    bool SdlCutsExactly(const SdlTextures::Picture& picture, const UiRect& rect) const;
    // Whether the copy blends at least an eighth of a software renderer's output: worth keeping
    // blended where it stays the same.
    bool BlendsLarge(const SdlTextures::Picture& picture, const UiRect& rect, const UiColor& color) const;
    // The picture stretched over the rectangle, multiplied by the colour (channels above 1 count as 1).
    void Draw(const SdlTextures::Picture& picture, const UiRect& rect, const UiColor& color);

private:
    bool DrawsItself(const SdlTextures::Picture& picture, const PixelRect& at, const UiColor& color) const;

    SDL_Renderer* mRenderer;
    bool mSoftware;  // SDL's own rasteriser
    SDL_Surface* mOutput = nullptr;
    PixelRect mClip;
    bool mClipped = false;
};

}  // namespace gsd
