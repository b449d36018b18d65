#pragma once

#include "platform/engine/Routine.h"

namespace gsd {

class Scene;

// A part of one running game. The scene creates it and calls the lifecycle hooks; Update and
// OnGUI run only while it is enabled.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Scene& GetScene() const { return *mScene; }

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Scene;

    Scene* mScene = nullptr;
    bool mEnabled = true;
    bool mStarted = false;
};

}  // namespace gsd
