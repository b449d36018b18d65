#pragma once

#include "platform/engine/Vector3.h"

namespace gsd {

// An object of the scene's world, seen through the camera: where it is, how far it is turned about
// the viewing axis, and whether it takes part in the frame.
struct WorldObject {
    bool active = true;
    Vector3 position;
    float angle = 0.0f;  // degrees about z, counter-clockwise on screen
};

}  // namespace gsd
