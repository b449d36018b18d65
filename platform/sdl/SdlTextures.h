#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace gsd {

// The pictures of one renderer, loaded on first use from the asset folder and kept by name. A
// name with an extension is a file of the asset folder ("pictures/square.png"); a bare name is a
// picture as game code and scene files name it (TextureLibrary): "square" is pictures/square.png.
// A picture that cannot be loaded is logged once and drawn as nothing.
class SdlTextures {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;  // null: not loaded
        // Every pixel fully opaque: drawn at full opacity it may be copied without blending, which
        // a software renderer does several times faster.
        bool opaque = false;
        int width = 0;
        int height = 0;
        // With a software renderer, the texture's own pixels (ARGB8888), for drawing it without
        // the renderer; else null.
        SDL_Surface* pixels = nullptr;
    };

public:
    SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    const Picture& Get(const std::string& name);

private:
    Picture Load(const std::string& path);
    // A software renderer's texture holding the picture, readable in place.
    SDL_Texture* PixelTexture(SDL_Surface* decoded, Picture& picture);

    SDL_Renderer* mRenderer;
    bool mSoftware;
    std::filesystem::path mRoot;
    std::unordered_map<std::string, Picture> mLoaded;
};

}  // namespace gsd
