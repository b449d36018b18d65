#pragma once

#include <array>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "shell/ShellScreens.h"
#include <string>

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

    UiObject& panel;
    std::array<std::string, 2> mSoundSprite;  // picture names: sound on, sound off

    // MainMenuScreen
    void Show() override;
    bool IsShown() const override;
    // SetupMenuPort: the set-up screens stop drawing once the match runs.
    void HideSetup() override;
    void Singleplayer();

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

    UiObject& mMenu;
    UiObject& mBottom;
    UiImage& mSoundIcon;
    int mOrientationSubscription = 0;
    int mBannerSubscription = 0;
};

}  // namespace gsd
