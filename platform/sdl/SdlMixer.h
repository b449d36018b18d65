#pragma once

#include <SDL_mixer.h>

namespace gsd {

// The calls of SDL_mixer the game makes, from the library loaded when the first clip plays rather
// than with the program: its decoders bring a dozen libraries that a game playing no sound never
// needs at start.
struct SdlMixer {
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_LoadWAV_RW) loadWav;
    decltype(&Mix_PlayChannelTimed) playChannel;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_CloseAudio) closeAudio;

    // The library, loaded on the first call and kept; null, with SDL's error set, where it is missing.
    static const SdlMixer* Load();
};

}  // namespace gsd
