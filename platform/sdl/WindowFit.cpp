#include "platform/sdl/WindowFit.h"

#include <algorithm>
#include <cstdint>

namespace gsd {

WindowSize FitWindowSize(WindowSize wanted, WindowSize area) {
    if (area.width <= 0 || area.height <= 0) return wanted;
    if (wanted.width <= area.width && wanted.height <= area.height) return wanted;
    const std::int64_t w = wanted.width;
    const std::int64_t h = wanted.height;
    WindowSize fitted = area;
    if (w * area.height <= h * area.width)
        fitted.width = static_cast<int>(w * area.height / h);  // the height binds
    else
        fitted.height = static_cast<int>(h * area.width / w);
    fitted.width = std::max(1, fitted.width);
    fitted.height = std::max(1, fitted.height);
    // Rounding down must not square a portrait window: a square screen counts as landscape.
    if (wanted.width < wanted.height && fitted.width >= fitted.height && fitted.height > 1)
        fitted.width = fitted.height - 1;
    return fitted;
}

}  // namespace gsd
