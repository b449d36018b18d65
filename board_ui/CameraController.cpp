#include "board_ui/CameraController.h"

#include <algorithm>
#include <cmath>

#include "board_ui/ScreenUtil.h"
#include "core/GameController.h"
#include "platform/engine/Scene.h"

namespace gsd {

namespace {

// A desktop's mouse axes report a tenth of a unit per pixel of movement and per notch of the wheel.
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelAxisPerNotch = 0.1f;

// Closer than this to its target, a gliding value takes the target.
constexpr float kSettled = 1e-3f;

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

float Settled(float value, float target) { return std::abs(value - target) < kSettled ? target : value; }

}  // namespace

CameraController::Zoom CameraController::CurrentZoom() const {
    const bool portrait = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait;
    if (mCamera.projection == Camera::Projection::Orthographic)
        return {mOrthographicZoomSpeed, mOrthographicTouchZoomSensitivity, mOrthographicMouseZoomSensitivity,
                mMinOrthographicSize, portrait ? mMaxOrthographicSizePortrait : mMaxOrthographicSizeLandscape};
    return {mPerspectiveZoomSpeed, mPerspectiveTouchZoomSensitivity, mPerspectiveMouseZoomSensitivity,
            mMinPerspectiveFieldOfView,
            portrait ? mMaxPerspectiveFieldOfViewPortrait : mMaxPerspectiveFieldOfViewLandscape};
}

float CameraController::StartSize() const {
    return mCamera.projection == Camera::Projection::Orthographic ? cameraStartOrthographicSize
                                                                   : cameraStartFieldOfView;
}

void CameraController::Reset() {
    mZoom = mCamera.Size();
    mMove = {mCamera.position.x, mCamera.position.y};
}

void CameraController::Start() { Reset(); }

bool CameraController::InMenu() const {
    const GameController* controller = GameController::Instance();
    return !controller || controller->gameState == GameController::GameState::Menu;
}

// Nothing would switch the controller on again once off, so in the menu it stays enabled but idle,
// with the camera at rest for the next match.
void CameraController::Rest() {
    mCamera.SetSize(StartSize());
    mCamera.position.x = cameraOffset.x;
    mCamera.position.y = cameraOffset.y;
    Reset();
}

void CameraController::Update() {
    if (InMenu()) {
        Rest();
        return;
    }
    if (GetScene().GetInput().TouchCount() > 0)
        TouchControls();
    else
        MouseControls();
}

void CameraController::TouchControls() {
    const Input& input = GetScene().GetInput();
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        if (touch.phase == TouchPhase::Began) mTouchZeroLastPos = touch.position;
        if (touch.phase != TouchPhase::Moved) return;
        const float scale = mCamera.Size() / StartSize() * mTouchMoveSensitivity;
        mMove.x += (mTouchZeroLastPos.x - touch.position.x) * scale;
        mMove.y += (mTouchZeroLastPos.y - touch.position.y) * scale;
        mTouchZeroLastPos = touch.position;
        ClampMove();
    } else if (input.TouchCount() == 2) {
        const Touch& zero = input.GetTouch(0);
        const Touch& one = input.GetTouch(1);
        if (zero.phase == TouchPhase::Began) mTouchZeroLastPos = zero.position;
        if (one.phase == TouchPhase::Began) mTouchOneLastPos = one.position;
        const float previous = Distance(mTouchZeroLastPos, mTouchOneLastPos);
        const float current = Distance(zero.position, one.position);
        mTouchZeroLastPos = zero.position;
        mTouchOneLastPos = one.position;
        ZoomBy((previous - current) * CurrentZoom().touchSensitivity);
    }
}

void CameraController::MouseControls() {
    const Input& input = GetScene().GetInput();
    const Vector2 mouse = input.MousePosition();
    if (input.GetMouseButtonDown(Input::kLeftButton)) {
        mMouseStartPos = mouse;
        mMouseLastPos = mouse;
    }
    if (input.GetMouseButton(Input::kLeftButton) && !(mouse == mMouseStartPos)) {
        // Both axes follow the zoom, so a drag moves the world alike across and up and down.
        const float scale = mCamera.Size() / StartSize() * mMouseMoveSensitivity * kMouseAxisPerPixel;
        mMove.x -= (mouse.x - mMouseLastPos.x) * scale;
        mMove.y -= (mouse.y - mMouseLastPos.y) * scale;
        ClampMove();
    }
    mMouseLastPos = mouse;
    const float wheel = input.MouseScrollDelta().y * kWheelAxisPerNotch;
    if (wheel != 0.0f) ZoomBy(-wheel * CurrentZoom().mouseSensitivity);
}

void CameraController::ZoomBy(float amount) {
    const Zoom zoom = CurrentZoom();
    mZoom = std::clamp(mZoom + amount, zoom.min, zoom.max);
}

// The pan window grows with the zoom; zoomed out (or at the start size) there is none.
void CameraController::ClampMove() {
    const float d = std::max(0.0f, StartSize() - mCamera.Size());
    mMove.x = std::clamp(mMove.x, cameraOffset.x - 2.0f * d, cameraOffset.x + 2.0f * d);
    mMove.y = std::clamp(mMove.y, cameraOffset.y - 2.0f * d, cameraOffset.y + 2.0f * d);
}

void CameraController::LateUpdate() {
    if (InMenu()) return;
    const float dt = GetScene().DeltaTime();
    // The glide ends on its target: in floats it would otherwise stop a hair short of it, and a
    // camera zoomed out to its start size would never count as back there.
    const float size = Settled(Lerp(mCamera.Size(), mZoom, dt * CurrentZoom().speed), mZoom);
    mCamera.SetSize(size);
    if (size >= StartSize()) mMove = cameraOffset;
    const Vector3 target = size < StartSize() ? Vector3{mMove.x, mMove.y, mCamera.position.z}
                                              : Vector3{cameraOffset.x, cameraOffset.y, mCamera.position.z};
    const Vector3 position = Lerp(mCamera.position, target, dt * mMoveSpeed);
    mCamera.position = {Settled(position.x, target.x), Settled(position.y, target.y), position.z};
    if (size != mZoom || mCamera.position.x != target.x || mCamera.position.y != target.y)
        GetScene().RequestNextFrame();
}

}  // namespace gsd
