#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace gsd {

class SdlUiPainter;

// The retained-mode UI under the GUI (backgrounds, panels) changes far less often than the GUI over
// it: painted over the background colour into a texture of the output's size when it draws
// something new, and copied whole without blending otherwise, which costs a software renderer one
// opaque copy instead of the scaled, blended pictures.
class SdlUiLayer {
public:
    SdlUiLayer(SDL_Renderer* renderer, SdlUiPainter& painter) : mRenderer(renderer), mPainter(painter) {}
    ~SdlUiLayer();
    SdlUiLayer(const SdlUiLayer&) = delete;
    SdlUiLayer& operator=(const SdlUiLayer&) = delete;

    // Puts the background and the list on the renderer's output, as a clear and a paint of the
    // list would. Paints directly when the renderer has no texture to paint into.
    void Draw(const UiDrawList& list, const UiColor& background);
    // The texture's pixels are gone (the renderer's targets were reset): painted again next time.
    void Forget() { mKey.reset(); }

private:
    bool Prepare(int width, int height);
    void Paint(const UiDrawList& list, const UiColor& background);

    SDL_Renderer* mRenderer;
    SdlUiPainter& mPainter;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::optional<std::uint64_t> mKey;  // what the texture holds: the list and the background
};

}  // namespace gsd
