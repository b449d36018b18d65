#include "lobby/LobbyOpening.h"

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/Multiplayer.h"
#include "platform/engine/Scene.h"
#include "shell/Error.h"

namespace gsd {

void PrepareLobbyShow(Scene& scene, const char* script, MultiplayerMatch::Technology technology) {
    Multiplayer* match = scene.Find<Multiplayer>();
    if (match && match->MyParticipant()) {
        Error(script, "Show", "previous-game-not-cleared", false);
        if (match->state != MultiplayerMatch::State::StandBy)
            match->LeaveMatch();
        else
            match->Clear();
    }
    if (auto* game = scene.Find<GameController>()) {
        game->gameType = GameController::GameType::Multiplayer;
        game->gameState = GameController::GameState::Menu;
    }
    if (match) match->technology = technology;
    // A set-up screen left behind by a match that ended there would go on drawing over the lobby.
    if (auto* menu = scene.Find<SetupMenuPort>()) menu->HideSetup();
}

}  // namespace gsd
