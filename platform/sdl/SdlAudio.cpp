#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/sdl/AssetPath.h"
#include "platform/sdl/SdlSubsystem.h"

namespace gsd {

namespace {
constexpr int kChannels = 16;
}

SdlAudio::SdlAudio(std::filesystem::path assetRoot)
    : mRoot(std::move(assetRoot)), mSubsystem(std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO)) {
    if (!mSubsystem->Ok()) {
        Debug::LogWarning("no sound: " + mSubsystem->Error());
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Debug::LogWarning(std::string("no sound: ") + Mix_GetError());
        return;
    }
    mOpen = true;
    Mix_AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
    if (!mOpen) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : mClips)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
}

Mix_Chunk* SdlAudio::Load(const std::string& name) {
    const auto it = mClips.find(name);
    if (it != mClips.end()) return it->second;
    const std::string path = ResolveSound(mRoot, name).string();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) Debug::LogWarning("sound not loaded: " + path + ": " + Mix_GetError());
    mClips.emplace(name, chunk);
    return chunk;
}

void SdlAudio::PlayOneShot(const AudioClip& clip, float volume) {
    if (!mOpen) return;
    Mix_Chunk* chunk = Load(clip.name);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace gsd
