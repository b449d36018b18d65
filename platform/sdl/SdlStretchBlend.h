#pragma once

#include <SDL.h>

namespace gsd {

// Blends a small picture stretched over a rectangle of a surface, tinted, to the same pixels SDL's
// software renderer makes of a texture copied there with that colour and alpha modulation and alpha
// blending, for a fraction of its work: two pixels at a time in SSE2 lanes, and pairs of clear pixels
// passed over. `picture` is ARGB8888; `target` one of the 32-bit RGB layouts. False, with nothing
// drawn, where it does not apply: other formats or processors, a picture drawn at its own size, a
// rectangle not wholly inside the target.
bool SdlStretchBlend(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint);

}  // namespace gsd
