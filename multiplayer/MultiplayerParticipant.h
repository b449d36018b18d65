#pragma once

#include <string>
#include <utility>

#include "platform/ui/UiTypes.h"

namespace gsd {

// A device taking part in a multiplayer match. Its id is the game service's participant id online
// and the device address over Bluetooth and Wi-Fi Direct.
struct MultiplayerParticipant {
    enum class Status { Connected = 0, Disconnected = 1 };

    MultiplayerParticipant(std::string participantId, std::string participantName, Status participantStatus)
        : id(std::move(participantId)), name(std::move(participantName)), status(participantStatus) {}

    std::string id;
    std::string name;
    int selectedPlayerId = 0;
    int colorIndex = 0;
    UiColor color{0.0f, 0.0f, 0.0f, 0.0f};
    Status status;
    int lastMessageId = 0;  // the last numbered message processed from this participant
    bool readyToPlay = false;
};

}  // namespace gsd
