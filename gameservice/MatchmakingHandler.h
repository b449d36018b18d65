#pragma once

#include <functional>
#include <string>

#include "gameservice/MatchQueue.h"
#include "gameservice/RequestHandler.h"

namespace gsd::gameservice {

// Quick match: `queue` and `unqueue` requests, and tells both players of a pairing their room.
class MatchmakingHandler : public RequestHandler {
public:
    static constexpr unsigned MAX_VARIANT = 65535;

    using RoomNamer = std::function<std::string()>;

    // Rooms are named `qm-<RoomNamer()>@<mucDomain>`.
    MatchmakingHandler(MatchQueue& queue, StanzaSender& sender, xmpp_ctx_t* context, std::string serviceJid,
                       std::string mucDomain, RoomNamer roomNamer);

    Answer Handle(const Request& request) override;
    // The full address went offline.
    void Leave(const std::string& fullJid);

private:
    void TellMatched(const MatchQueue::Pairing& pairing);

    MatchQueue& mQueue;
    StanzaSender& mSender;
    xmpp_ctx_t* mContext;
    std::string mServiceJid;
    std::string mMucDomain;
    RoomNamer mRoomNamer;
};

// Random room names nobody can guess, so only the two players find the room.
std::string RandomRoomName();

}  // namespace gsd::gameservice
