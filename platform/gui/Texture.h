#pragma once

#include <array>
#include <string>

namespace gsd {

// A picture of the scene. The rendering backend attaches its pixels; game code only passes it on.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
};

// One picture per board theme: element 0 normal, element 1 white.
using TextureArray = std::array<const Texture*, 2>;

}  // namespace gsd
