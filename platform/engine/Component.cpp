/*
 * Passes routine calls on to the scene's runner, so mScene must be set first, which Scene::Adopt
 * does before Awake.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Scene.h"

namespace gsd {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    // Setting the same value again returns here, so the hooks run only on a change.
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    Scene::Activation active(*mScene);
    if (enabled)
        OnEnable();
    else
        OnDisable();
}

RoutineId Component::StartRoutine(Routine routine) {
    return mScene->Routines().Start(this, std::move(routine), mScene->Now());
}

void Component::StopRoutine(RoutineId id) { mScene->Routines().Stop(id); }

void Component::StopAllRoutines() { mScene->Routines().StopAll(this); }

}  // namespace gsd
