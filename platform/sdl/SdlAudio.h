#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioOutput.h"

struct Mix_Chunk;

namespace gsd {

// One-shot clips through SDL_mixer, loaded from the asset folder on first use and kept. Without
// a sound device it says so in one log line and stays silent; a clip that cannot be loaded is
// logged once and skipped.
class SdlAudio : public AudioOutput {
public:
    explicit SdlAudio(std::filesystem::path assetRoot);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void PlayOneShot(const AudioClip& clip, float volume) override;
    bool HasDevice() const { return mOpen; }

private:
    Mix_Chunk* Load(const std::string& name);

    std::filesystem::path mRoot;
    bool mOpen = false;
    std::unordered_map<std::string, Mix_Chunk*> mClips;  // null: failed
};

}  // namespace gsd
