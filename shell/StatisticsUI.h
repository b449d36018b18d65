#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// The counters of single-player and multiplayer games.
class StatisticsUI : public Component {
public:
    // "StatisticsPanel" is found under the first child of `sceneObject`.
    explicit StatisticsUI(UiObject& sceneObject);
    ~StatisticsUI() override;

    static StatisticsUI* Instance() { return CurrentInstance<StatisticsUI>(); }

    UiObject& panel;

    void Show();
    void Init();
};

}  // namespace gsd
