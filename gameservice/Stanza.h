#pragma once

#include <strophe.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gsd::gameservice {

inline constexpr const char* SERVICE_NS = "urn:gridstrikeduels:gameservice:1";
inline constexpr const char* STANZA_ERRORS_NS = "urn:ietf:params:xml:ns:xmpp-stanzas";

struct ReleaseStanza {
    void operator()(xmpp_stanza_t* stanza) const { xmpp_stanza_release(stanza); }
};
using Stanza = std::unique_ptr<xmpp_stanza_t, ReleaseStanza>;

// Where answers and notices go out.
class StanzaSender {
public:
    virtual ~StanzaSender() = default;
    virtual void Send(xmpp_stanza_t* stanza) = 0;
};

Stanza NewElement(xmpp_ctx_t* context, const char* name, const char* ns = nullptr);
void SetAttribute(xmpp_stanza_t* stanza, const char* name, std::string_view value);
// Adds `child` under `parent` and hands back the child for further building.
xmpp_stanza_t* AddChild(xmpp_stanza_t* parent, Stanza child);

std::string_view Attribute(xmpp_stanza_t* stanza, const char* name);
bool HasAttribute(xmpp_stanza_t* stanza, const char* name);
// The stanza as it would go over the wire, in bytes.
std::size_t SerializedSize(xmpp_stanza_t* stanza);

// A whole decimal number in [minimum, maximum], no sign, blanks or leading zeros.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t minimum, std::int64_t maximum);

}  // namespace gsd::gameservice
