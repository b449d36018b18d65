#pragma once

#include <memory>
#include <string>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

// Reports achievement progress to the game service while the player is signed in; a request that
// fails is logged as an analytics event. Completions are handled on the frame thread.
class Achievements : public Component {
public:
    static constexpr const char* ACHIEVEMENT_DESTROYER = "achievement_destroyer";
    static constexpr const char* ACHIEVEMENT_RECON = "achievement_recon";
    static constexpr const char* ACHIEVEMENT_NO_HESITATIONS = "achievement_no_hesitations";
    static constexpr const char* ACHIEVEMENT_ADMIRAL = "achievement_admiral";
    static constexpr const char* ACHIEVEMENT_ADMIRAL_OF_THE_FLEET = "achievement_admiral_of_the_fleet";

    Achievements();
    ~Achievements() override;

    static Achievements* Instance() { return CurrentInstance<Achievements>(); }
    static const char* Id(Achievement achievement);

    // One step of an incremental achievement.
    void IncrementAchievement(const std::string& id);
    void IncrementAchievement(const std::string& id, int steps);
    // Reports 100 % progress.
    void UnclockAchievement(const std::string& id);

protected:
    void Awake() override;

private:
    void OnCompleted(bool success, const char* failure, bool onlyWhileSignedIn) const;

    // Completions still queued when this object goes find it gone.
    std::shared_ptr<Achievements*> mAlive;
};

}  // namespace gsd
