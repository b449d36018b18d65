#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace gsd {

// Pan and zoom of the world camera: the wheel or a pinch zooms within limits that depend on the
// orientation; while zoomed in, a drag with the left button or one finger pans within a window
// that grows with the zoom; zoomed out to the start size, the camera glides back to its rest
// position. Off in the menu. The board and every panel are screen pixels, so they and their
// presses stay where they are; the camera moves only what lies in the world (the fireworks).
class CameraController : public Component {
public:
    explicit CameraController(Camera& camera) : mCamera(camera) {}

    float mPerspectiveZoomSpeed = 15.0f;
    float mPerspectiveTouchZoomSensitivity = 0.1f;
    float mPerspectiveMouseZoomSensitivity = 15.0f;
    float mMinPerspectiveFieldOfView = 20.0f;
    float mMaxPerspectiveFieldOfViewPortrait = 150.0f;
    float mMaxPerspectiveFieldOfViewLandscape = 150.0f;
    float mOrthographicZoomSpeed = 15.0f;
    float mOrthographicTouchZoomSensitivity = 0.1f;
    float mOrthographicMouseZoomSensitivity = 30.0f;
    float mMinOrthographicSize = 20.0f;
    float mMaxOrthographicSizePortrait = 110.0f;
    float mMaxOrthographicSizeLandscape = 70.0f;
    float mMoveSpeed = 15.0f;
    float mTouchMoveSensitivity = 0.2f;
    float mMouseMoveSensitivity = 2.0f;

    // The camera's rest: its size when not zoomed and its position then (scene configuration).
    float cameraStartOrthographicSize = 30.0f;
    float cameraStartFieldOfView = 60.0f;
    Vector2 cameraOffset;

    // Target size and position become the camera's current ones.
    void Reset();

    float TargetSize() const { return mZoom; }
    Vector2 TargetPosition() const { return mMove; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct Zoom {
        float speed;
        float touchSensitivity;
        float mouseSensitivity;
        float min;
        float max;
    };

    Zoom CurrentZoom() const;
    float StartSize() const;
    bool InMenu() const;
    void Rest();
    void TouchControls();
    void MouseControls();
    void ZoomBy(float amount);
    void ClampMove();

    Camera& mCamera;
    float mZoom = 0.0f;
    Vector2 mMove;
    Vector2 mMouseStartPos;
    Vector2 mMouseLastPos;
    Vector2 mTouchZeroLastPos;
    Vector2 mTouchOneLastPos;
};

}  // namespace gsd
