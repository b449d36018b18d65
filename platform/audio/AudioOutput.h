#pragma once

#include <string>

namespace gsd {

// A sound clip of the scene, named by its asset.
struct AudioClip {
    std::string name;
};

// Plays clips once, over whatever is already playing.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
};

}  // namespace gsd
