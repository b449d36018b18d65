#pragma once

#include <optional>

#include "platform/engine/Vector3.h"
#include "platform/engine/WorldObject.h"

namespace gsd {

// Small animations of a world object, each advanced by the owner of the object once per frame.

// Swings the object about its z axis between `angleFrom` and -`angleTo` degrees, with a period of
// 2π / `speed` seconds, starting at `angleFrom`.
class Swinging {
public:
    explicit Swinging(WorldObject& object) : mObject(object) {}

    float speed = 3.5f;
    float angleFrom = 0.0f;
    float angleTo = -100.0f;

    void Start();
    void Update(float deltaTime);

private:
    WorldObject& mObject;
    double startTime = 0.0;
    float qStart = 0.0f;  // both rotations are about z, so an angle holds each
    float qEnd = 0.0f;
};

// Spins the object about its z axis at `speed` degrees per second.
class Rotate {
public:
    explicit Rotate(WorldObject& object) : mObject(object) {}

    float speed = -650.0f;

    void Update(float deltaTime);

private:
    WorldObject& mObject;
};

// Moves the object from `up` to `down` and back, each leg taking 1 / `speed` seconds.
class UpDownAnim {
public:
    explicit UpDownAnim(WorldObject& object) : mObject(object) {}

    float speed = 2.5f;
    Vector3 up;
    Vector3 down;

    // `now`: the scene's game time.
    void Start(double now);
    void Update(double now);

private:
    WorldObject& mObject;
    bool mGoingUp = false;
    double mAnimationStartTime = 0.0;
};

// Deactivates the object once a delay has passed.
class Deactivation {
public:
    explicit Deactivation(WorldObject& object) : mObject(object) {}

    // Replaces a deactivation already waiting.
    void Deactivate(float delay) { mRemaining = delay; }
    bool Waiting() const { return mRemaining.has_value(); }
    void Update(float deltaTime);

private:
    WorldObject& mObject;
    std::optional<float> mRemaining;
};

}  // namespace gsd
