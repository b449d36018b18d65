#pragma once

#include <string>

#include "multiplayer/MultiplayerParticipant.h"

namespace gsd {

class ReceivedMessage;

// What the delivery layer reads from and asks of the multiplayer match. The match registers itself
// in its scene under this interface; the enumerations are nested here so the match class, which
// derives from it, offers them under its own name.
class MultiplayerMatch {
public:
    enum class Technology { Online = 0, Bluetooth = 1, Wifi = 2 };
    enum class CommunicationArchitecture { ClientServer = 0, PeerToPeer = 1 };
    enum class CommunicationRole { Client = 0, Server = 1, None = 2 };
    enum class State { StandBy = 0, Connected = 1, MatchSetup = 2, LeavingMatch = 3 };

    virtual ~MultiplayerMatch() = default;

    virtual Technology GetTechnology() const = 0;
    virtual CommunicationArchitecture GetCommunicationArchitecture() const = 0;
    virtual CommunicationRole GetCommunicationRole() const = 0;
    virtual State GetState() const = 0;

    // The own participant; null while no match is set up.
    virtual MultiplayerParticipant* MyParticipant() = 0;
    // The other participants in order of connection.
    virtual const ParticipantList& Participants() const = 0;
    // A participant of the list, else the own one when the id is its, else null.
    virtual MultiplayerParticipant* GetParticipant(const std::string& participantId) = 0;
    virtual int ConnectedParticipantsCount() const = 0;
    // Whether a peer has confirmed the own id with a hello (always true online).
    virtual bool IsMyIdChecked() const = 0;

    virtual void LeaveMatch() = 0;
    virtual void OnParticipantDisconnected(const std::string& participantId) = 0;
    // The handshake step for a received hello, already confirmed; participantId is the device it
    // came from, authorId the participant that wrote it.
    virtual void ProcessHelloMessage(const std::string& participantId, const std::string& authorId,
                                     const ReceivedMessage& message) = 0;
};

}  // namespace gsd
