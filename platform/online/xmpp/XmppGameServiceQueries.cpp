/*
 * Builds requests to the game service, sends them over the connection and turns the answers into
 * plain values for callbacks. A request starts in Payload, which makes the namespaced element, is
 * wrapped and addressed by Iq, and leaves through SendIq, directly or by way of Ask when only
 * success matters. The static readers depend on nothing but their arguments and reject a whole
 * answer for one malformed entry rather than return part of it. The reply handlers capture what
 * they need by value and hold no pointer to this object.
 */
#include "platform/online/xmpp/XmppGameServiceQueries.h"

#include <algorithm>
#include <charconv>

#include "platform/online/xmpp/XmppMatchStanzas.h"

namespace gsd::xmpp {

namespace {

// An empty view, meaning no answer came, counts as failure just like an error reply.
bool IsResult(StanzaView reply) { return reply && reply.Attribute("type") == "result"; }

// Accepts a number only when it fills the whole text and lies within both bounds, which are
// inclusive. With bounds 1 and 100, "12" passes, while "", "+12", " 12", "12x", "101" and a number
// too large for 64 bits give nothing.
std::optional<std::int64_t> ReadInteger(const std::string& text, std::int64_t lowest, std::int64_t highest) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::string Refusal(StanzaView reply) {
    if (!reply) return "no-answer";
    // An error may carry a human-readable `text` beside its condition, so that child is passed
    // over: `text` followed by `conflict` yields "conflict".
    for (const StanzaView condition : reply.Child("error").Children()) {
        if (condition.Name() != "text") return condition.Name();
    }
    return "undefined-condition";
}

}  // namespace

Stanza XmppGameServiceQueries::Payload(const char* name) const {
    return Stanza::Element(mConnection.Context(), name, NS_GAMESERVICE);
}

Stanza XmppGameServiceQueries::Iq(const char* type, Stanza payload) const {
    Stanza iq = Stanza::Element(mConnection.Context(), "iq");
    iq.Set("type", type).Set("to", Service());
    iq.Add(payload);
    return iq;
}

void XmppGameServiceQueries::Ask(Stanza iq, Done done) {
    mConnection.SendIq(std::move(iq), [done = std::move(done)](StanzaView reply) { done(IsResult(reply)); });
}

void XmppGameServiceQueries::Queue(int variant, std::function<void(const std::string& refusal)> done) {
    Stanza presence = Stanza::Element(mConnection.Context(), "presence");
    presence.Set("to", Service());
    mConnection.Send(presence);
    Stanza queue = Payload("queue");
    queue.Set("variant", std::to_string(variant));
    // The outcome is folded into one string: empty for a result, otherwise what Refusal finds.
    mConnection.SendIq(Iq("set", std::move(queue)), [done = std::move(done)](StanzaView reply) {
        done(IsResult(reply) ? std::string() : Refusal(reply));
    });
}

// The answer is ignored, so a caller cannot learn from here whether the service still has the
// player queued.
void XmppGameServiceQueries::Unqueue() {
    mConnection.SendIq(Iq("set", Payload("unqueue")), [](StanzaView) {});
}

void XmppGameServiceQueries::SubmitScore(const std::string& leaderboard, std::int64_t value, Done done) {
    Stanza score = Payload("score");
    score.Set("leaderboard", leaderboard).Set("value", std::to_string(value));
    Ask(Iq("set", std::move(score)), std::move(done));
}

// Shares the `achievement` element with Unlock; the service tells the two apart by the attribute,
// `increment` here and `unlock` there.
void XmppGameServiceQueries::Increment(const std::string& achievement, int steps, Done done) {
    Stanza progress = Payload("achievement");
    progress.Set("id", achievement).Set("increment", std::to_string(steps));
    Ask(Iq("set", std::move(progress)), std::move(done));
}

void XmppGameServiceQueries::Unlock(const std::string& achievement, Done done) {
    Stanza unlock = Payload("achievement");
    unlock.Set("id", achievement).Set("unlock", "true");
    Ask(Iq("set", std::move(unlock)), std::move(done));
}

void XmppGameServiceQueries::LoadAchievements(
    std::function<void(bool success, std::vector<GameServiceClient::AchievementProgress>)> done) {
    mConnection.SendIq(Iq("get", Payload("achievements")), [done = std::move(done)](StanzaView reply) {
        // Empty means the answer was unusable, which keeps it apart from a valid list without
        // entries: that one still reports success.
        std::optional<std::vector<GameServiceClient::AchievementProgress>> read;
        if (IsResult(reply)) read = ReadAchievements(reply);
        if (read)
            done(true, std::move(*read));
        else
            done(false, {});
    });
}

void XmppGameServiceQueries::LoadScores(const std::string& leaderboard, bool aroundSelf, int rows,
                                        std::function<void(GameServiceClient::ScorePage page)> done) {
    Stanza scores = Payload("scores");
    scores.Set("leaderboard", leaderboard);
    if (aroundSelf)
        scores.Set("around", "self").Set("rows", std::to_string(rows));
    else
        scores.Set("top", std::to_string(rows));
    // Read before sending and captured by value, so the reply handler needs neither the connection
    // nor this object to find the player's row.
    const std::string self = BareJid(mConnection.BoundJid());
    mConnection.SendIq(Iq("get", std::move(scores)), [=, done = std::move(done)](StanzaView reply) {
        // A failed answer becomes a default page. It has no scores, so AroundEntry hands it back
        // unchanged.
        GameServiceClient::ScorePage page =
            IsResult(reply) ? ReadScores(reply, leaderboard) : GameServiceClient::ScorePage{};
        done(aroundSelf ? AroundEntry(std::move(page), self, rows) : std::move(page));
    });
}

std::optional<std::vector<GameServiceClient::AchievementProgress>> XmppGameServiceQueries::ReadAchievements(
    StanzaView reply) {
    const StanzaView list = reply.Child("achievements", NS_GAMESERVICE);
    if (!list) return std::nullopt;
    std::vector<GameServiceClient::AchievementProgress> achievements;
    for (const StanzaView item : list.Children("achievement")) {
        // The total is read first because it bounds the steps: with a total of 10, steps of 11
        // reject the list. The upper limit also keeps both casts to int below in range.
        const std::optional<std::int64_t> total = ReadInteger(item.Attribute("total"), 1, 1'000'000);
        const std::optional<std::int64_t> steps =
            total ? ReadInteger(item.Attribute("steps"), 0, *total) : std::nullopt;
        const std::string unlocked = item.Attribute("unlocked");
        // One bad item discards the whole list, and `unlocked` must be spelled out as "true" or
        // "false"; a missing attribute is not taken as false.
        if (item.Attribute("id").empty() || !steps || (unlocked != "true" && unlocked != "false")) return std::nullopt;
        achievements.push_back(
            {item.Attribute("id"), static_cast<int>(*steps), static_cast<int>(*total), unlocked == "true"});
    }
    return achievements;
}

GameServiceClient::ScorePage XmppGameServiceQueries::ReadScores(StanzaView reply, const std::string& leaderboard) {
    const StanzaView list = reply.Child("scores", NS_GAMESERVICE);
    // The answer must name the leaderboard that was asked for, or its rows could be shown under
    // the wrong one.
    if (!list || list.Attribute("leaderboard") != leaderboard) return {};
    GameServiceClient::ScorePage page;
    for (const StanzaView item : list.Children("score")) {
        const std::optional<std::int64_t> rank = ReadInteger(item.Attribute("rank"), 1, MAX_SCORE);
        const std::optional<std::int64_t> value = ReadInteger(item.Attribute("value"), 0, MAX_SCORE);
        const std::string player = item.Attribute("jid");
        if (!rank || !value || LocalPart(player).empty()) return {};
        const std::string name = item.Attribute("name");
        // A row without a display name falls back to the local part of the player's address, which
        // the check above has shown to be non-empty.
        page.scores.push_back({*rank, player, name.empty() ? LocalPart(player) : name, *value});
    }
    // Set only after every row has passed, so an empty list gives a valid page without rows while
    // a malformed one does not.
    page.valid = true;
    return page;
}

// Cuts a window of `rows` entries out of the page. With 11 entries, `rows` 5 and the own entry at
// index 5, the window starts at 5 - 2 = 3 and keeps 3 to 7; with the own entry at index 10 the
// start of 8 is clamped to 6 and keeps 6 to 10. An even `rows` leaves one more row after the entry
// than before it.
GameServiceClient::ScorePage XmppGameServiceQueries::AroundEntry(GameServiceClient::ScorePage page,
                                                                 const std::string& self, int rows) {
    std::vector<GameServiceClient::Score>& scores = page.scores;
    const auto own = std::find_if(scores.begin(), scores.end(),
                                  [&](const GameServiceClient::Score& score) { return score.playerId == self; });
    // Past this check the page is longer than `rows`, so the clamp's upper bound is above its
    // lower one, as std::clamp requires.
    if (own == scores.end() || rows <= 0 || scores.size() <= static_cast<std::size_t>(rows)) return page;
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(scores.size());
    const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>((own - scores.begin()) - (rows - 1) / 2, 0, size - rows);
    // The tail goes first: erasing the front would shift the entries and make `first + rows` point
    // at the wrong one.
    scores.erase(scores.begin() + first + rows, scores.end());
    scores.erase(scores.begin(), scores.begin() + first);
    return page;
}

std::optional<Matched> XmppGameServiceQueries::ReadMatched(StanzaView message) {
    const StanzaView matched = message.Child("matched", NS_GAMESERVICE);
    if (!matched) return std::nullopt;
    const std::optional<int> variant = ReadVariant(matched.Attribute("variant"));
    // The 0 merely fills the field when the variant is unreadable; the check below then rejects
    // the message, so it never reaches a caller.
    Matched read{BareJid(matched.Attribute("room")), variant.value_or(0), {}};
    for (const StanzaView player : matched.Children("player")) read.players.push_back(BareJid(player.Attribute("jid")));
    if (!variant || LocalPart(read.room).empty() || read.players.size() < 2) return std::nullopt;
    for (const std::string& player : read.players) {
        if (LocalPart(player).empty()) return std::nullopt;
    }
    return read;
}

}  // namespace gsd::xmpp
