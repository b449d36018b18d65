#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace gsd {

// Without a sound device: remembers what would have played, so tests can check it.
class HeadlessAudio : public AudioOutput {
public:
    struct Played {
        std::string clip;
        float volume;
    };

    void PlayOneShot(const AudioClip& clip, float volume) override;

    // The most recent plays, oldest first (bounded, so long simulations stay small).
    const std::vector<Played>& Recent() const { return mRecent; }
    std::size_t TotalPlayed() const { return mTotal; }
    void Clear();

private:
    static constexpr std::size_t kKept = 64;
    std::vector<Played> mRecent;
    std::size_t mTotal = 0;
};

}  // namespace gsd
