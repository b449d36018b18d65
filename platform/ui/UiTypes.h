#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/Vector2.h"

namespace gsd {

// RGBA, each channel 0..1.
struct UiColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const UiColor&, const UiColor&) = default;
    friend UiColor operator*(const UiColor& x, const UiColor& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
};

// "#RGB", "#RRGGBB", "#RRGGBBAA" or one of the rich-text colour names ("red", "white", ...).
std::optional<UiColor> ParseUiColor(std::string_view text);

// A rectangle in screen pixels: origin top-left, y down.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < Right() && point.y >= y && point.y < Bottom();
    }
    UiRect Intersect(const UiRect& other) const;

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where text sits in its rectangle, and where a layout group puts its block of children.
enum class UiAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0 (left), 0.5 or 1 (right); 0 (top), 0.5 or 1 (bottom).
float HorizontalFraction(UiAlignment alignment);
float VerticalFraction(UiAlignment alignment);

std::optional<UiAlignment> ParseUiAlignment(std::string_view text);

}  // namespace gsd
