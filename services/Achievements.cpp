/*
 * Sends achievement steps and full progress to the game service and logs the requests that fail.
 * Each request returns at once unless the player is signed in, and otherwise passes its callback
 * through OnFrameThread, so that the answer reaches OnCompleted by way of the scene's queue. Awake
 * registers the object with the scene and the destructor takes it out again.
 */
#include "services/Achievements.h"

#include "platform/online/GameServiceClient.h"
#include "services/FrameHandOff.h"
#include "services/GameServiceFailures.h"

namespace gsd {

Achievements::Achievements() : mAlive(std::make_shared<Achievements*>(this)) {}

Achievements::~Achievements() { GetScene().UnregisterInstance(this); }

void Achievements::Awake() { GetScene().RegisterInstance(this); }

const char* Achievements::Id(Achievement achievement) {
    // There is no default case, so a compiler can warn when a new Achievement has no id here.
    switch (achievement) {
        case Achievement::Destroyer: return ACHIEVEMENT_DESTROYER;
        case Achievement::Recon: return ACHIEVEMENT_RECON;
        case Achievement::Admiral: return ACHIEVEMENT_ADMIRAL;
        case Achievement::AdmiralOfTheFleet: return ACHIEVEMENT_ADMIRAL_OF_THE_FLEET;
        case Achievement::NoHesitations: return ACHIEVEMENT_NO_HESITATIONS;
    }
    return "";
}

void Achievements::OnCompleted(bool success, const char* failure, bool onlyWhileSignedIn) const {
    if (!success) LogGameServiceFailure(GetScene(), "Achievements", failure, onlyWhileSignedIn);
}

void Achievements::IncrementAchievement(const std::string& id) {
    if (!SignedInToGameService(GetScene())) return;
    // The callback captures a plain this, so mAlive goes along to let the hand-off tell whether
    // the object still exists. A new request needs the same pair.
    GetScene().Find<GameServiceClient>()->incrementAchievement(
        id, 1, OnFrameThread(GetScene().Queue(), mAlive, [this](bool success) {
            OnCompleted(success, "IncrementAchievement-failed", true);
        }));
}

void Achievements::IncrementAchievement(const std::string& id, int steps) {
    if (!SignedInToGameService(GetScene())) return;
    GetScene().Find<GameServiceClient>()->incrementAchievement(
        id, steps, OnFrameThread(GetScene().Queue(), mAlive, [this](bool success) {
            OnCompleted(success, "IncrementAchievement-steps-failed", false);
        }));
}

void Achievements::UnclockAchievement(const std::string& id) {
    if (!SignedInToGameService(GetScene())) return;
    GetScene().Find<GameServiceClient>()->reportAchievementProgress(
        id, 100.0, OnFrameThread(GetScene().Queue(), mAlive, [this](bool success) {
            OnCompleted(success, "UnclockAchievement-failed", true);
        }));
}

}  // namespace gsd
