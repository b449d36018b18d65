#pragma once

#include <string>
#include <vector>

#include "multiplayer/MultiplayerMatch.h"
#include "platform/engine/Scene.h"

namespace gsd {

// How the delivery layer reaches the other devices of a match over one technology. The text is the
// UTF-8 wire text; a transport that carries bytes sends MultiplayerCommunication::GetBytes(text),
// and one that offers delivery guarantees uses `reliable` as its flag.
class MessageTransport {
public:
    virtual ~MessageTransport() = default;
    virtual void SendToAll(const std::string& text, bool reliable) = 0;
    virtual void SendTo(const std::string& participantId, const std::string& text, bool reliable) = 0;
    virtual void SendTo(const std::vector<std::string>& participantIds, const std::string& text,
                        bool reliable) = 0;
    // A peer has said goodbye or stopped answering: run the transport's disconnect handling.
    virtual void OnPeerLeft(const std::string& participantId) = 0;
};

// The scene slot of the transport of one technology: a bridge derives from the one of its
// technology and registers itself with `scene.RegisterInstance<MessageTransportFor<T>>(this)`.
template <MultiplayerMatch::Technology T>
class MessageTransportFor : public MessageTransport {};

// The transport of a technology in this scene, or null.
inline MessageTransport* FindMessageTransport(const Scene& scene, MultiplayerMatch::Technology technology) {
    using Technology = MultiplayerMatch::Technology;
    switch (technology) {
        case Technology::Online: return scene.Find<MessageTransportFor<Technology::Online>>();
        case Technology::Bluetooth: return scene.Find<MessageTransportFor<Technology::Bluetooth>>();
        case Technology::Wifi: return scene.Find<MessageTransportFor<Technology::Wifi>>();
    }
    return nullptr;
}

}  // namespace gsd
