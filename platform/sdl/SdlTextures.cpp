#include "platform/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/engine/Debug.h"
#include "platform/sdl/AssetPath.h"

namespace gsd {

SdlTextures::SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : mRenderer(renderer), mRoot(std::move(assetRoot)) {}

SdlTextures::~SdlTextures() {
    for (auto& [name, texture] : mLoaded)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* SdlTextures::Get(const std::string& name) {
    if (name.empty()) return nullptr;
    const auto it = mLoaded.find(name);
    if (it != mLoaded.end()) return it->second;
    const std::string path = ResolveAsset(mRoot, name).string();
    SDL_Texture* texture = IMG_LoadTexture(mRenderer, path.c_str());
    if (!texture) Debug::LogWarning("picture not loaded: " + path + ": " + IMG_GetError());
    mLoaded.emplace(name, texture);
    return texture;
}

}  // namespace gsd
