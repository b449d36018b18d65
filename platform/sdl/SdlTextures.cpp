#include "platform/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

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
    : mRenderer(renderer), mSoftware(SdlRasterisesItself(renderer)), mRoot(std::move(assetRoot)) {
    IMG_Init(IMG_INIT_PNG);  // before any decoding thread: its first use sets up the PNG reader
}

SdlTextures::~SdlTextures() {
    for (auto& [name, picture] : mLoaded) Free(picture);
}

void SdlTextures::Free(Picture& picture) {
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    if (picture.pixels) SDL_FreeSurface(picture.pixels);
}

void SdlTextures::Prepare(std::span<const std::string* const> names) {
    ++mPaint;
    mMissing.clear();
    for (const std::string* name : names) {
        if (name->empty()) continue;
        if (const auto it = mLoaded.find(*name); it != mLoaded.end()) {
            it->second.lastPaint = mPaint;
        } else if (std::find_if(mMissing.begin(), mMissing.end(), [&](const std::string* m) { return *m == *name; }) ==
                   mMissing.end()) {
            mMissing.push_back(name);
        }
    }
    if (mMissing.empty()) return;
    LetGoOfUndrawn();
    // Decoding is most of a new screen's first paint: a few threads share it.
    std::vector<Decoded> decoded(mMissing.size());
    std::atomic<std::size_t> next{0};
    const auto decode = [&] {
        for (std::size_t i; (i = next++) < mMissing.size();) decoded[i] = Decode(*mMissing[i]);
    };
    const std::size_t helpers =
        std::min<std::size_t>({mMissing.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1, 3});
    {
        std::vector<std::jthread> threads;
        try {
            for (std::size_t i = 0; i < helpers; ++i)
                threads.emplace_back([&] {
                    decode();
                    SDL_TLSCleanup();  // SDL's error text of this thread, which it frees only for threads of its own
                });
        } catch (const std::system_error&) {
            // No thread to spare: those started and this one share the work.
        }
        decode();
    }
    for (std::size_t i = 0; i < mMissing.size(); ++i) {
        Picture& picture = mLoaded.emplace(*mMissing[i], Load(*mMissing[i], std::move(decoded[i]))).first->second;
        picture.lastPaint = mPaint;
    }
}

const SdlTextures::Picture& SdlTextures::Get(const std::string& name) {
    static const Picture kNone;
    if (name.empty()) return kNone;
    auto it = mLoaded.find(name);
    if (it == mLoaded.end()) it = mLoaded.emplace(name, Load(name, Decode(name))).first;
    it->second.lastPaint = mPaint;
    return it->second;
}

void SdlTextures::LetGoOfUndrawn() {
    std::size_t undrawn = 0;
    for (const auto& [name, picture] : mLoaded)
        if (picture.lastPaint != mPaint) undrawn += picture.bytes;
    while (undrawn > kKeptBytes) {
        auto oldest = mLoaded.end();
        for (auto it = mLoaded.begin(); it != mLoaded.end(); ++it)
            if (it->second.lastPaint != mPaint && it->second.bytes > 0 &&
                (oldest == mLoaded.end() || it->second.lastPaint < oldest->second.lastPaint))
                oldest = it;
        undrawn -= oldest->second.bytes;
        Free(oldest->second);
        mLoaded.erase(oldest);
    }
}

// Run on several threads at once: once set up, SDL_image's PNG reader keeps no state between
// pictures (it only sets again a flag already set), and SDL keeps each thread's error apart.
SdlTextures::Decoded SdlTextures::Decode(const std::string& name) const {
    Decoded decoded{IMG_Load(ResolvePicture(mRoot, name).string().c_str()), {}};
    if (!decoded.surface) decoded.error = IMG_GetError();
    return decoded;
}

SdlTextures::Picture SdlTextures::Load(const std::string& name, Decoded decoding) {
    Picture picture;
    SDL_Surface* decoded = decoding.surface;
    if (decoded) {
        picture.width = decoded->w;
        picture.height = decoded->h;
        picture.bytes = static_cast<std::size_t>(decoded->w) * static_cast<std::size_t>(decoded->h) * 4;
        if (mSoftware) {
            picture.texture = PixelTexture(decoded, picture);
        } else {
            picture.opaque = EveryPixelOpaque(decoded);
            picture.texture = SDL_CreateTextureFromSurface(mRenderer, decoded);
        }
        SDL_FreeSurface(decoded);
    }
    if (!picture.texture) {
        const std::string why = decoded ? std::string(SDL_GetError()) : decoding.error;
        Debug::LogWarning("picture not loaded: " + ResolvePicture(mRoot, name).string() + ": " + why);
        picture.bytes = 0;
    }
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
