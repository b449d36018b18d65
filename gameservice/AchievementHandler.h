#pragma once

#include "gameservice/GameStore.h"
#include "gameservice/RequestHandler.h"

namespace gsd::gameservice {

// `achievement` adds steps to or unlocks one of the sender's achievements; `achievements` lists all.
class AchievementHandler : public RequestHandler {
public:
    static constexpr std::int64_t MAX_INCREMENT = 2147483647;

    AchievementHandler(GameStore& store, xmpp_ctx_t* context);

    Answer Handle(const Request& request) override;

private:
    Answer Update(const Request& request);
    Answer List(const Request& request);

    GameStore& mStore;
    xmpp_ctx_t* mContext;
};

}  // namespace gsd::gameservice
