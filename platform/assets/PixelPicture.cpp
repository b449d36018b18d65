/*
 * Looks up one pixel and returns its channels as fractions, 255 becoming 1.0.
 */
#include "platform/assets/PixelPicture.h"

namespace gsd {

UiColor PixelPicture::FromBottomLeft(int x, int y) const {
    // Rows are stored top first: at height 4, y 0 reads row 3.
    const std::size_t at =
        (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at] / 255.0f, rgba[at + 1] / 255.0f, rgba[at + 2] / 255.0f, rgba[at + 3] / 255.0f};
}

}  // namespace gsd
