/*
 * Wraps libstrophe's C stanza functions, reached through the table that Strophe() returns, and
 * splits addresses into their parts. StanzaView reads a borrowed stanza and copies strings out, so
 * its results outlive the stanza. Stanza holds one reference and gives it up in its destructor or
 * on move assignment; Element, Set, Add and AddText chain together to build a tree from the inside
 * out.
 */
#include "platform/online/xmpp/XmppStanza.h"

#include <cstring>

#include "platform/online/xmpp/XmppLibrary.h"

namespace gsd::xmpp {

namespace {

// Turns libstrophe's null for a missing value into an empty string, since building a std::string
// from null is undefined.
std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

std::string StanzaView::Name() const { return mStanza ? Copy(Strophe().stanza_get_name(mStanza)) : std::string(); }

std::string StanzaView::Namespace() const { return mStanza ? Copy(Strophe().stanza_get_ns(mStanza)) : std::string(); }

std::string StanzaView::Attribute(const char* name) const {
    return mStanza ? Copy(Strophe().stanza_get_attribute(mStanza, name)) : std::string();
}

bool StanzaView::HasAttribute(const char* name) const {
    return mStanza && Strophe().stanza_get_attribute(mStanza, name) != nullptr;
}

std::string StanzaView::Text() const {
    if (!mStanza) return {};
    char* text = Strophe().stanza_get_text(mStanza);
    if (!text) return {};
    std::string copy(text);
    // Unlike names and attributes, this text is a fresh allocation, so it goes back through the
    // allocator of the stanza's own context.
    Strophe().free(Strophe().stanza_get_context(mStanza), text);
    return copy;
}

StanzaView StanzaView::Child(const char* name, const char* ns) const {
    if (!mStanza) return {};
    if (ns) return StanzaView(Strophe().stanza_get_child_by_name_and_ns(mStanza, name, ns));
    return StanzaView(Strophe().stanza_get_child_by_name(mStanza, name));
}

std::vector<StanzaView> StanzaView::Children(const char* name) const {
    std::vector<StanzaView> children;
    if (!mStanza) return children;
    const XmppLibrary& strophe = Strophe();
    for (xmpp_stanza_t* child = strophe.stanza_get_children(mStanza); child; child = strophe.stanza_get_next(child)) {
        // Text nodes sit in the same sibling list as elements and are skipped here, even when no
        // name is asked for.
        if (!Strophe().stanza_is_tag(child)) continue;
        const char* childName = Strophe().stanza_get_name(child);
        if (name && (!childName || std::strcmp(childName, name) != 0)) continue;
        children.emplace_back(child);
    }
    return children;
}

std::string StanzaView::Serialized() const {
    if (!mStanza) return {};
    char* buffer = nullptr;
    std::size_t length = 0;
    if (Strophe().stanza_to_text(mStanza, &buffer, &length) != XMPP_EOK) return {};
    std::string text(buffer, length);
    Strophe().free(Strophe().stanza_get_context(mStanza), buffer);
    return text;
}

Stanza::~Stanza() {
    if (mStanza) Strophe().stanza_release(mStanza);
}

Stanza& Stanza::operator=(Stanza&& other) noexcept {
    // Without this test, a self-move would release the reference and then keep using the pointer.
    if (this != &other) {
        if (mStanza) Strophe().stanza_release(mStanza);
        mStanza = other.mStanza;
        other.mStanza = nullptr;
    }
    return *this;
}

Stanza Stanza::Element(xmpp_ctx_t* ctx, const char* name, const char* ns) {
    Stanza stanza(Strophe().stanza_new(ctx));
    Strophe().stanza_set_name(stanza.mStanza, name);
    if (ns) Strophe().stanza_set_ns(stanza.mStanza, ns);
    return stanza;
}

Stanza Stanza::Parse(xmpp_ctx_t* ctx, const std::string& xml) {
    return Stanza(Strophe().stanza_new_from_string(ctx, xml.c_str()));
}

Stanza Stanza::Copy(StanzaView stanza) { return Stanza(stanza ? Strophe().stanza_copy(stanza.Get()) : nullptr); }

Stanza& Stanza::Set(const char* name, const std::string& value) {
    Strophe().stanza_set_attribute(mStanza, name, value.c_str());
    return *this;
}

Stanza& Stanza::Add(const Stanza& child) {
    Strophe().stanza_add_child(mStanza, child.mStanza);
    return *this;
}

// Text is a child node of its own in libstrophe. Add takes a further reference, so the one held by
// the local node can end with this call.
Stanza& Stanza::AddText(std::string_view text) {
    Stanza node(Strophe().stanza_new(Strophe().stanza_get_context(mStanza)));
    Strophe().stanza_set_text_with_size(node.mStanza, text.data(), text.size());
    return Add(node);
}

std::string BareJid(std::string_view jid) {
    const std::size_t slash = jid.find('/');
    // Without a slash, find gives npos and substr takes the whole address.
    return std::string(jid.substr(0, slash));
}

std::string LocalPart(std::string_view jid) {
    // The resource is cut off first because it may hold an '@' itself: "room@chat/ann@host" gives
    // "room", and "chat/ann@host" gives an empty string, not "chat/ann".
    const std::string bare = BareJid(jid);
    const std::size_t at = bare.find('@');
    return at == std::string::npos ? std::string() : bare.substr(0, at);
}

std::string DomainPart(std::string_view jid) {
    const std::string bare = BareJid(jid);
    const std::size_t at = bare.find('@');
    // An address without '@' is a bare domain, so "chat/x" gives "chat".
    return at == std::string::npos ? bare : bare.substr(at + 1);
}

std::string ResourcePart(std::string_view jid) {
    // Splits at the first slash, so later ones stay in the resource: "a@b/c/d" gives "c/d".
    const std::size_t slash = jid.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(jid.substr(slash + 1));
}

}  // namespace gsd::xmpp
