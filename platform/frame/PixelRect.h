#pragma once

#include <algorithm>

namespace gsd {

// A rectangle of whole pixels: origin top-left, y down; empty when either side is not positive.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(width) * height; }

    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    // Every pixel of `o` lies in this one (an empty `o` lies anywhere).
    bool Contains(const PixelRect& o) const {
        return o.Empty() || (x <= o.x && y <= o.y && o.Right() <= Right() && o.Bottom() <= Bottom());
    }
    PixelRect Intersected(const PixelRect& o) const {
        const int left = std::max(x, o.x), top = std::max(y, o.y);
        return {left, top, std::min(Right(), o.Right()) - left, std::min(Bottom(), o.Bottom()) - top};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect United(const PixelRect& o) const {
        if (o.Empty()) return *this;
        if (Empty()) return o;
        const int left = std::min(x, o.x), top = std::min(y, o.y);
        return {left, top, std::max(Right(), o.Right()) - left, std::max(Bottom(), o.Bottom()) - top};
    }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace gsd
