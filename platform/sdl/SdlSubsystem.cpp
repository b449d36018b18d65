/*
 * Each constructor records whether its start succeeded, and the destructor gives back only a start
 * that did, which keeps the libraries' counts balanced.
 */
#include "platform/sdl/SdlSubsystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace gsd {

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : mFlags(flags), mOk(SDL_InitSubSystem(flags) == 0) {
    if (!mOk) mError = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
    if (mOk) SDL_QuitSubSystem(mFlags);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

TtfLibrary::TtfLibrary() : mOk(TTF_Init() == 0) {}

TtfLibrary::~TtfLibrary() {
    if (mOk) TTF_Quit();
}

}  // namespace gsd
