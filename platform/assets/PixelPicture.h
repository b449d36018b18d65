#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace gsd {

// A picture whose colours code reads: 8-bit RGBA, top row first.
struct PixelPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The pixel (x, y) counted from the bottom-left corner, which Contains.
    UiColor FromBottomLeft(int x, int y) const;
};

// Throws std::runtime_error naming the file when it is missing or no picture.
PixelPicture ReadPixelPicture(const std::filesystem::path& file);

}  // namespace gsd
