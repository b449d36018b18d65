/*
 * Builds a complete UI shell inside a test, with fakes for ads and analytics, and offers helpers
 * that act and look as a player would. CreateScene makes the scene and loads the panels,
 * AddScreens then adds the components that drive them, and Start does both in that order. Tests
 * act through Click and PressBackKey and read the result through Shown and ShownPanels. The fakes
 * and the object tree belong to the fixture, so they outlast a scene and are shared by successive
 * scenes of one test.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_ui/GameSetupUI.h"
#include "board_ui/GameUI.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiTree.h"
#include "shell/FeedbackUI.h"
#include "shell/InfoUI.h"
#include "shell/MainMenuUI.h"
#include "shell/NoInternetConnectionUI.h"
#include "shell/QuitGameUI.h"
#include "shell/QuitToMainMenuUI.h"
#include "shell/SettingsUI.h"
#include "shell/StatisticsUI.h"
#include "shell/Toast.h"
#include "shell/UIController.h"

namespace gsd {

inline const std::filesystem::path kSceneDir = GSD_SCENE_DIR;

// The fixture registers this object by pointer, so a value a test writes into these fields is what
// the port reports from then on. The counts and banner values are not reset when a test starts a
// second scene.
class FakeAds : public AdsPort {
public:
    void ShowBanner() override {}
    void LoadInterstitial() override {}
    void ShowInterstitial() override { ++interstitialsShown; }
    int BannerHeight() const override { return bannerHeight; }
    bool IsBannerVisible() const override { return bannerVisible; }
    bool IsBannerLoading() const override { return false; }
    void ReloadBanner() override {}

    int bannerHeight = 0;
    bool bannerVisible = false;
    int interstitialsShown = 0;
};

class RecordingAnalytics : public AnalyticsPort {
public:
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) override {
        // Copies the views into one owned string, since a view need not outlive the call. The
        // parts are joined by slashes, so empty ones still leave their mark: a name "a" with
        // nothing else is kept as "a//".
        events.push_back(std::string(name) + "/" + std::string(parameterName) + "/" + std::string(value));
    }
    std::vector<std::string> events;
};

// A dpi of 0 stands for a density the device does not report, which is what a test gets unless it
// passes one.
inline Screen MakeScreen(int width, int height, float dpi = 0.0f) {
    Screen screen;
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
    return screen;
}

// The single-player shell as the game builds it: the real scene file, the match controller and
// every screen, with recording stand-ins for the ads and analytics services.
class ShellScreensTest : public ::testing::Test {
protected:
    // The scene and its panels, no component yet: a test may prepare the store first. A scene made
    // before goes first, with its panels.
    void CreateScene(Screen screen = MakeScreen(1080, 1920), Scene::Options options = {}) {
        // Tears down in dependency order: the activation refers to the scene, and the scene's
        // components hold references into the tree, so both go before the old panels are
        // destroyed.
        active.reset();
        scene.reset();
        while (tree.Root().ChildCount() > 0) tree.Root().Child(0).Destroy();
        // Overwrites whatever screen the options carried, and has to happen before they are moved
        // into the scene.
        options.screen = screen;
        scene = std::make_unique<Scene>(std::move(options));
        active.emplace(*scene);
        // A load failure throws instead of using an ASSERT, because an ASSERT would return from
        // this helper alone and the test would carry on with half a tree.
        if (const UiStatus loaded = LoadSceneFile(tree, kSceneDir / "ui.xml"); !loaded)
            throw std::runtime_error(loaded.Error());
        // Both ports are registered before any component is added, so a component can find them
        // from its first moment.
        scene->RegisterInstance<AdsPort>(&ads);
        scene->RegisterInstance<AnalyticsPort>(&analytics);
    }

    // Needs the tree that CreateScene loaded. It overwrites all the component pointers below,
    // which after a repeated CreateScene would still point into the scene that is gone. The
    // closing Frame gives the new components one step before the test touches them.
    void AddScreens() {
        UiObject& ui = tree.Require("UI");
        game = &scene->AddComponent<GameController>();
        toast = &scene->AddComponent<Toast>(ui.Require("Canvas/ToastPanel"));
        controller = &scene->AddComponent<UIController>(ui);
        menu = &scene->AddComponent<MainMenuUI>(ui);
        setup = &scene->AddComponent<GameSetupUI>(ui);
        gameScreen = &scene->AddComponent<GameUI>(ui);
        statistics = &scene->AddComponent<StatisticsUI>(ui);
        settings = &scene->AddComponent<SettingsUI>(ui);
        info = &scene->AddComponent<InfoUI>(ui);
        feedback = &scene->AddComponent<FeedbackUI>(ui);
        quitGame = &scene->AddComponent<QuitGameUI>(ui);
        quitToMenu = &scene->AddComponent<QuitToMainMenuUI>(ui);
        noInternet = &scene->AddComponent<NoInternetConnectionUI>(ui);
        Frame();
    }

    // May be called repeatedly in one test, for instance once per screen size in a loop; each call
    // replaces the scene and the panels.
    void Start(Screen screen = MakeScreen(1080, 1920)) {
        CreateScene(screen);
        AddScreens();
    }

    void Frame() { scene->Step(0.02f); }

    // The key press is only handed to the input here; the frame that follows is when the
    // components get to react to it.
    void PressBackKey() {
        scene->GetInput().BackKey();
        Frame();
    }

    // Presses an active, interactable button as a player would, e.g. "MainMenuPanel/Menu/Singleplayer".
    void Click(std::string_view path) {
        // The result is checked without stepping a frame. A failed ASSERT leaves this helper, not
        // the calling test.
        const UiStatus clicked = uiInput.Click(path);
        ASSERT_TRUE(clicked) << path << ": " << clicked.Error();
    }

    UiObject& Canvas() { return tree.Require("UI/Canvas"); }
    bool Shown(std::string_view panel) { return Canvas().Require(panel).ActiveInHierarchy(); }

    // Every panel of the canvas that is active, in draw order.
    std::vector<std::string> ShownPanels() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < Canvas().ChildCount(); ++i) {
            const UiObject& child = Canvas().Child(i);
            // Looks at each panel's own flag, not at its parents', and leaves out the background
            // so that tests can list just the screens and dialogs they expect.
            if (child.ActiveSelf() && child.Name() != "BgPanel") names.push_back(child.Name());
        }
        return names;
    }

    // Members are destroyed in reverse order of declaration: activation, scene, input, tree, then
    // the fakes. Keep this order, as the later ones refer to the earlier ones.
    FakeAds ads;
    RecordingAnalytics analytics;
    UiTree tree;
    UiInput uiInput{tree};
    std::unique_ptr<Scene> scene;
    std::optional<Scene::Activation> active;

    GameController* game = nullptr;
    Toast* toast = nullptr;
    UIController* controller = nullptr;
    MainMenuUI* menu = nullptr;
    GameSetupUI* setup = nullptr;
    GameUI* gameScreen = nullptr;
    StatisticsUI* statistics = nullptr;
    SettingsUI* settings = nullptr;
    InfoUI* info = nullptr;
    FeedbackUI* feedback = nullptr;
    QuitGameUI* quitGame = nullptr;
    QuitToMainMenuUI* quitToMenu = nullptr;
    NoInternetConnectionUI* noInternet = nullptr;
};

}  // namespace gsd
