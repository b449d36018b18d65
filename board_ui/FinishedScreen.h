#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/gui/GuiStyle.h"
#include "platform/gui/Texture.h"

namespace gsd {

// The result overlay after a match: the outcome, the match time, both sides' accuracy and sunk
// ships, the way back to the menu and, after a multiplayer match, the rematch. Off until the match
// controller turns it on.
class FinishedScreen : public Component {
public:
    ~FinishedScreen() override;

    static FinishedScreen* Instance() { return CurrentInstance<FinishedScreen>(); }

    GuiSkin skin = GuiSkin::Default();
    const Texture* transpTex = nullptr;  // stretched over the screen behind the overlay

protected:
    void Awake() override;
    void OnGUI() override;
};

}  // namespace gsd
