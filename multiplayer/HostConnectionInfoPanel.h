#pragma once

#include "multiplayer/MultiplayerParticipant.h"

namespace gsd {

// The panel a ping check shows during a game: every participant with a spinner that turns into a
// tick when it answers. It blocks the board; its button leaves the match. Registered in the scene
// under this interface.
class HostConnectionInfoPanel {
public:
    virtual ~HostConnectionInfoPanel() = default;
    virtual void ShowHostConnectionInfoPanel() = 0;
    virtual void SetHostConnectionInfoPanelParticipantConnected(const MultiplayerParticipant& participant) = 0;
    virtual void HideHostConnectionInfoPanel() = 0;
    virtual bool IsHostConnectionInfoPanelActive() const = 0;
};

}  // namespace gsd
