#include "platform/sdl/SdlMixer.h"

#include <SDL.h>

#include <optional>

namespace gsd {

namespace {

// SDL_mixer 2's run-time name, the same for every 2.x release.
constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    return function != nullptr;
}

std::optional<SdlMixer> Open() {
    void* library = SDL_LoadObject(kLibrary);
    if (!library) return std::nullopt;
    SdlMixer mixer{};
    const bool bound = Bind(library, "Mix_OpenAudio", mixer.openAudio) &&
                       Bind(library, "Mix_AllocateChannels", mixer.allocateChannels) &&
                       Bind(library, "Mix_LoadWAV_RW", mixer.loadWav) &&
                       Bind(library, "Mix_PlayChannelTimed", mixer.playChannel) &&
                       Bind(library, "Mix_Volume", mixer.volume) && Bind(library, "Mix_HaltChannel", mixer.haltChannel) &&
                       Bind(library, "Mix_FreeChunk", mixer.freeChunk) &&
                       Bind(library, "Mix_CloseAudio", mixer.closeAudio);
    if (!bound) {
        SDL_UnloadObject(library);
        return std::nullopt;
    }
    return mixer;  // the library stays loaded until the process ends
}

}  // namespace

const SdlMixer* SdlMixer::Load() {
    static const std::optional<SdlMixer> mixer = Open();
    return mixer ? &*mixer : nullptr;
}

}  // namespace gsd
