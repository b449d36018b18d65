#include "platform/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/engine/Debug.h"
#include "platform/sdl/AssetPath.h"
#include "platform/sdl/SdlPaint.h"

namespace gsd {

namespace {

bool EveryPixelOpaque(SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
    // 32-bit pixels (as decoded with alpha, or in the texture) are read in place, others through a copy.
    SDL_Surface* read = surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface)
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!read) return false;
    const Uint32 alpha = read->format->Amask;
    bool opaque = true;
    for (int y = 0; y < read->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(read->pixels) + y * read->pitch);
        for (int x = 0; x < read->w && opaque; ++x) opaque = (row[x] & alpha) == alpha;
    }
    if (read != surface) SDL_FreeSurface(read);
    return opaque;
}

}  // namespace

SdlTextures::SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : mRenderer(renderer), mSoftware(SdlRasterisesItself(renderer)), mRoot(std::move(assetRoot)) {}

SdlTextures::~SdlTextures() {
    for (auto& [name, picture] : mLoaded) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
        if (picture.pixels) SDL_FreeSurface(picture.pixels);
    }
}

const SdlTextures::Picture& SdlTextures::Get(const std::string& name) {
    static const Picture kNone;
    if (name.empty()) return kNone;
    auto it = mLoaded.find(name);
    if (it == mLoaded.end()) it = mLoaded.emplace(name, Load(ResolvePicture(mRoot, name).string())).first;
    return it->second;
}

SdlTextures::Picture SdlTextures::Load(const std::string& path) {
    Picture picture;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface) {
        picture.width = surface->w;
        picture.height = surface->h;
        if (mSoftware) {
            picture.texture = PixelTexture(surface, picture);
        } else {
            picture.opaque = EveryPixelOpaque(surface);
            picture.texture = SDL_CreateTextureFromSurface(mRenderer, surface);
        }
        SDL_FreeSurface(surface);
    }
    if (!picture.texture) Debug::LogWarning("picture not loaded: " + path + ": " + IMG_GetError());
    return picture;
}

// The software renderer's texture is a surface of its own whose pixels stay where they are: a
// streaming texture hands them out, and the picture reads them from there, with no copy beside.
SDL_Texture* SdlTextures::PixelTexture(SDL_Surface* decoded, Picture& picture) {
    SDL_Texture* texture =
        SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, decoded->w, decoded->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    picture.pixels =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, decoded->w, decoded->h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    // Copied as it is, alpha included, from whatever layout it was decoded in.
    SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE);
    const bool copied = picture.pixels && SDL_BlitSurface(decoded, nullptr, picture.pixels, nullptr) == 0;
    SDL_UnlockTexture(texture);
    if (!copied) {
        if (picture.pixels) SDL_FreeSurface(picture.pixels);
        picture.pixels = nullptr;
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    picture.opaque = EveryPixelOpaque(picture.pixels);
    return texture;
}

}  // namespace gsd
