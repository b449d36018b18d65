#pragma once

#include "core/ComputerOpponent.h"
#include "platform/engine/Component.h"

namespace gsd {

// Plays the local side of a match with the computer's own hunt-and-target rules, firing through
// the same press a player makes on the opponent's grid.
class AutoPlayer : public Component {
public:
    // Forget the last match.
    void NewMatch();

protected:
    void Update() override;

private:
    ComputerOpponent mMemory;
};

}  // namespace gsd
