#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/sdl/AssetPath.h"
#include "platform/sdl/SdlMixer.h"

namespace gsd {

namespace {
constexpr int kChannels = 16;
}

SdlAudio::SdlAudio(std::filesystem::path assetRoot) : mRoot(std::move(assetRoot)) {}

bool SdlAudio::Open() {
    if (std::exchange(mTried, true)) return mOpen;
    // Left running until the process ends: quitting it joins the ALSA driver's device watcher, which
    // sleeps in 100 ms steps and so holds a quit back; closing the device below is all a quit needs.
    mMixer = SdlMixer::Load();
    if (!mMixer || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        mMixer->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Debug::LogWarning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    mOpen = true;
    mMixer->allocateChannels(kChannels);
    return true;
}

SdlAudio::~SdlAudio() {
    if (!mOpen) return;
    mMixer->haltChannel(-1);
    for (auto& [name, chunk] : mClips)
        if (chunk) mMixer->freeChunk(chunk);
    mMixer->closeAudio();
}

Mix_Chunk* SdlAudio::Load(const std::string& name) {
    const auto it = mClips.find(name);
    if (it != mClips.end()) return it->second;
    const std::string path = ResolveSound(mRoot, name).string();
    Mix_Chunk* chunk = mMixer->loadWav(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) Debug::LogWarning("sound not loaded: " + path + ": " + SDL_GetError());
    mClips.emplace(name, chunk);
    return chunk;
}

void SdlAudio::PlayOneShot(const AudioClip& clip, float volume) {
    if (!Open()) return;
    Mix_Chunk* chunk = Load(clip.name);
    if (!chunk) return;
    const int channel = mMixer->playChannel(-1, chunk, 0, -1);
    if (channel >= 0)
        mMixer->volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace gsd
