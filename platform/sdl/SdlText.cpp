/*
 * Turns strings into cached white textures, keyed by text, font size and style. Measure, Get and
 * Draw all go through Lookup, which on a miss has Rasterise render the string with a font that
 * Font opens and keeps. EndFrame advances the frame count that Lookup stamps on entries and
 * destroys the stale ones, so a texture from Get must not be kept across it.
 */
#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "platform/engine/Debug.h"
#include "platform/sdl/SdlPaint.h"

namespace gsd {

std::size_t SdlText::KeyHash::operator()(const KeyView& k) const {
    const std::size_t h = std::hash<std::string_view>{}(k.text);
    return h ^ (static_cast<std::size_t>(k.fontSize) * 0x9e3779b97f4a7c15ull + static_cast<std::size_t>(k.style));
}

SdlText::SdlText(SDL_Renderer* renderer, FontFiles files) : mRenderer(renderer), mFiles(std::move(files)) {
    if (!mTtf.Ok()) {
        mFontsMissing = true;
        Debug::LogWarning(std::string("text not drawn: the font library did not start: ") + TTF_GetError());
    }
}

// Must run while the renderer is alive, since SDL_DestroyRenderer frees its textures too. The
// fonts close here, before mTtf, a member destroyed after this body, quits the library.
SdlText::~SdlText() {
    for (auto& [key, entry] : mEntries)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (auto& [key, font] : mFonts)
        if (font) TTF_CloseFont(font);
}

TTF_Font* SdlText::Font(int fontSize, FontStyle style) {
    if (mFontsMissing) return nullptr;
    // Size 14 gives 28 for regular and 29 for bold.
    const std::int64_t key = std::int64_t{fontSize} * 2 + (style == FontStyle::Bold ? 1 : 0);
    const auto it = mFonts.find(key);
    if (it != mFonts.end()) return it->second;
    TTF_Font* font = style == FontStyle::Bold ? TTF_OpenFont(mFiles.bold.c_str(), fontSize) : nullptr;
    if (!font) {
        font = TTF_OpenFont(mFiles.regular.c_str(), fontSize);
        if (!font) {
            // Stays set: later calls return null at once, so the warning is not repeated.
            mFontsMissing = true;
            Debug::LogWarning("text not drawn: no font at " + mFiles.regular + ": " + TTF_GetError());
            return nullptr;
        }
        if (style == FontStyle::Bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);  // no bold face: synthesised
    }
    mFonts.emplace(key, font);
    return font;
}

SdlText::Entry SdlText::Rasterise(std::string_view text, int fontSize, FontStyle style) {
    Entry entry;
    TTF_Font* font = Font(fontSize, style);
    if (!font) {
        entry.size = mFallback.Measure(text, fontSize, style);
        return entry;
    }
    entry.size = {0.0f, static_cast<float>(TTF_FontHeight(font))};
    // Empty text keeps the line height with zero width, and its null texture makes Draw skip it.
    if (text.empty()) return entry;
    const std::string owned(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, owned.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return entry;
    entry.texture = SDL_CreateTextureFromSurface(mRenderer, surface);
    entry.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    SDL_FreeSurface(surface);
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    ++mStats.rasterised;
    return entry;
}

// The reference survives later insertions, as unordered_map does not move its elements, but not
// the entry's eviction in EndFrame.
SdlText::Entry& SdlText::Lookup(std::string_view text, int fontSize, FontStyle style) {
    auto it = mEntries.find(KeyView{text, fontSize, style});
    if (it == mEntries.end()) {
        it = mEntries.emplace(Key{std::string(text), fontSize, style}, Rasterise(text, fontSize, style)).first;
    }
    it->second.lastUsed = mFrame;
    return it->second;
}

Vector2 SdlText::Measure(std::string_view text, int fontSize, FontStyle style) {
    return Lookup(text, fontSize, style).size;
}

SDL_Texture* SdlText::Get(std::string_view text, int fontSize, FontStyle style, Vector2& size) {
    const Entry& entry = Lookup(text, fontSize, style);
    size = entry.size;
    return entry.texture;
}

void SdlText::Draw(const GuiTextRun& run, const UiColor& modulation) {
    Vector2 size;
    SDL_Texture* texture = Get(run.text, run.fontSize, run.fontStyle, size);
    if (!texture) return;
    SdlCopy(mRenderer, texture, {run.position.x, run.position.y, size.x, size.y}, run.color * modulation);
}

void SdlText::EndFrame() {
    ++mFrame;
    // Sweep now and then; past the limit, keep only what the last frame drew.
    const bool overLimit = mEntries.size() > kSoftLimit;
    if (mFrame % kUnusedFrames != 0 && !overLimit) return;
    std::erase_if(mEntries, [&](auto& pair) {
        const std::int64_t unused = mFrame - pair.second.lastUsed;
        // Text used in frame 10 has unused 1 once mFrame is 11, so it stays even over the limit;
        // at 2 it goes if still over. Under the limit, the sweep at frame 120 spares text last
        // used in frame 1 (119) and drops that of frame 0 (120).
        if (unused < kUnusedFrames && !(overLimit && unused > 1)) return false;
        if (pair.second.texture) SDL_DestroyTexture(pair.second.texture);
        ++mStats.evicted;
        return true;
    });
}

SdlText::Stats SdlText::GetStats() const { return {mStats.rasterised, mStats.evicted, mEntries.size()}; }

}  // namespace gsd
