#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gui/TextLayout.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/sdl/SdlSubsystem.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace gsd {

// The two font files: found by path, so any installed font can stand in.
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// Text of one renderer: each string is rasterised once per font size and style, in white, and
// kept as a texture; colour and opacity are applied when it is drawn, so a tint never costs a new
// raster. Entries unused for a while are evicted. Measuring goes through the same cache, so what
// is measured is what is drawn. Without a usable font it logs once and falls back to the
// headless estimate, drawing no text.
class SdlText : public TextMeasurer {
public:
    struct Stats {
        std::uint64_t rasterised = 0;
        std::uint64_t evicted = 0;
        std::size_t cached = 0;
    };

    SdlText(SDL_Renderer* renderer, FontFiles files);
    ~SdlText() override;
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    Vector2 Measure(std::string_view text, int fontSize, FontStyle style) override;
    // The white texture of the text and its size in pixels; null for empty text or without a font.
    SDL_Texture* Get(std::string_view text, int fontSize, FontStyle style, Vector2& size);
    // Paints the run at its place in its colour times `modulation`.
    void Draw(const GuiTextRun& run, const UiColor& modulation);

    // After each drawn frame: counts frames and evicts what has gone unused.
    void EndFrame();
    Stats GetStats() const;

    static constexpr std::int64_t kUnusedFrames = 120;
    static constexpr std::size_t kSoftLimit = 512;

private:
    struct Key {
        std::string text;
        int fontSize;
        FontStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyView {
        std::string_view text;
        int fontSize;
        FontStyle style;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const;
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.fontSize, k.style}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        static KeyView View(const Key& k) { return {k.text, k.fontSize, k.style}; }
        static KeyView View(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const KeyView x = View(a), y = View(b);
            return x.text == y.text && x.fontSize == y.fontSize && x.style == y.style;
        }
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        Vector2 size;
        std::int64_t lastUsed = 0;
    };

    TTF_Font* Font(int fontSize, FontStyle style);
    Entry& Lookup(std::string_view text, int fontSize, FontStyle style);
    Entry Rasterise(std::string_view text, int fontSize, FontStyle style);

    TtfLibrary mTtf;
    SDL_Renderer* mRenderer;
    FontFiles mFiles;
    std::unordered_map<std::int64_t, TTF_Font*> mFonts;  // size * 2 + bold; null: failed
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> mEntries;
    MonospaceMeasurer mFallback;
    bool mFontsMissing = false;
    std::int64_t mFrame = 0;
    Stats mStats;
};

}  // namespace gsd
