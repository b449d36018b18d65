#pragma once

namespace gsd {

// A two-float vector. Grid cells use x = column, y = row.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace gsd
