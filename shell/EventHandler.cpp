/*
 * Finds or lazily creates the hub component of a scene and registers it there as an instance on
 * waking.
 */
#include "shell/EventHandler.h"

#include "platform/engine/Scene.h"

namespace gsd {

EventHandler& EventHandler::Of(Scene& scene) {
    if (EventHandler* hub = scene.Find<EventHandler>()) return *hub;
    return scene.AddComponent<EventHandler>();
}

EventHandler& EventHandler::Current() { return Of(*Scene::Current()); }

void EventHandler::Awake() { GetScene().RegisterInstance(this); }

}  // namespace gsd
