#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace gsd {

// The view of the scene's world: the world plane z = 0 as the screen shows it, centred on the
// camera's x and y. Orthographic, the screen's height spans twice `orthographicSize` world units;
// perspective, it spans what a vertical field of view of `fieldOfView` degrees sees from the
// camera's distance |z|. The retained UI and the immediate-mode GUI are screen pixels and are not
// seen through it.
class Camera : public Component {
public:
    enum class Projection { Orthographic, Perspective };

    ~Camera() override;

    // The scene's camera, or null.
    static Camera* Main() { return CurrentInstance<Camera>(); }

    Projection projection = Projection::Orthographic;
    float orthographicSize = 30.0f;
    float fieldOfView = 60.0f;
    Vector3 position{0.0f, 0.0f, -10.0f};

    // The orthographic size or the field of view, whichever the projection uses.
    float Size() const;
    void SetSize(float size);

    // Half the height of the world plane on screen, in world units.
    float HalfHeight() const;
    float PixelsPerUnit(float screenHeight) const;
    // GUI pixels (origin top-left, y down) of a world point on a screen of that size.
    Vector2 WorldToScreen(const Vector3& world, float screenWidth, float screenHeight) const;

protected:
    void Awake() override;
};

}  // namespace gsd
