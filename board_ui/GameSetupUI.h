#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// The single-player fleet set-up: drag, tap-to-turn and "Random" over the own grid, then play.
class GameSetupUI : public Component {
public:
    // `sceneObject` carries the component; "GameSetupPanel" is found under its first child.
    explicit GameSetupUI(UiObject& sceneObject);
    ~GameSetupUI() override;

    static GameSetupUI* Instance() { return CurrentInstance<GameSetupUI>(); }

    void Show();

    UiObject& panel;
};

}  // namespace gsd
