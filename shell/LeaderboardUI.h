#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/online/GameServiceClient.h"
#include "shell/OnlineServiceScreen.h"
#include "shell/ShellScreens.h"

namespace gsd {

class UiObject;
class UiText;
class UiTree;

// A leaderboard of the game service: its top entries and the player's own rank, for either of the
// two leaderboards (against the computer, against players).
class LeaderboardUI : public OnlineServiceScreen, public LeaderboardScreen {
public:
    static constexpr const char* PANEL = "LeaderboardPanel";
    static constexpr const char* ROW_TEMPLATE = "OnlineScoreRow";
    static constexpr int TOP_ROWS = 10;
    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* LOAD_FAILED = "The leaderboard could not be loaded";
    static constexpr const char* NO_OWN_SCORE = "You have no score here yet";
    static constexpr const char* NOT_SIGNED_IN = "Not signed in";

    // "LeaderboardPanel" is found under the first child of `sceneObject`, the row in `tree`.
    LeaderboardUI(UiObject& sceneObject, const UiTree& tree);
    ~LeaderboardUI() override;

    static LeaderboardUI* Instance() { return CurrentInstance<LeaderboardUI>(); }

    // LeaderboardScreen: opens on the leaderboard shown last (at first the one against the computer).
    void Show(std::function<void()> back) override;
    // Shows and loads that leaderboard.
    void ShowLeaderboard(const std::string& leaderboardId);

    const std::string& LeaderboardId() const { return mLeaderboardId; }
    std::string OwnRankText() const;

protected:
    void Awake() override;

private:
    void Load();
    void FillTop(const GameServiceClient::ScorePage& page);
    void FillOwn(const GameServiceClient::ScorePage& page);
    void MarkChosenButton();

    UiObject& mSingleplayerButton;
    UiObject& mMultiplayerButton;
    UiText& mOwnRank;
    OnlineList mList;
    std::string mLeaderboardId;
    std::string mOwnPlayerId;  // whose row is marked in the top list
    std::optional<GameServiceClient::ScorePage> mTop;
};

}  // namespace gsd
