#pragma once

namespace gsd {

// Where the two grids stand on screen and how big a square is, for portrait and landscape.
struct BoardLayout {
    struct Input {
        int screenWidth;
        int screenHeight;
        int gridSize;
        int bannerHeight;  // 0 without a banner
        bool multiplayer;
        bool running;  // in landscape the own grid is centred for set-up and moves left when the match runs
    };

    int squareSize = 0;
    int myGridOffsetX = 0;
    int myGridOffsetY = 0;
    int opponentGridOffsetX = 0;
    int opponentGridOffsetY = 0;

    static BoardLayout Compute(const Input& in);
};

}  // namespace gsd
