#pragma once

#include <string_view>

// The parts of the game around a match that the match controller calls out to. Each is looked up
// in the running scene when needed; where a part is absent (a headless run, or a screen or service
// this build lacks) the call is skipped and the match goes on without it.

namespace gsd {

// The game screen and its result overlay.
class GameScreenPort {
public:
    virtual ~GameScreenPort() = default;
    virtual void Show() = 0;
    virtual void SetFinishedScreenEnabled(bool enabled) = 0;
    virtual void HideResultPanel() = 0;
};

// The main menu's set-up screens.
class SetupMenuPort {
public:
    virtual ~SetupMenuPort() = default;
    virtual void HideSetup() = 0;
};

// Whether a dialog covering the board is open; closing it once the match it asks about is gone.
class BoardOverlayPort {
public:
    virtual ~BoardOverlayPort() = default;
    virtual bool QuitToMenuDialogShown() const = 0;
    virtual void HideQuitToMenuDialog() = 0;
};

class AdsPort {
public:
    virtual ~AdsPort() = default;
    virtual void ShowBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    virtual int BannerHeight() const = 0;  // pixels, 0 without a banner
    virtual bool IsBannerVisible() const = 0;
    virtual bool IsBannerLoading() const = 0;
    virtual void ReloadBanner() = 0;
};

class AnalyticsPort {
public:
    virtual ~AnalyticsPort() = default;
    virtual void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) = 0;
};

enum class Achievement { Destroyer, Recon, Admiral, AdmiralOfTheFleet, NoHesitations };
enum class LeaderboardKind { Singleplayer, Multiplayer };

class GameServicePort {
public:
    virtual ~GameServicePort() = default;
    virtual void IncrementAchievement(Achievement achievement) = 0;
    virtual void UnclockAchievement(Achievement achievement) = 0;
    virtual void IncrementLeaderboardScore(LeaderboardKind leaderboard, int scoreIncrement) = 0;
};

// The multiplayer match: participants' readiness and the shot message.
class MultiplayerPort {
public:
    virtual ~MultiplayerPort() = default;
    virtual void ClearReadiness() = 0;
    virtual void ShotOnPosition(int row, int col) = 0;
};

class FireworksPort {
public:
    virtual ~FireworksPort() = default;
    virtual bool Running() const = 0;
    virtual void Stop() = 0;
};

}  // namespace gsd
