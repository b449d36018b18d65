#pragma once

// The shell's screens as the layers below them see them: the board, the multiplayer match and the
// transports open panels and the menu through these, looked up in the running scene. The shell's
// screens register themselves as them; where one is absent (a test scene, a headless tool) the
// call is skipped.

#include <functional>

namespace gsd {

class UiObject;

// The canvas owner: one full-screen panel at a time, the background picture and the back-key walk.
class PanelNavigator {
public:
    virtual ~PanelNavigator() = default;
    virtual void ShowPanel(UiObject& panel) = 0;
    // 0: menu, 1: game (normal theme), 2: game (white theme).
    virtual void SetBgPanelImage(int imageIndex) = 0;
    virtual void OnBackButtonClicked() = 0;
    // Canvas units per screen pixel the other way round: a pixel length divided by it is canvas units.
    virtual float canvasScaler() const = 0;
};

class MainMenuScreen {
public:
    virtual ~MainMenuScreen() = default;
    virtual void Show() = 0;
    virtual bool IsShown() const = 0;
};

// Leaving the match for the menu: a multiplayer match says goodbye and is taken down first.
class QuitToMainMenuAction {
public:
    virtual ~QuitToMainMenuAction() = default;
    virtual void QuitToMainMenu() = 0;
};

// The internet probe: with showInfoIfNoConnection, the player is told when there is no connection.
class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    virtual void TestInternetConnection(bool showInfoIfNoConnection) = 0;
    // Whether the last probe found a connection; false before any did.
    virtual bool isInternetConnection() const { return false; }
};

// The game service's achievements and leaderboard screens. `back` is where their back key leads;
// none: the main menu.
class AchievementsScreen {
public:
    virtual ~AchievementsScreen() = default;
    virtual void Show(std::function<void()> back) = 0;
};

class LeaderboardScreen {
public:
    virtual ~LeaderboardScreen() = default;
    virtual void Show(std::function<void()> back) = 0;
};

// Makes the panel's "BackButton" run the back-key walk of the running scene.
void WireBackButton(UiObject& panel);

}  // namespace gsd
