#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "shell/ShellScreens.h"

namespace gsd {

class UiObject;
class UiImage;

// The first screen: single-player, the lobbies, settings, statistics, sound and the rest.
class MainMenuUI : public Component, public SetupMenuPort, public MainMenuScreen {
public:
    // "MainMenuPanel" is found under the first child of `sceneObject`.
    explicit MainMenuUI(UiObject& sceneObject);
    ~MainMenuUI() override;

    static MainMenuUI* Instance() { return CurrentInstance<MainMenuUI>(); }

    // The build's store addresses.
    struct StorePages {
        std::string developerPage;  // the maker's page (URL_ANDROID_STORE_VARNEL_URL)
        std::string appPage;        // this game's page (URL_ANDROID_STORE_APP_URL)
    };

    UiObject& panel;
    std::array<std::string, 2> mSoundSprite;  // picture names: sound on, sound off
    StorePages storePages;

    // MainMenuScreen
    void Show() override;
    bool IsShown() const override;
    // SetupMenuPort: the set-up screens stop drawing once the match runs.
    void HideSetup() override;
    void Singleplayer();
    void MoreGames();
    void Rate();
    // A desktop has no share sheet: the game's name and store page go to the clipboard.
    void AndroidShare();
    // The sign-in button: hidden once signed in (with the notice "Signed in"), idle, or busy while a
    // sign-in runs.
    void InitPlayServicesButtons(bool connected);
    void OnlineGameSignIn();
    // The service's screens when signed in; else the notice "Not signed in" and the sign-in button.
    void Achievements();
    void Leaderboard();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Lifts "Menu" and "Bottom" clear of the banner.
    void InitPositions();
    void SwitchSound();
    void ShowSoundIcon();
    void OpenStorePage(const std::string& url, std::string_view eventName);
    void LogClicked(std::string_view eventName);
    void SetSignInBusy(bool busy);
    template <class Screen>
    void OpenServiceScreen(Screen* screen);

    UiObject& mMenu;
    UiObject& mBottom;
    UiImage& mSoundIcon;
    UiObject& mSignInButton;
    int mOrientationSubscription = 0;
    int mBannerSubscription = 0;
    int mConnectionSubscription = 0;
};

}  // namespace gsd
