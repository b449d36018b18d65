#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace gsd {

// The pictures of one renderer, loaded when a paint first draws them and kept by name while they
// are drawn; those no paint draws any more are let go, the least recently drawn first, once they
// hold more than kKeptBytes. A name with an extension is a file of the asset folder
// ("pictures/square.png"); a bare name is a picture as game code and scene files name it
// (TextureLibrary): "square" is pictures/square.png. A picture that cannot be loaded is logged
// once and drawn as nothing.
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
        std::size_t bytes = 0;
        std::uint64_t lastPaint = 0;  // the last paint that drew it
    };

    // What pictures no paint draws may hold before they are let go: small ones stay, a screen's
    // background goes with its screen.
    static constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

    SdlTextures(SDL_Renderer* renderer, std::filesystem::path assetRoot);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    // Readies the pictures a new paint draws: lets go of those no longer drawn beyond kKeptBytes,
    // then decodes the ones not loaded yet, several at once.
    void Prepare(std::span<const std::string* const> names);
    // A picture of this paint (loaded now if Prepare was not told of it).
    const Picture& Get(const std::string& name);
    // Whether the picture is loaded (or known not to load).
    bool Holds(const std::string& name) const { return mLoaded.contains(name); }

private:
    struct Decoded {
        SDL_Surface* surface = nullptr;
        std::string error;  // why not, when null
    };

    Decoded Decode(const std::string& name) const;
    // Frees the decoded surface.
    Picture Load(const std::string& name, Decoded decoded);
    // A software renderer's texture holding the picture, readable in place.
    SDL_Texture* PixelTexture(SDL_Surface* decoded, Picture& picture);
    void LetGoOfUndrawn();
    static void Free(Picture& picture);

    SDL_Renderer* mRenderer;
    bool mSoftware;
    std::filesystem::path mRoot;
    std::unordered_map<std::string, Picture> mLoaded;
    std::uint64_t mPaint = 0;
    std::vector<const std::string*> mMissing;  // reused from paint to paint
};

}  // namespace gsd
