#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace gsd {

// The pictures of one renderer, loaded on first use from the asset folder and kept by name. A
// picture that cannot be loaded is logged once and drawn as nothing.
class SdlTextures {
public:
    SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    SDL_Texture* Get(const std::string& name);

private:
    SDL_Renderer* mRenderer;
    std::filesystem::path mRoot;
    std::unordered_map<std::string, SDL_Texture*> mLoaded;  // null: failed
};

}  // namespace gsd
