#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/frame/PixelRect.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// Conversions and calls that the painters of this folder share.

inline Uint8 SdlChannel(float channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// SDL's own rasteriser: its output keeps its pixels between frames (a surface, the window's own),
// and a picture it stretches is sampled differently once cut by a clip.
inline bool SdlRasterisesItself(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

inline SDL_FRect ToSdl(const UiRect& r) { return SDL_FRect{r.x, r.y, r.width, r.height}; }
inline SDL_Rect SdlArea(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// Multiplies what the texture draws by the colour, opacity included.
inline void SdlModulate(SDL_Texture* texture, const UiColor& c) {
    SDL_SetTextureColorMod(texture, SdlChannel(c.r), SdlChannel(c.g), SdlChannel(c.b));
    SDL_SetTextureAlphaMod(texture, SdlChannel(c.a));
}

// The texture stretched over the rectangle, multiplied by the colour. An opaque texture drawn at
// full opacity is copied without blending.
inline void SdlCopy(SDL_Renderer* renderer, SDL_Texture* texture, const UiRect& rect, const UiColor& color,
                    bool opaque = false) {
    SDL_SetTextureBlendMode(texture, opaque && color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SdlModulate(texture, color);
    const SDL_FRect target = ToSdl(rect);
    SDL_RenderCopyF(renderer, texture, nullptr, &target);
}

// The part of a colour above 1, which SdlCopy cannot show, added over its copy: the texture again
// in additive blending, so the sum is the texture multiplied by the whole colour.
inline void SdlAddExcess(SDL_Renderer* renderer, SDL_Texture* texture, const UiRect& rect, const UiColor& color) {
    const UiColor excess{std::max(color.r - 1.0f, 0.0f), std::max(color.g - 1.0f, 0.0f),
                         std::max(color.b - 1.0f, 0.0f), color.a};
    if (excess.r <= 0.0f && excess.g <= 0.0f && excess.b <= 0.0f) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    SdlModulate(texture, excess);
    const SDL_FRect target = ToSdl(rect);
    SDL_RenderCopyF(renderer, texture, nullptr, &target);
}

inline void SdlFill(SDL_Renderer* renderer, const UiRect& rect, const UiColor& color) {
    SDL_SetRenderDrawColor(renderer, SdlChannel(color.r), SdlChannel(color.g), SdlChannel(color.b),
                           SdlChannel(color.a));
    const SDL_FRect target = ToSdl(rect);
    SDL_RenderFillRectF(renderer, &target);
}

}  // namespace gsd
