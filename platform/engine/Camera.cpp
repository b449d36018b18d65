/*
 * Maps world points to GUI pixels in one chain: HalfHeight reduces either projection to world
 * units, PixelsPerUnit turns that into a scale, and WorldToScreen applies it to the offset from
 * the camera.
 */
#include "platform/engine/Camera.h"

#include <cmath>
#include <numbers>

namespace gsd {

Camera::~Camera() { GetScene().UnregisterInstance(this); }

void Camera::Awake() { GetScene().RegisterInstance(this); }

float Camera::Size() const { return projection == Projection::Orthographic ? orthographicSize : fieldOfView; }

void Camera::SetSize(float size) {
    if (projection == Projection::Orthographic)
        orthographicSize = size;
    else
        fieldOfView = size;
}

float Camera::HalfHeight() const {
    if (projection == Projection::Orthographic) return orthographicSize;
    const float halfAngle = fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f;
    return std::abs(position.z) * std::tan(halfAngle);
}

float Camera::PixelsPerUnit(float screenHeight) const {
    const float half = HalfHeight();
    // With half height 30 and a screen 600 pixels high, 300 / 30 gives 10 pixels per unit. A half
    // height of 0 gives 0 instead of a division by zero.
    return half > 0.0f ? screenHeight * 0.5f / half : 0.0f;
}

Vector2 Camera::WorldToScreen(const Vector3& world, float screenWidth, float screenHeight) const {
    const float scale = PixelsPerUnit(screenHeight);
    return {screenWidth * 0.5f + (world.x - position.x) * scale, screenHeight * 0.5f - (world.y - position.y) * scale};
}

}  // namespace gsd
