/*
 * Filters incoming XMPP stanzas and turns iq requests into replies. ReceiveIq runs its checks in a
 * fixed order, Route then finds the handler in a table, and Reply sends what the handler answered;
 * a failed check ends in Refuse instead. Presence gets no reply: going unavailable only takes the
 * sender out of matchmaking. Incoming stanzas are borrowed, while replies are owned here and
 * released once the sender has been called.
 */
#include "gameservice/StanzaRouter.h"

#include <cstring>
#include <exception>
#include <utility>

#include "gameservice/Jid.h"
#include "gameservice/Log.h"

namespace gsd::gameservice {

namespace {

struct Route {
    const char* name;
    bool isSet;
    // A plain function pointer: lambdas without captures convert to it, which lets the table be
    // constexpr and pick a handler from whichever router asks.
    RequestHandler& (*handler)(StanzaRouter::Handlers&);
};

// Payload names are matched exactly, and each is tied to one iq type: "score" must come as a set,
// "scores" as a get.
constexpr Route ROUTES[] = {
    {"queue", true, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.matchmaking; }},
    {"unqueue", true, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.matchmaking; }},
    {"score", true, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.leaderboard; }},
    {"scores", false, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.leaderboard; }},
    {"achievement", true, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.achievements; }},
    {"achievements", false, [](StanzaRouter::Handlers& h) -> RequestHandler& { return h.achievements; }},
};

bool Is(const char* text, const char* expected) { return text != nullptr && std::strcmp(text, expected) == 0; }

// The single element child an iq request carries; null when there is none or more than one.
xmpp_stanza_t* OnlyPayload(xmpp_stanza_t* iq) {
    xmpp_stanza_t* payload = nullptr;
    for (xmpp_stanza_t* child = xmpp_stanza_get_children(iq); child != nullptr; child = xmpp_stanza_get_next(child)) {
        // Text nodes, such as blanks between tags, are not payloads and must not count as a second
        // child.
        if (!xmpp_stanza_is_tag(child)) continue;
        if (payload != nullptr) return nullptr;
        payload = child;
    }
    return payload;
}

std::string Printable(const char* text) { return text != nullptr ? std::string(text) : std::string("(none)"); }

}  // namespace

StanzaRouter::StanzaRouter(StanzaSender& sender, xmpp_ctx_t* context, std::string servedDomain,
                           std::string serviceJid, FloodLimiter& limiter, Handlers handlers, Clock clock)
    : mSender(sender), mContext(context), mServedDomain(std::move(servedDomain)), mServiceJid(std::move(serviceJid)),
      mLimiter(limiter), mHandlers(handlers), mClock(std::move(clock)) {}

void StanzaRouter::Receive(xmpp_stanza_t* stanza) {
    const char* name = xmpp_stanza_get_name(stanza);
    if (Is(name, "iq")) ReceiveIq(stanza);
    else if (Is(name, "presence")) ReceivePresence(stanza);
}

void StanzaRouter::ReceivePresence(xmpp_stanza_t* presence) {
    // Other presence, including plain availability with no type, changes nothing.
    if (!Is(xmpp_stanza_get_type(presence), "unavailable")) return;
    const auto sender = Jid::Parse(Attribute(presence, "from"));
    // Leaves under the full address, the same form a request carries, so another device of the
    // account is not named.
    if (sender && sender->domain == mServedDomain) mHandlers.matchmaking.Leave(sender->Full());
}

void StanzaRouter::ReceiveIq(xmpp_stanza_t* iq) {
    const char* type = xmpp_stanza_get_type(iq);
    // These are answers, not requests; replying to an error with an error could bounce between two
    // ends forever.
    if (Is(type, "result") || Is(type, "error")) return;
    const auto sender = Jid::Parse(Attribute(iq, "from"));
    // An address without a local part, such as the served domain itself, is no account and is
    // refused too.
    if (!sender || sender->local.empty() || sender->domain != mServedDomain)
        return Refuse(iq, {"cancel", "not-allowed", "not an account of " + mServedDomain});
    Request request{sender->Bare(), sender->Full(), Is(type, "set"), nullptr};
    // Counted per bare address, so all devices of one account share the allowance. It comes before
    // the size check because that one has to serialize the whole stanza.
    if (!mLimiter.Allow(request.senderBare, mClock()))
        return Refuse(iq, {"wait", "resource-constraint", "too many requests"});
    if (SerializedSize(iq) > MAX_STANZA_BYTES) return Refuse(iq, {"modify", "bad-request", "stanza over 8 KiB"});
    if (!Is(type, "set") && !Is(type, "get")) return Refuse(iq, {"modify", "bad-request", "not a request type"});
    request.payload = OnlyPayload(iq);
    if (request.payload == nullptr) return Refuse(iq, {"modify", "bad-request", "not exactly one payload"});
    Answer answer;
    // A std::exception from a handler costs only this request: the log gets its text, the client a
    // general "wait" error, and the service goes on.
    try {
        answer = Route(request);
    } catch (const std::exception& failure) {
        LogLine(std::string("store failure: ") + failure.what());
        answer = {nullptr, Refusal{"wait", "internal-server-error", "the store failed"}};
    }
    Reply(iq, std::move(answer));
}

Answer StanzaRouter::Route(const Request& request) {
    const char* name = xmpp_stanza_get_name(request.payload);
    if (!Is(xmpp_stanza_get_ns(request.payload), SERVICE_NS))
        return {nullptr, Refusal{"cancel", "feature-not-implemented", "unknown payload " + Printable(name)}};
    for (const auto& route : ROUTES) {
        if (!Is(name, route.name)) continue;
        // The name is known but the type is not the one it needs, for example "score" in a get;
        // this is a bad request, not an unknown feature.
        if (route.isSet != request.isSet) return Answer::BadRequest(std::string(route.name) + " with the wrong type");
        return route.handler(mHandlers).Handle(request);
    }
    return {nullptr, Refusal{"cancel", "feature-not-implemented", "unknown payload " + Printable(name)}};
}

void StanzaRouter::Reply(xmpp_stanza_t* iq, Answer answer) {
    // A refusal wins over a payload if an answer carries both.
    if (answer.refusal) return Refuse(iq, *answer.refusal);
    Stanza result = NewElement(mContext, "iq");
    xmpp_stanza_set_type(result.get(), "result");
    // The id is echoed so that the requester can match the result to its request.
    if (const char* id = xmpp_stanza_get_id(iq)) xmpp_stanza_set_id(result.get(), id);
    SetAttribute(result.get(), "from", mServiceJid);
    SetAttribute(result.get(), "to", Attribute(iq, "from"));
    // Without a payload the empty result still goes out, as a bare acknowledgement.
    if (answer.payload) AddChild(result.get(), std::move(answer.payload));
    mSender.Send(result.get());
}

void StanzaRouter::Refuse(xmpp_stanza_t* iq, const Refusal& refusal) {
    const char* from = xmpp_stanza_get_from(iq);
    LogLine(std::string("refused ") + refusal.condition + " from " + Printable(from) + ": " + refusal.reason);
    // The refusal has been logged by now, but without a sender address there is nobody to reply
    // to.
    if (from == nullptr) return;
    Stanza reply = NewElement(mContext, "iq");
    xmpp_stanza_set_type(reply.get(), "error");
    if (const char* id = xmpp_stanza_get_id(iq)) xmpp_stanza_set_id(reply.get(), id);
    SetAttribute(reply.get(), "from", mServiceJid);
    SetAttribute(reply.get(), "to", from);
    // AddChild returns a borrowed pointer into reply; it stays valid only as long as reply does.
    xmpp_stanza_t* error = AddChild(reply.get(), NewElement(mContext, "error"));
    SetAttribute(error, "type", refusal.type);
    AddChild(error, NewElement(mContext, refusal.condition, STANZA_ERRORS_NS));
    xmpp_stanza_t* text = AddChild(error, NewElement(mContext, "text", STANZA_ERRORS_NS));
    // A text node has no element name, so it is made directly and not through NewElement.
    Stanza words(xmpp_stanza_new(mContext));
    xmpp_stanza_set_text(words.get(), refusal.reason.c_str());
    AddChild(text, std::move(words));
    mSender.Send(reply.get());
}

}  // namespace gsd::gameservice
