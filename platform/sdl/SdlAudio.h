#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/audio/AudioOutput.h"

struct Mix_Chunk;

namespace gsd {

struct SdlMixer;

// One-shot clips through SDL_mixer, loaded from the asset folder on first use and kept. The sound
// device, and SDL_mixer itself, open with the first clip, not at start, where nothing plays yet. Without a device it
// says so in one log line and stays silent; a clip that cannot be loaded is logged once and skipped.
class SdlAudio : public AudioOutput {
public:
    explicit SdlAudio(std::filesystem::path assetRoot);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void PlayOneShot(const AudioClip& clip, float volume) override;
    // Whether a clip opened the device.
    bool HasDevice() const { return mOpen; }

private:
    bool Open();
    Mix_Chunk* Load(const std::string& name);

    std::filesystem::path mRoot;
    const SdlMixer* mMixer = nullptr;
    bool mTried = false;
    bool mOpen = false;
    std::unordered_map<std::string, Mix_Chunk*> mClips;  // null: failed
};

}  // namespace gsd
