#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace gsd {

// A picture of the output's size in the output's pixel format, painted into and copied back pixel
// for pixel (what it holds replaces what lies under it, alpha included), so that what is blended
// into it rounds as it would on the output.
class SdlLayer {
public:
    // `format`: the output's pixel format (SDL_PIXELFORMAT_*; 0: the renderer's window's).
    SdlLayer(SDL_Renderer* renderer, std::uint32_t format);
    ~SdlLayer();
    SdlLayer(const SdlLayer&) = delete;
    SdlLayer& operator=(const SdlLayer&) = delete;

    // The texture, made anew when the size differs from the last; null when the renderer cannot
    // make one.
    SDL_Texture* Fit(int width, int height);
    // Whether a texture of that size is already there (its pixels kept).
    bool Holds(int width, int height) const { return mTexture && width == mWidth && height == mHeight; }
    void Release();

private:
    SDL_Renderer* mRenderer;
    std::uint32_t mFormat;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace gsd
