/*
 * Fixes the square size first and then derives the grid offsets from the resulting edge length,
 * with margins scaled to the screen by Gu::Dim. Portrait lays both grids on the same spot and
 * ignores the banner, multiplayer and running inputs; landscape sets the opponent's grid against
 * the right margin.
 */
#include "board_ui/BoardLayout.h"

#include <algorithm>

#include "board_ui/Gu.h"

namespace gsd {

BoardLayout BoardLayout::Compute(const Input& in) {
    const int w = in.screenWidth;
    const int h = in.screenHeight;
    const auto dim = [&](float pixels) { return Gu::Dim(pixels, w, h); };
    const bool largeScreen = std::min(w, h) > 1000;
    BoardLayout layout;

    if (w < h) {
        const double f = largeScreen ? 1.35 : 1.0;
        layout.squareSize = static_cast<int>(((w - dim(20)) / in.gridSize) / f);
        // The edge comes from the truncated square size, so centring uses the real width: 10
        // squares of 71.9 become 71 each and 710 in all.
        const int g = layout.squareSize * in.gridSize;
        layout.myGridOffsetX = (w - g) / 2;
        layout.myGridOffsetY = dim(100) + (h - g) / 2;
        layout.opponentGridOffsetX = layout.myGridOffsetX;
        layout.opponentGridOffsetY = layout.myGridOffsetY;
        return layout;
    }

    double base = 0.0;
    if (in.bannerHeight == 0) {
        const int e = h > 700 ? dim(70) : 0;
        base = (h - dim(200) - e) / in.gridSize;
    } else {
        base = static_cast<double>((h - dim(140)) - in.bannerHeight) / in.gridSize;
    }
    const double f = (in.multiplayer || largeScreen) ? 1.35 : 1.0;
    layout.squareSize = static_cast<int>(base / f);
    const int g = layout.squareSize * in.gridSize;
    layout.myGridOffsetX = in.running ? dim(20) : (w - g) / 2;
    layout.myGridOffsetY = dim(55) + (h - in.bannerHeight - g) / 2;
    layout.opponentGridOffsetX = w - dim(20) - g;
    layout.opponentGridOffsetY = layout.myGridOffsetY;
    return layout;
}

}  // namespace gsd
