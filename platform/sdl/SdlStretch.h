#pragma once

#include <SDL.h>

namespace gsd {

// How a stretched picture meets what lies under it: replacing it (SDL's blend mode none, for an
// opaque picture at full opacity) or blended by its alpha.
enum class SdlStretchMix { Replace, Blend };

// Draws the part inside `clip` of a picture stretched over `rect` of a surface, tinted, to the same
// pixels SDL's software renderer makes of a texture copied over the whole rectangle with that colour
// and alpha modulation: every pixel sampled where the whole copy samples it, which SDL itself does
// not do once a clip cuts the copy. Several times faster than SDL: two pixels at a time in SSE2
// lanes, and in a blend pairs of clear pixels passed over. `picture` is ARGB8888; `target` one of
// the 32-bit RGB layouts. False, with nothing drawn, where it does not apply: other formats or
// processors, a picture drawn at its own size (SDL cuts that exactly), a rectangle not wholly inside
// the target, a replacing copy that is not at full opacity.
bool SdlStretchDraw(const SDL_Surface& picture, SDL_Surface& target, const SDL_Rect& rect, const SDL_Rect& clip,
                    SDL_Color tint, SdlStretchMix mix);
// Whether SdlStretchDraw draws that copy.
bool SdlStretchApplies(const SDL_Surface& picture, const SDL_Surface& target, const SDL_Rect& rect, SDL_Color tint,
                       SdlStretchMix mix);

}  // namespace gsd
