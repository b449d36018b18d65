#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "shell/BannerClearance.h"

namespace gsd {

class UiObject;

// The help page: how to play, the controls and the ways to play another person, in a scroll list.
class InfoUI : public Component {
public:
    // "HelpPanel" is found under the first child of `sceneObject`.
    explicit InfoUI(UiObject& sceneObject);
    ~InfoUI() override;

    static InfoUI* Instance() { return CurrentInstance<InfoUI>(); }

    UiObject& panel;

    void Show();
    void InitOffsetPosition();
    void HandleAdBannerVisibilityChanged(bool visible);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    BannerClearance mBannerClearance;
    int mBannerSubscription = 0;
};

}  // namespace gsd
