/*
 * Turns a failed game service request into an analytics event, looking up the client, the
 * analytics port and the game controller in the scene on each call and staying silent without a
 * port.
 */
#include "services/GameServiceFailures.h"

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/online/GameServiceClient.h"

namespace gsd {

bool SignedInToGameService(const Scene& scene) {
    const auto* client = scene.Find<GameServiceClient>();
    return client && client->isSignedIn();
}

void LogGameServiceFailure(const Scene& scene, const char* parameterName, const char* value, bool onlyWhileSignedIn) {
    if (onlyWhileSignedIn && !SignedInToGameService(scene)) return;
    auto* analytics = scene.Find<AnalyticsPort>();
    if (!analytics) return;
    const auto* game = scene.Find<GameController>();
    // Without a game controller the event is filed under single player.
    const GameController::GameType type = game ? game->gameType : GameController::GameType::Singleplayer;
    analytics->LogEvent(ToString(type), parameterName, value);
}

}  // namespace gsd
