#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include "shell/ShellScreens.h"
#include <string>

namespace gsd {

class UiObject;
class UiCanvasScaler;

// Owns the canvas of the retained-mode panels: scales it to the device, opens full-screen panels
// one at a time, sets the background picture, keeps the toast and chat panels above the banner,
// and runs the back-key walk.
class UIController : public Component, public PanelNavigator {
public:
    // The canvas is the first child of `sceneObject`.
    explicit UIController(UiObject& sceneObject);
    ~UIController() override;

    static UIController* Instance() { return CurrentInstance<UIController>(); }

    UiObject& canvas;
    // Picture names without their orientation: menu, game (normal theme), game (white theme). The
    // picture drawn is "<name>_portrait" or "<name>_landscape", after the screen's shape.
    std::array<std::string, 3> bgSprites;

    Vector2 canvasReferenceResolution() const;
    float canvasScaler() const override;
    void ShowPanel(UiObject& panel) override;
    UiObject* ActivePanel() const { return mActivePanel; }
    void OnBackButtonClicked() override;
    void SetBgPanelImage(int imageIndex) override;
    void OnAdBannerVisibilityChanged(bool visible);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void AdjustReferenceResolutionToDevice();
    static void GoToMenu();

    UiCanvasScaler& mScaler;
    UiObject& mBgPanel;
    UiObject& mToastPanel;
    UiObject* mActivePanel = nullptr;
    int mBgImageIndex = 0;
    int mBannerSubscription = 0;
    int mOrientationSubscription = 0;
};

}  // namespace gsd
