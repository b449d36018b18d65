/*
 * Turns queue and unqueue requests into calls on the match queue and announces pairings. A request
 * that completes a pair makes TellMatched send both players the same room before its own empty
 * answer is returned. The player who was already waiting had an answer when queued, so the match
 * reaches them through that message.
 */
#include "gameservice/MatchmakingHandler.h"

#include <cstring>
#include <random>
#include <utility>

namespace gsd::gameservice {

MatchmakingHandler::MatchmakingHandler(MatchQueue& queue, StanzaSender& sender, xmpp_ctx_t* context,
                                       std::string serviceJid, std::string mucDomain, RoomNamer roomNamer)
    : mQueue(queue), mSender(sender), mContext(context), mServiceJid(std::move(serviceJid)),
      mMucDomain(std::move(mucDomain)), mRoomNamer(std::move(roomNamer)) {}

Answer MatchmakingHandler::Handle(const Request& request) {
    // Any other element name is taken as a queue request.
    if (std::strcmp(xmpp_stanza_get_name(request.payload), "unqueue") == 0) {
        // The result is ignored: leaving a queue one is not in also succeeds.
        mQueue.Remove(request.senderFull);
        return Answer::Empty();
    }
    const auto variant = ParseCount(Attribute(request.payload, "variant"), 0, MAX_VARIANT);
    if (!variant) return Answer::BadRequest("variant missing or out of range");
    auto result = mQueue.Enqueue({request.senderFull, request.senderBare, static_cast<unsigned>(*variant)});
    if (result.outcome == MatchQueue::Outcome::Full) return Answer::Wait("the quick-match queue is full");
    if (result.pairing) TellMatched(*result.pairing);
    return Answer::Empty();
}

void MatchmakingHandler::Leave(const std::string& fullJid) { mQueue.Remove(fullJid); }

void MatchmakingHandler::TellMatched(const MatchQueue::Pairing& pairing) {
    // Drawn once, outside the loop, so that both players get the same room.
    const std::string room = "qm-" + mRoomNamer() + "@" + mMucDomain;
    for (const auto* to : {&pairing.first, &pairing.second}) {
        Stanza message = NewElement(mContext, "message");
        SetAttribute(message.get(), "from", mServiceJid);
        SetAttribute(message.get(), "to", to->fullJid);
        xmpp_stanza_t* matched = AddChild(message.get(), NewElement(mContext, "matched", SERVICE_NS));
        SetAttribute(matched, "room", room);
        SetAttribute(matched, "variant", std::to_string(pairing.first.variant));
        // Both messages list the players in the same order, the one the pairing came with.
        for (const auto* player : {&pairing.first, &pairing.second}) {
            xmpp_stanza_t* element = AddChild(matched, NewElement(mContext, "player"));
            SetAttribute(element, "jid", player->bareJid);
            SetAttribute(element, "name", player->bareJid.substr(0, player->bareJid.find('@')));
        }
        mSender.Send(message.get());
    }
}

std::string RandomRoomName() {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name;
    // 20 hex digits of 4 bits each give 80 random bits.
    for (int i = 0; i < 20; ++i) name += "0123456789abcdef"[digit(device)];
    return name;
}

}  // namespace gsd::gameservice
