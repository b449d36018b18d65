#pragma once

#include <optional>
#include <string>
#include <utility>

#include "gameservice/Stanza.h"

namespace gsd::gameservice {

// One request as the service sees it: the sender is the address the server stamped, never anything
// the payload says.
struct Request {
    std::string senderBare;
    std::string senderFull;
    bool isSet = false;
    xmpp_stanza_t* payload = nullptr;
};

struct Refusal {
    const char* type;       // modify, cancel, wait
    const char* condition;  // a stanza error condition
    std::string reason;     // for the log and the error's text
};

// A request's answer: the payload of the result (none for an empty result) or why it was refused.
struct Answer {
    Stanza payload;
    std::optional<Refusal> refusal;

    static Answer Empty() { return {}; }
    static Answer With(Stanza payload) { return {std::move(payload), std::nullopt}; }
    static Answer BadRequest(std::string reason) { return {nullptr, Refusal{"modify", "bad-request", std::move(reason)}}; }
    static Answer NotFound(std::string reason) { return {nullptr, Refusal{"cancel", "item-not-found", std::move(reason)}}; }
    static Answer Wait(std::string reason) {
        return {nullptr, Refusal{"wait", "resource-constraint", std::move(reason)}};
    }
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual Answer Handle(const Request& request) = 0;
};

}  // namespace gsd::gameservice
