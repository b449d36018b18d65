#include "platform/sdl/SdlGuiRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace gsd {

namespace {

Uint8 Byte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

SDL_FRect ToSdl(const UiRect& r) { return SDL_FRect{r.x, r.y, r.width, r.height}; }

void Modulate(SDL_Texture* texture, const UiColor& c) {
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

}  // namespace

SdlGuiRenderer::SdlGuiRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetRoot, FontFiles fonts)
    : mRenderer(renderer), mTextures(renderer, assetRoot), mText(renderer, std::move(fonts)) {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

void SdlGuiRenderer::Render(const GuiDrawList& list, const UiColor& background) {
    SDL_SetRenderDrawColor(mRenderer, Byte(background.r), Byte(background.g), Byte(background.b), Byte(background.a));
    SDL_RenderClear(mRenderer);
    for (const GuiDrawItem& item : list.Items()) Paint(list, item);
    mText.EndFrame();
}

void SdlGuiRenderer::Paint(const GuiDrawList& list, const GuiDrawItem& item) {
    const UiColor modulation = item.Modulation();
    if (modulation.a <= 0.0f) return;
    if (item.fill.a > 0.0f) Fill(item.rect, item.fill * modulation);
    DrawPicture(item.background, item.rect, modulation);
    DrawPicture(item.image, item.imageRect, modulation);
    for (const GuiTextRun& run : list.Runs(item)) {
        Vector2 size;
        SDL_Texture* texture = mText.Get(run.text, run.fontSize, run.fontStyle, size);
        if (!texture) continue;
        Modulate(texture, run.color * modulation);
        const SDL_FRect target{run.position.x, run.position.y, size.x, size.y};
        SDL_RenderCopyF(mRenderer, texture, nullptr, &target);
    }
}

void SdlGuiRenderer::DrawPicture(const Texture* texture, const UiRect& rect, const UiColor& modulation) {
    if (!texture) return;
    SDL_Texture* picture = mTextures.Get(texture->name);
    if (!picture) return;
    Modulate(picture, modulation);
    const SDL_FRect target = ToSdl(rect);
    SDL_RenderCopyF(mRenderer, picture, nullptr, &target);
}

void SdlGuiRenderer::Fill(const UiRect& rect, const UiColor& color) {
    SDL_SetRenderDrawColor(mRenderer, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    const SDL_FRect target = ToSdl(rect);
    SDL_RenderFillRectF(mRenderer, &target);
}

}  // namespace gsd
