/*
 * Reads a picture file into tightly packed rows of four bytes a pixel, whatever format the file
 * decodes to, and throws std::runtime_error when loading or converting fails.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <stdexcept>

#include "platform/assets/PixelPicture.h"

namespace gsd {

// Decoded by SDL_image: the one reader of every picture the game shows.
PixelPicture ReadPixelPicture(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) throw std::runtime_error("picture " + file.string() + " cannot be read: " + IMG_GetError());
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any byte order.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the check, so a failed conversion does not leak it.
    SDL_FreeSurface(loaded);
    if (!surface) throw std::runtime_error("picture " + file.string() + " cannot be converted: " + SDL_GetError());
    PixelPicture picture;
    picture.width = surface->w;
    picture.height = surface->h;
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    picture.rgba.resize(rowBytes * static_cast<std::size_t>(surface->h));
    // Copied row by row, since the surface's pitch may be longer than the pixels of a row.
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(picture.rgba.data() + rowBytes * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, rowBytes);
    SDL_FreeSurface(surface);
    return picture;
}

}  // namespace gsd
