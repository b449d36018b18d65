#pragma once

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "shell/ShellScreens.h"

namespace gsd {

class UiObject;

// "Leave the game?" while a match runs.
class QuitToMainMenuUI : public Component, public BoardOverlayPort, public QuitToMainMenuAction {
public:
    // "QuitToMainMenuPanel" is found under the first child of `sceneObject`.
    explicit QuitToMainMenuUI(UiObject& sceneObject);
    ~QuitToMainMenuUI() override;

    static QuitToMainMenuUI* Instance() { return CurrentInstance<QuitToMainMenuUI>(); }

    UiObject& panel;

    void Show();
    void Hide();
    // QuitToMainMenuAction
    void QuitToMainMenu() override;

    // BoardOverlayPort
    bool QuitToMenuDialogShown() const override;
    void HideQuitToMenuDialog() override { Hide(); }

protected:
    void Awake() override;

private:
    void LeaveMultiplayerMatch();
    void ReturnToMenu();
};

}  // namespace gsd
