/*
 * Scales design pixels by the shorter screen side and measures positions from the screen's edges
 * or centre.
 */
#include "board_ui/Gu.h"

#include <algorithm>

#include "board_ui/ScreenUtil.h"

namespace gsd::Gu {

int Dim(float pixels, int screenWidth, int screenHeight) {
    const long long m = std::min(screenWidth, screenHeight);
    // The divisor grows in steps with the shorter side: at 1080 x 1920 it is 1250, so 45 design
    // pixels become 1080 * 45 / 1250 = 38, rounded down.
    const long long d = m < 1000 ? 1000 : (m < 2000 ? 1250 : 1500);
    return static_cast<int>(m * static_cast<long long>(pixels) / d);
}

int Dim(float pixels) { return Dim(pixels, ScreenUtil::width(), ScreenUtil::height()); }

int Left(float units) { return Dim(units); }
int Top(float units) { return Dim(units); }
int Right(float units) { return ScreenUtil::width() - Dim(units); }
int Bottom(float units) { return ScreenUtil::height() - Dim(units); }
int Center(float units) { return ScreenUtil::width() / 2 + Dim(units); }
int Middle(float units) { return ScreenUtil::height() / 2 + Dim(units); }

}  // namespace gsd::Gu
