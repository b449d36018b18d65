/*
 * Handles a UI draw list in two steps: Survey works out a fingerprint and the covered pixels of
 * each item, and Paint draws one item cut to a given area. Both take their geometry from ClipOf,
 * PictureRect and Layout, so the surveyed bounds follow the same rectangles as the painting.
 * Layout refills the shared mRuns, so its result lasts only until the next call.
 */
#include "platform/sdl/SdlUiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlPictureDrawer.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"

namespace gsd {

void SdlUiPainter::Survey(const UiDrawList& list, std::vector<PaintedItem>& items) {
    for (const UiDrawItem& item : list.Items()) {
        PaintedItem painted;
        painted.fingerprint = UiDrawItemFingerprint(item);
        const PixelRect clip = ClipOf(item);
        // An item that shows nothing still gets an entry, so the appended entries match the list
        // one for one.
        if (clip.Empty() || (item.type == UiDrawItem::Type::Image && item.color.a <= 0.0f)) {
            items.push_back(painted);
            continue;
        }
        if (item.type == UiDrawItem::Type::Text) {
            for (const GuiTextRun& run : Layout(item)) {
                Vector2 size;
                if (mText.Get(run.text, run.fontSize, run.fontStyle, size))
                    painted.bounds =
                        painted.bounds.United(mPictures.CopyBounds({run.position.x, run.position.y, size.x, size.y}));
            }
        } else if (!item.texture || item.texture->empty()) {
            painted.bounds = mPictures.FillBounds(item.rect);
        } else if (const SdlTextures::Picture& picture = mTextures.Get(*item.texture); picture.texture) {
            const UiRect rect = PictureRect(item, picture.width, picture.height);
            painted.bounds = mPictures.CopyBounds(rect);
            // SDL adds the part of a colour above 1 over the copy.
            const bool excess = item.color.r > 1.0f || item.color.g > 1.0f || item.color.b > 1.0f;
            // A colour such as (1.5, 1, 1) is painted twice, by mPictures.Draw and then by
            // SdlAddExcess, so both ways of drawing have to cut exactly before the picture may be
            // repainted in part.
            painted.keepWhole = !mPictures.CutsExactly(picture, rect, item.color) ||
                                (excess && !mPictures.SdlCutsExactly(picture, rect));
            painted.heavy = mPictures.BlendsLarge(picture, rect, item.color);
        }
        painted.bounds = painted.bounds.Intersected(clip);
        if (painted.bounds.Empty()) painted.bounds = {};
        items.push_back(painted);
    }
}

void SdlUiPainter::Paint(const UiDrawItem& item, const PixelRect& area) {
    const PixelRect clip = ClipOf(item).Intersected(area);
    if (clip.Empty()) return;  // SDL would read an empty clip as none
    mPictures.Clip(&clip);
    if (item.type == UiDrawItem::Type::Image) {
        PaintImage(item);
    } else {
        PaintText(item);
    }
}

PixelRect SdlUiPainter::ClipOf(const UiDrawItem& item) {
    // The edges are rounded and the size is their difference, so clips that share an edge also
    // share it in pixels. From 10.4 to 20.6 gives left 10 and width 11, where rounding the width
    // of 10.2 would give 10.
    const auto left = static_cast<int>(std::lround(item.clip.x));
    const auto top = static_cast<int>(std::lround(item.clip.y));
    return {left, top, static_cast<int>(std::lround(item.clip.Right())) - left,
            static_cast<int>(std::lround(item.clip.Bottom())) - top};
}

UiRect SdlUiPainter::PictureRect(const UiDrawItem& item, int width, int height) const {
    if (!item.preserveAspect) return item.rect;
    return UiFitPreservingAspect(item.rect, static_cast<float>(width), static_cast<float>(height));
}

const std::vector<GuiTextRun>& SdlUiPainter::Layout(const UiDrawItem& item) {
    const float scale = item.object ? UiCanvasScale(*item.object) : 1.0f;
    TextBlock block;
    // Whole pixels, and never below 1: size 14 at scale 1.5 gives 21, and a size that scales to
    // 0.3 still gives 1.
    block.fontSize = std::max(1, static_cast<int>(std::lround(item.fontSize * scale)));
    block.color = item.color;
    block.alignment = item.alignment;
    mRuns.clear();
    LayoutStyledText(item.runs, block, scale, item.rect, mText, &mRuns);
    return mRuns;
}

void SdlUiPainter::PaintImage(const UiDrawItem& item) {
    if (item.color.a <= 0.0f) return;
    if (!item.texture || item.texture->empty()) {
        SdlFill(mRenderer, item.rect, item.color);
        return;
    }
    const SdlTextures::Picture& picture = mTextures.Get(*item.texture);
    if (!picture.texture) return;
    const UiRect rect = PictureRect(item, picture.width, picture.height);
    mPictures.Draw(picture, rect, item.color);
    SdlAddExcess(mRenderer, picture.texture, rect, item.color);
}

void SdlUiPainter::PaintText(const UiDrawItem& item) {
    for (const GuiTextRun& run : Layout(item)) mText.Draw(run, UiColor{});
}

}  // namespace gsd
