#pragma once

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// Owns the game panel behind the board: back button, turn text and the result panel. It is the
// game screen the match controller shows and hides.
class GameUI : public Component, public GameScreenPort {
public:
    // "GamePanel" is found under the first child of `sceneObject`.
    explicit GameUI(UiObject& sceneObject);
    ~GameUI() override;

    static GameUI* Instance() { return CurrentInstance<GameUI>(); }

    // GameScreenPort
    void Show() override;
    void SetFinishedScreenEnabled(bool enabled) override;
    void HideResultPanel() override;

    UiObject& panel;
};

}  // namespace gsd
