#pragma once

#include "gameservice/GameStore.h"
#include "gameservice/RequestHandler.h"

namespace gsd::gameservice {

// `score` posts the sender's own entry; `scores` reads the top rows or the rows around the sender.
class LeaderboardHandler : public RequestHandler {
public:
    static constexpr int MAX_TOP_ROWS = 100;
    static constexpr int MAX_ROWS_AROUND = 50;

    LeaderboardHandler(GameStore& store, xmpp_ctx_t* context);

    Answer Handle(const Request& request) override;

private:
    Answer Post(const Request& request, std::string_view leaderboard);
    Answer Read(const Request& request, std::string_view leaderboard);

    GameStore& mStore;
    xmpp_ctx_t* mContext;
};

}  // namespace gsd::gameservice
