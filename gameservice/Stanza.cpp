/*
 * Wraps libstrophe stanzas so that a unique_ptr owns an element until it is handed to its parent,
 * and so that attributes can be read without null checks. The number parser accepts text only when
 * all of it is a count within the caller's range.
 */
#include "gameservice/Stanza.h"

#include <charconv>
#include <string>

namespace gsd::gameservice {

Stanza NewElement(xmpp_ctx_t* context, const char* name, const char* ns) {
    Stanza stanza(xmpp_stanza_new(context));
    xmpp_stanza_set_name(stanza.get(), name);
    if (ns != nullptr) xmpp_stanza_set_ns(stanza.get(), ns);
    return stanza;
}

void SetAttribute(xmpp_stanza_t* stanza, const char* name, std::string_view value) {
    xmpp_stanza_set_attribute(stanza, name, std::string(value).c_str());
}

xmpp_stanza_t* AddChild(xmpp_stanza_t* parent, Stanza child) {
    // The 0 tells libstrophe not to clone, so the parent takes over the child's reference;
    // release() then keeps the unique_ptr from dropping that same reference.
    xmpp_stanza_add_child_ex(parent, child.get(), 0);
    return child.release();
}

std::string_view Attribute(xmpp_stanza_t* stanza, const char* name) {
    const char* value = xmpp_stanza_get_attribute(stanza, name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool HasAttribute(xmpp_stanza_t* stanza, const char* name) {
    return xmpp_stanza_get_attribute(stanza, name) != nullptr;
}

std::size_t SerializedSize(xmpp_stanza_t* stanza) {
    char* text = nullptr;
    std::size_t size = 0;
    if (xmpp_stanza_to_text(stanza, &text, &size) != XMPP_EOK) return 0;
    xmpp_free(xmpp_stanza_get_context(stanza), text);
    return size;
}

std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::int64_t value = 0;
    // Parsing stops at the first character that is no digit, so "12a" leaves end short and is
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

}  // namespace gsd::gameservice
