#pragma once

#include <string>

#include "multiplayer/GameMessageDispatcher.h"

namespace gsd {

// Turns a received game message, accepted by the delivery layer as new and addressed to this
// device, into its effect on the match of the running scene. Holds no state: one instance serves
// every scene, each registering it as its dispatcher.
//
// Everything in the text is a peer's word: each bad value is reported and the message dropped,
// a host's message is believed only from the host, and a message about a participant only from
// that participant.
class MultiplayerMessageProcessing : public GameMessageDispatcher {
public:
    static MultiplayerMessageProcessing& Instance();

    void ProcessMessage(const std::string& message) override;

private:
    MultiplayerMessageProcessing() = default;
};

}  // namespace gsd
