#include "platform/sdl/SdlUiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/frame/UiFrameDrawing.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTextures.h"

namespace gsd {

void SdlUiPainter::Paint(const UiDrawList& list) {
    for (const UiDrawItem& item : list.Items()) {
        if (!ClipTo(item.clip)) continue;
        if (item.type == UiDrawItem::Type::Image) {
            PaintImage(item);
        } else {
            PaintText(item);
        }
    }
    SDL_RenderSetClipRect(mRenderer, nullptr);
    mClip.reset();
}

bool SdlUiPainter::ClipTo(const UiRect& clip) {
    if (mClip == clip) return true;
    const auto left = static_cast<int>(std::lround(clip.x));
    const auto top = static_cast<int>(std::lround(clip.y));
    const SDL_Rect rect{left, top, static_cast<int>(std::lround(clip.Right())) - left,
                        static_cast<int>(std::lround(clip.Bottom())) - top};
    // SDL reads an empty clip rectangle as no clipping at all.
    if (rect.w <= 0 || rect.h <= 0) return false;
    SDL_RenderSetClipRect(mRenderer, &rect);
    mClip = clip;
    return true;
}

void SdlUiPainter::PaintImage(const UiDrawItem& item) {
    if (item.color.a <= 0.0f) return;
    if (!item.texture || item.texture->empty()) {
        SdlFill(mRenderer, item.rect, item.color);
        return;
    }
    const SdlTextures::Picture& picture = mTextures.Get(*item.texture);
    if (!picture.texture) return;
    UiRect rect = item.rect;
    if (item.preserveAspect) {
        int width = 0, height = 0;
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &width, &height);
        rect = UiFitPreservingAspect(rect, static_cast<float>(width), static_cast<float>(height));
    }
    SdlCopy(mRenderer, picture.texture, rect, item.color, picture.opaque);
    SdlAddExcess(mRenderer, picture.texture, rect, item.color);
}

void SdlUiPainter::PaintText(const UiDrawItem& item) {
    const float scale = item.object ? UiCanvasScale(*item.object) : 1.0f;
    TextBlock block;
    block.fontSize = std::max(1, static_cast<int>(std::lround(item.fontSize * scale)));
    block.color = item.color;
    block.alignment = item.alignment;
    mRuns.clear();
    LayoutStyledText(item.runs, block, scale, item.rect, mText, &mRuns);
    for (const GuiTextRun& run : mRuns) mText.Draw(run, UiColor{});
}

}  // namespace gsd
