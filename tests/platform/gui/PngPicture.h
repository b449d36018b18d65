/*
 * Loads a PNG into one surface, owned for the object's lifetime, and reads single pixels from it.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <stdexcept>

namespace gsd {

struct Rgba {
    int r, g, b, a;
};

// The picture of a PNG file, as RGBA, for tests that read back what was painted.
class PngPicture {
public:
    explicit PngPicture(const std::filesystem::path& path) {
        SDL_Surface* loaded = IMG_Load(path.string().c_str());
        if (!loaded) throw std::runtime_error(IMG_GetError());
        // The fixed RGBA32 byte order lets At read four bytes per pixel whatever the file's own
        // format.
        mSurface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~PngPicture() { SDL_FreeSurface(mSurface); }
    PngPicture(const PngPicture&) = delete;
    PngPicture& operator=(const PngPicture&) = delete;

    int Width() const { return mSurface->w; }
    int Height() const { return mSurface->h; }
    Rgba At(int x, int y) const {
        // Rows lie pitch bytes apart, which may exceed 4 * width. The caller keeps x and y inside
        // the picture.
        const auto* row = static_cast<const Uint8*>(mSurface->pixels) + y * mSurface->pitch;
        const Uint8* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* mSurface = nullptr;
};

}  // namespace gsd
