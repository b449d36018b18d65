#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// "Quit the game?" from the main menu.
class QuitGameUI : public Component {
public:
    // "QuitGamePanel" is found under the first child of `sceneObject`.
    explicit QuitGameUI(UiObject& sceneObject);
    ~QuitGameUI() override;

    static QuitGameUI* Instance() { return CurrentInstance<QuitGameUI>(); }

    UiObject& panel;

    void Show();
    void Hide();
    void QuitGame();

protected:
    void Awake() override;
};

}  // namespace gsd
