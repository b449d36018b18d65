/*
 * Steps small animations from either elapsed time or the current time, writing the result straight
 * into the object they refer to.
 */
#include "board_ui/MotionHelpers.h"

#include <cmath>
#include <numbers>

namespace gsd {

void Swinging::Start() {
    qStart = angleFrom;
    qEnd = -angleTo;
    // Half a period ahead: the sine in Update then starts at -1, which makes the phase 0 and the
    // angle qStart.
    startTime = std::numbers::pi / speed;
}

void Swinging::Update(float deltaTime) {
    startTime += deltaTime;
    const double phase = (std::sin(startTime * speed + std::numbers::pi / 2.0) + 1.0) / 2.0;
    mObject.angle = Lerp(qStart, qEnd, static_cast<float>(phase));
}

void Rotate::Update(float deltaTime) { mObject.angle += speed * deltaTime; }

void UpDownAnim::Start(double now) {
    mGoingUp = false;
    mAnimationStartTime = now;
}

void UpDownAnim::Update(double now) {
    const float t = static_cast<float>((now - mAnimationStartTime) * speed);
    mObject.position = mGoingUp ? Lerp(down, up, t) : Lerp(up, down, t);
    if (t >= 1.0f) {
        mGoingUp = !mGoingUp;
        mAnimationStartTime = now;
    }
}

void Deactivation::Update(float deltaTime) {
    if (!mRemaining) return;
    *mRemaining -= deltaTime;
    if (*mRemaining > 0.0f) return;
    // Emptied before the object is switched off, so one request fires once and Waiting() turns
    // false.
    mRemaining.reset();
    mObject.active = false;
}

}  // namespace gsd
