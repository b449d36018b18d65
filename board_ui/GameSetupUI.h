#pragma once

#include <string_view>

#include "board_ui/ShipSetupScreen.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// The single-player fleet set-up: drag, tap-to-turn and "Random" over the own grid, then "Start".
class GameSetupUI : public ShipSetupScreen {
public:
    // `sceneObject` carries the component; "GameSetupPanel" is found under its first child.
    explicit GameSetupUI(UiObject& sceneObject);
    ~GameSetupUI() override;

    static GameSetupUI* Instance() { return CurrentInstance<GameSetupUI>(); }

    void Show();
    // Starts the match and reports it.
    void StartGame();

    UiObject& panel;

protected:
    void Awake() override;
    std::string_view PlayButtonText() const override { return "Start"; }
    void OnPlayPressed() override { StartGame(); }
    void DrawHeader(Gui& gui) override;
};

}  // namespace gsd
