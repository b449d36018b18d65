#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include <string>

namespace gsd {

class UiObject;

// Owns the canvas of the retained-mode panels: scales it to the device, opens full-screen panels
// one at a time, sets the background picture, keeps the toast and chat panels above the banner,
// and runs the back-key walk.
class UIController : public Component {
public:
    // The canvas is the first child of `sceneObject`.
    explicit UIController(UiObject& sceneObject);
    ~UIController() override;

    static UIController* Instance() { return CurrentInstance<UIController>(); }

    UiObject& canvas;
    std::array<std::string, 3> bgSprites;  // picture names: menu, game (normal theme), game (white theme)

    Vector2 canvasReferenceResolution() const;
    float canvasScaler() const;
    void ShowPanel(UiObject& panel);
    UiObject* ActivePanel() const { return mActivePanel; }
    void OnBackButtonClicked();
    void SetBgPanelImage(int imageIndex);
    void OnAdBannerVisibilityChanged(bool visible);

private:
    UiObject* mActivePanel = nullptr;
};

}  // namespace gsd
