#pragma once

#include <strophe.h>

#include <string>
#include <string_view>
#include <vector>

namespace gsd::xmpp {

// Reads a libstrophe stanza it does not own; every accessor copes with a null stanza.
class StanzaView {
public:
    StanzaView() = default;
    explicit StanzaView(xmpp_stanza_t* stanza) : mStanza(stanza) {}

    explicit operator bool() const { return mStanza != nullptr; }
    xmpp_stanza_t* Get() const { return mStanza; }

    std::string Name() const;
    std::string Namespace() const;
    // Empty when the attribute is missing.
    std::string Attribute(const char* name) const;
    bool HasAttribute(const char* name) const;
    // All text children joined.
    std::string Text() const;
    StanzaView Child(const char* name, const char* ns = nullptr) const;
    // Element children, optionally only those of one name.
    std::vector<StanzaView> Children(const char* name = nullptr) const;
    // The XML text (for sizes and tests).
    std::string Serialized() const;

private:
    xmpp_stanza_t* mStanza = nullptr;
};

// Owns one reference to a libstrophe stanza; builds the stanzas the client sends.
class Stanza {
public:
    Stanza() = default;
    ~Stanza();
    Stanza(Stanza&& other) noexcept : mStanza(other.mStanza) { other.mStanza = nullptr; }
    Stanza& operator=(Stanza&& other) noexcept;
    Stanza(const Stanza&) = delete;
    Stanza& operator=(const Stanza&) = delete;

    // An element named `name`, in `ns` when given.
    static Stanza Element(xmpp_ctx_t* ctx, const char* name, const char* ns = nullptr);
    // Null when `xml` is not one well-formed element.
    static Stanza Parse(xmpp_ctx_t* ctx, const std::string& xml);
    // A deep copy.
    static Stanza Copy(StanzaView stanza);

    explicit operator bool() const { return mStanza != nullptr; }
    xmpp_stanza_t* Get() const { return mStanza; }
    StanzaView View() const { return StanzaView(mStanza); }

    Stanza& Set(const char* name, const std::string& value);
    // Appends `child` (this stanza keeps its own reference).
    Stanza& Add(const Stanza& child);
    Stanza& AddText(std::string_view text);

private:
    explicit Stanza(xmpp_stanza_t* stanza) : mStanza(stanza) {}

    xmpp_stanza_t* mStanza = nullptr;
};

// Addresses: "local@domain/resource".
std::string BareJid(std::string_view jid);
std::string LocalPart(std::string_view jid);
std::string DomainPart(std::string_view jid);
std::string ResourcePart(std::string_view jid);

}  // namespace gsd::xmpp
