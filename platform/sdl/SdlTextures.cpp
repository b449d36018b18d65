#include "platform/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/engine/Debug.h"
#include "platform/sdl/AssetPath.h"

namespace gsd {

namespace {

bool EveryPixelOpaque(SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    bool opaque = true;
    for (int y = 0; y < rgba->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w && opaque; ++x) opaque = row[x * 4 + 3] == 255;
    }
    SDL_FreeSurface(rgba);
    return opaque;
}

// Pictures up to this many pixels keep their own (sparks, icons): a few kilobytes each.
constexpr int kKeptPixels = 64 * 64;

}  // namespace

SdlTextures::SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : mRenderer(renderer), mRoot(std::move(assetRoot)) {}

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
        picture.opaque = EveryPixelOpaque(surface);
        picture.texture = SDL_CreateTextureFromSurface(mRenderer, surface);
        picture.width = surface->w;
        picture.height = surface->h;
        if (surface->w * surface->h <= kKeptPixels)
            picture.pixels = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
    }
    if (!picture.texture) Debug::LogWarning("picture not loaded: " + path + ": " + IMG_GetError());
    return picture;
}

}  // namespace gsd
