/*
 * Fills a table of SDL_mixer's functions from the shared library at run time; Load hands out that
 * one table, or null when opening it failed.
 */
#include "platform/sdl/SdlMixer.h"

#include <SDL.h>

#include <optional>
#include <stdexcept>

#include "platform/system/SharedLibrary.h"

namespace gsd {

namespace {

// SDL_mixer 2's run-time name, the same for every 2.x release.
constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

// A std::runtime_error on the way gives an empty optional, so no caller gets a half-filled table.
std::optional<SdlMixer> Open() {
    try {
        const SharedLibrary library(kLibrary);
        SdlMixer mixer{};
        library.Bind("Mix_OpenAudio", mixer.openAudio);
        library.Bind("Mix_AllocateChannels", mixer.allocateChannels);
        library.Bind("Mix_LoadWAV_RW", mixer.loadWav);
        library.Bind("Mix_PlayChannelTimed", mixer.playChannel);
        library.Bind("Mix_Volume", mixer.volume);
        library.Bind("Mix_HaltChannel", mixer.haltChannel);
        library.Bind("Mix_FreeChunk", mixer.freeChunk);
        library.Bind("Mix_CloseAudio", mixer.closeAudio);
        return mixer;
    } catch (const std::runtime_error& error) {
        SDL_SetError("%s", error.what());
        return std::nullopt;
    }
}

}  // namespace

const SdlMixer* SdlMixer::Load() {
    // Runs Open once, on the first call. A failure is kept as well: later calls answer null
    // without trying to load again.
    static const std::optional<SdlMixer> mixer = Open();
    return mixer ? &*mixer : nullptr;
}

}  // namespace gsd
