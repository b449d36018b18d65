#include "platform/sdl/SdlGuiRenderer.h"

#include <SDL.h>

#include "platform/sdl/SdlPaint.h"

namespace gsd {

SdlGuiRenderer::SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts,
                               std::uint32_t outputFormat)
    : mRenderer(renderer), mTextures(renderer, assetRoot), mText(renderer, std::move(fonts)),
      mUi(renderer, mTextures, mText), mBase(renderer, mUi, outputFormat) {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

void SdlGuiRenderer::Render(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background) {
    const std::size_t painted =
        mBase.Draw(ui, gui, background, [this, &gui](const GuiDrawItem& item) { Paint(gui, item); });
    for (std::size_t i = painted; i < gui.Items().size(); ++i) Paint(gui, gui.Items()[i]);
    mText.EndFrame();
}

void SdlGuiRenderer::Paint(const GuiDrawList& list, const GuiDrawItem& item) {
    const UiColor modulation = item.Modulation();
    if (modulation.a <= 0.0f) return;
    if (item.fill.a > 0.0f) SdlFill(mRenderer, item.rect, item.fill * modulation);
    DrawPicture(item.background, item.rect, modulation);
    DrawPicture(item.image, item.imageRect, modulation);
    for (const GuiTextRun& run : list.Runs(item)) mText.Draw(run, modulation);
}

void SdlGuiRenderer::DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation) {
    if (!texture) return;
    const SdlTextures::Picture& picture = mTextures.Get(texture->name);
    if (picture.texture) SdlCopy(mRenderer, picture.texture, rect, modulation, picture.opaque);
}

}  // namespace gsd
