#pragma once

#include "platform/engine/Scene.h"

namespace gsd {

class GameServiceClient;

// Whether the scene's game service client reports the player signed in.
bool SignedInToGameService(const Scene& scene);

// A game service request failed: one analytics event named after the current game type, with that
// parameter and value; with `onlyWhileSignedIn`, only when the player still is.
void LogGameServiceFailure(const Scene& scene, const char* parameterName, const char* value, bool onlyWhileSignedIn);

}  // namespace gsd
