#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "gameservice/AchievementHandler.h"
#include "gameservice/FloodLimiter.h"
#include "gameservice/LeaderboardHandler.h"
#include "gameservice/MatchmakingHandler.h"

namespace gsd::gameservice {

// Admits what reaches the component and hands each request to its handler: only addresses of the
// served domain, within the sender's flood limit, at most MAX_STANZA_BYTES, one payload of our
// namespace. Every refusal is answered and logged in one line; nothing stops the service.
class StanzaRouter {
public:
    static constexpr std::size_t MAX_STANZA_BYTES = 8 * 1024;

    struct Handlers {
        MatchmakingHandler& matchmaking;
        LeaderboardHandler& leaderboard;
        AchievementHandler& achievements;
    };
    using Clock = std::function<FloodLimiter::Clock::time_point()>;

    StanzaRouter(StanzaSender& sender, xmpp_ctx_t* context, std::string servedDomain, std::string serviceJid,
                 FloodLimiter& limiter, Handlers handlers, Clock clock);

    void Receive(xmpp_stanza_t* stanza);

private:
    void ReceiveIq(xmpp_stanza_t* iq);
    void ReceivePresence(xmpp_stanza_t* presence);
    Answer Route(const Request& request);
    void Reply(xmpp_stanza_t* iq, Answer answer);
    void Refuse(xmpp_stanza_t* iq, const Refusal& refusal);

    StanzaSender& mSender;
    xmpp_ctx_t* mContext;
    std::string mServedDomain;
    std::string mServiceJid;
    FloodLimiter& mLimiter;
    Handlers mHandlers;
    Clock mClock;
};

}  // namespace gsd::gameservice
