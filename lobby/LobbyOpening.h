#pragma once

#include "multiplayer/MultiplayerMatch.h"

namespace gsd {

class Scene;

// The first steps of opening a lobby: a match left over is left or cleared (reported under
// `script` as "previous-game-not-cleared"), the board and the match are set for a match of
// `technology`, and a set-up screen left behind stops drawing.
void PrepareLobbyShow(Scene& scene, const char* script, MultiplayerMatch::Technology technology);

}  // namespace gsd
