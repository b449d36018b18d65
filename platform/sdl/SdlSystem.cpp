/*
 * Passes web addresses and clipboard text to SDL, copying each view into a string first because
 * SDL needs a terminating null.
 */
#include "platform/sdl/SdlSystem.h"

#include <SDL.h>

#include "platform/sdl/SdlSubsystem.h"

namespace gsd {

bool SdlUrlOpener::OpenURL(std::string_view url) {
    if (url.empty()) return false;
    return SDL_OpenURL(std::string(url).c_str()) == 0;
}

SdlClipboard::SdlClipboard() : mVideo(std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO)) {}

SdlClipboard::~SdlClipboard() = default;

bool SdlClipboard::SetText(std::string_view text) {
    return mVideo->Ok() && SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::string SdlClipboard::Text() const {
    if (!mVideo->Ok()) return {};
    // SDL allocates this text, so it is copied out and released with SDL_free.
    char* text = SDL_GetClipboardText();
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

}  // namespace gsd
