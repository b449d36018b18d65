#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui/GuiDrawList.h"
#include "platform/ui/UiDrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace gsd {

class SdlUiPainter;

// What lies at the bottom of a frame changes far less often than what is drawn over it: the
// retained-mode UI (backgrounds, panels) and the GUI's first items that drew the same as in the
// frame before (the empty grid, the dock) are painted over the background colour into a texture of
// the output's size when they change, and copied whole without blending otherwise, which costs a
// software renderer one opaque copy instead of every scaled, blended picture under the moving part.
class SdlBaseLayer {
public:
    using PaintGuiItem = std::function<void(const GuiDrawItem&)>;

    // `format`: the pixel format of the renderer's output (SDL_PIXELFORMAT_*; 0: its window's), so
    // that what is blended into the texture rounds as it would on the output.
    SdlBaseLayer(SDL_Renderer* renderer, SdlUiPainter& painter, std::uint32_t format);
    ~SdlBaseLayer();
    SdlBaseLayer(const SdlBaseLayer&) = delete;
    SdlBaseLayer& operator=(const SdlBaseLayer&) = delete;

    // Puts the background, the UI list and the GUI's first items on the renderer's output, as a
    // clear and a paint of them would, and answers how many GUI items that was; the caller paints
    // the rest. Paints directly when the renderer has no texture to paint into.
    std::size_t Draw(const UiDrawList& ui, const GuiDrawList& gui, const UiColor& background,
                     const PaintGuiItem& paint);
    // The texture's pixels are gone (the renderer's targets were reset): painted again next time.
    void Forget() { mKey.reset(); }

private:
    bool Prepare(int width, int height);
    // The GUI's first items that draw what they drew last frame.
    std::size_t UnchangedItems(const GuiDrawList& gui);
    void Paint(const UiDrawList& ui, const GuiDrawList& gui, std::size_t items, const UiColor& background,
               const PaintGuiItem& paint);

    SDL_Renderer* mRenderer;
    SdlUiPainter& mPainter;
    std::uint32_t mFormat;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::optional<std::uint64_t> mKey;  // the UI list and the background the texture holds
    std::size_t mItems = 0;             // the GUI items it holds over them
    std::vector<std::uint64_t> mLastItems;
};

}  // namespace gsd
