/*
 * Serves achievement requests for their sender: a set request changes one achievement, any other
 * gets the whole catalogue with progress. An update passes its payload checks before the store is
 * called, so a refused request changes nothing there. Step totals come from the catalogue and are
 * handed to the store with each call.
 */
#include "gameservice/AchievementHandler.h"

#include <string>

#include "gameservice/Catalog.h"

namespace gsd::gameservice {

AchievementHandler::AchievementHandler(GameStore& store, xmpp_ctx_t* context) : mStore(store), mContext(context) {}

Answer AchievementHandler::Handle(const Request& request) { return request.isSet ? Update(request) : List(request); }

Answer AchievementHandler::Update(const Request& request) {
    const std::string_view id = Attribute(request.payload, "id");
    if (id.empty()) return Answer::BadRequest("no achievement id");
    const AchievementKind* kind = FindAchievement(id);
    if (kind == nullptr) return Answer::NotFound("unknown achievement");
    const bool increment = HasAttribute(request.payload, "increment");
    const bool unlock = HasAttribute(request.payload, "unlock");
    // Equal flags mean both attributes or neither; refusing both cases leaves exactly one action
    // for the code below.
    if (increment == unlock) return Answer::BadRequest("either increment or unlock");
    if (unlock) {
        // The attribute's presence chose this branch, but its value must still be exactly true:
        // unlock='false' is refused, not ignored.
        if (Attribute(request.payload, "unlock") != "true") return Answer::BadRequest("unlock is 'true'");
        mStore.Unlock(request.senderBare, kind->id, kind->totalSteps);
        return Answer::Empty();
    }
    const auto steps = ParseCount(Attribute(request.payload, "increment"), 1, MAX_INCREMENT);
    if (!steps) return Answer::BadRequest("increment out of range");
    mStore.AddSteps(request.senderBare, kind->id, *steps, kind->totalSteps);
    return Answer::Empty();
}

Answer AchievementHandler::List(const Request& request) {
    Stanza list = NewElement(mContext, "achievements", SERVICE_NS);
    // Walks the catalogue, not the store, so the answer has an entry for each kind, in catalogue
    // order.
    for (const auto& kind : ACHIEVEMENTS) {
        const auto progress = mStore.ProgressOf(request.senderBare, kind.id, kind.totalSteps);
        xmpp_stanza_t* achievement = AddChild(list.get(), NewElement(mContext, "achievement"));
        SetAttribute(achievement, "id", kind.id);
        SetAttribute(achievement, "steps", std::to_string(progress.steps));
        SetAttribute(achievement, "total", std::to_string(kind.totalSteps));
        SetAttribute(achievement, "unlocked", progress.unlocked ? "true" : "false");
    }
    return Answer::With(std::move(list));
}

}  // namespace gsd::gameservice
