#pragma once

#include "board_ui/RevealedBoards.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/gui/GuiStyle.h"
#include "platform/gui/Texture.h"

namespace gsd {

// The result overlay after a match: the outcome, the match time, both sides' accuracy and sunk
// ships, the way back to the menu, both fleets revealed on request and, after a multiplayer match,
// the rematch. Off until the match controller turns it on.
class FinishedScreen : public Component {
public:
    ~FinishedScreen() override;

    static FinishedScreen* Instance() { return CurrentInstance<FinishedScreen>(); }

    GuiSkin skin = GuiSkin::Default();
    const Texture* transpTex = nullptr;  // stretched over the screen behind the overlay

    // Whether the revealed boards stand in place of the result.
    bool BoardsShown() const { return Enabled() && mBoardsShown; }
    void HideBoards() { mBoardsShown = false; }

protected:
    void Awake() override;
    void OnDisable() override;
    void OnGUI() override;

private:
    RevealedBoards mBoards;
    bool mBoardsShown = false;
};

}  // namespace gsd
