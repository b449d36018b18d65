#pragma once

#include <string>

#include "board_ui/ScreenUtil.h"
#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiButton;
class UiObject;
class UiText;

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

    void Rematch();
    void DisplayResult(const std::string& result);
    void SetPlayerTurnText(const std::string& infoText);
    void HandleScreenOrientationChanged(ScreenUtil::Orientation orientation);

    UiObject& panel;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    UiObject& mResultPanel;
    UiText& mGameResult;
    UiButton& mRematchButton;
    UiObject& mWaitingText;
    UiText& mPlayerTurnText;
    int mOrientationSubscription = 0;
};

}  // namespace gsd
