/*
 * Serves leaderboard requests against the store. Handle checks the leaderboard name first, then
 * passes a set to Post and anything else to Read, so neither has to check it again. Bad input
 * becomes a refusal before the store is touched, while an exception from the store passes through
 * to the caller.
 */
#include "gameservice/LeaderboardHandler.h"

#include <string>

#include "gameservice/Catalog.h"

namespace gsd::gameservice {

LeaderboardHandler::LeaderboardHandler(GameStore& store, xmpp_ctx_t* context) : mStore(store), mContext(context) {}

Answer LeaderboardHandler::Handle(const Request& request) {
    const std::string_view leaderboard = Attribute(request.payload, "leaderboard");
    if (leaderboard.empty()) return Answer::BadRequest("no leaderboard");
    if (!IsLeaderboard(leaderboard)) return Answer::NotFound("unknown leaderboard");
    return request.isSet ? Post(request, leaderboard) : Read(request, leaderboard);
}

Answer LeaderboardHandler::Post(const Request& request, std::string_view leaderboard) {
    const auto value = ParseCount(Attribute(request.payload, "value"), 0, MAX_SCORE);
    if (!value) return Answer::BadRequest("score missing or out of range");
    // The entry goes to the request's sender; the payload has no say in whose it is.
    mStore.PostScore(leaderboard, request.senderBare, *value);
    return Answer::Empty();
}

Answer LeaderboardHandler::Read(const Request& request, std::string_view leaderboard) {
    // Exactly one of the two must be present; both or neither end in the last refusal.
    const bool top = HasAttribute(request.payload, "top");
    const bool around = HasAttribute(request.payload, "around");
    std::vector<GameStore::ScoreRow> rows;
    if (top && !around) {
        const auto count = ParseCount(Attribute(request.payload, "top"), 1, MAX_TOP_ROWS);
        if (!count) return Answer::BadRequest("top out of range");
        rows = mStore.TopScores(leaderboard, static_cast<int>(*count));
    } else if (around && !top) {
        if (Attribute(request.payload, "around") != "self") return Answer::BadRequest("rows only around self");
        // Zero is allowed and yields just the sender's own row, if there is one.
        const auto count = ParseCount(Attribute(request.payload, "rows"), 0, MAX_ROWS_AROUND);
        if (!count) return Answer::BadRequest("rows out of range");
        rows = mStore.ScoresAround(leaderboard, request.senderBare, static_cast<int>(*count));
    } else {
        return Answer::BadRequest("either top or around");
    }
    // No rows still give a scores element, only without children.
    Stanza scores = NewElement(mContext, "scores", SERVICE_NS);
    SetAttribute(scores.get(), "leaderboard", leaderboard);
    for (const auto& row : rows) {
        xmpp_stanza_t* score = AddChild(scores.get(), NewElement(mContext, "score"));
        SetAttribute(score, "rank", std::to_string(row.rank));
        SetAttribute(score, "jid", row.jid);
        // The part before the @; without one, find returns npos and the whole address is the name.
        SetAttribute(score, "name", row.jid.substr(0, row.jid.find('@')));
        SetAttribute(score, "value", std::to_string(row.value));
    }
    return Answer::With(std::move(scores));
}

}  // namespace gsd::gameservice
