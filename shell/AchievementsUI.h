#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/online/GameServiceClient.h"
#include "shell/OnlineServiceScreen.h"
#include "shell/ShellScreens.h"

namespace gsd {

class UiObject;
class UiText;
class UiTree;

// The game service's achievements: each one's name, what it asks, its progress as a bar and in
// steps, a tick once unlocked.
class AchievementsUI : public OnlineServiceScreen, public AchievementsScreen {
public:
    static constexpr const char* PANEL = "AchievementsPanel";
    static constexpr const char* ROW_TEMPLATE = "OnlineAchievementRow";
    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* LOAD_FAILED = "The achievements could not be loaded";
    static constexpr const char* NOT_SIGNED_IN = "Not signed in";

    // "AchievementsPanel" is found under the first child of `sceneObject`, the row in `tree`.
    AchievementsUI(UiObject& sceneObject, const UiTree& tree);
    ~AchievementsUI() override;

    static AchievementsUI* Instance() { return CurrentInstance<AchievementsUI>(); }

    // AchievementsScreen: opens and loads the player's achievements.
    void Show(std::function<void()> back) override;

    std::string InfoText() const;
    // The name the screen gives an achievement id, and what it asks.
    static std::string Title(const std::string& id);
    static std::string Description(const std::string& id);

protected:
    void Awake() override;

private:
    void Fill(bool success, std::vector<GameServiceClient::AchievementProgress> achievements);
    void AddRow(const GameServiceClient::AchievementProgress& achievement);

    UiText& mInfo;
    OnlineList mList;
};

}  // namespace gsd
