#pragma once

#include <string_view>

#include "board_ui/ShipSetupScreen.h"
#include "multiplayer/MatchHooks.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// The multiplayer fleet set-up: the same placing as single-player, then "Ready" sends the fleet to
// the peers; the match starts once every participant is ready.
class MultiplayerGameSetupUI : public ShipSetupScreen, public MultiplayerGameSetupScreen {
public:
    // "MultiplayerGameSetupPanel" is found under the first child of `sceneObject`.
    explicit MultiplayerGameSetupUI(UiObject& sceneObject);
    ~MultiplayerGameSetupUI() override;

    static MultiplayerGameSetupUI* Instance() { return CurrentInstance<MultiplayerGameSetupUI>(); }

    // MultiplayerGameSetupScreen
    void Show() override { ShowSetup(); }
    void StartGame() override;

    void PlayButtonClick() { SetReady(); }
    void SetReady();

    UiObject& panel;

protected:
    void Awake() override;
    std::string_view PlayButtonText() const override;
    bool PlayButtonEnabled() const override { return !LocalReady(); }
    void OnPlayPressed() override;

private:
    bool LocalReady() const;
};

}  // namespace gsd
