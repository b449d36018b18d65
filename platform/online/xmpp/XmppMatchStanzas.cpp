/*
 * Writes and reads the messages players' clients exchange: invitations, refusals and match texts.
 * Each builder has a reader that looks for the same namespaced elements and returns nothing when
 * they or needed attributes are missing. Rooms and inviters are reduced to bare addresses on
 * reading, while the sender of a text keeps its full one. The builders do not check their input;
 * TextProblem is a separate test for a text.
 */
#include "platform/online/xmpp/XmppMatchStanzas.h"

#include <charconv>

namespace gsd::xmpp {

namespace {

// A null `type` leaves the attribute out, which XMPP treats as a normal message.
Stanza Message(xmpp_ctx_t* ctx, const char* type, const std::string& to) {
    Stanza message = Stanza::Element(ctx, "message");
    if (type) message.Set("type", type);
    message.Set("to", to);
    return message;
}

// The length of the UTF-8 sequence starting at `text[i]` that XML 1.0 allows, 0 when none.
std::size_t AllowedSequence(std::string_view text, std::size_t i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and slip
    // through the comparisons below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    std::size_t length = 0;
    char32_t code = 0;
    // The lead byte's high bits give the length and its low bits start the code point. For e2 82
    // ac the length is 3 and the code grows from 0x2 to 0x82 to 0x20ac. A continuation byte in
    // lead position matches no branch and is refused.
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3fu);
    }
    // Indexed by length, this refuses overlong forms: c0 af decodes to 0x2f, which is below the
    // 0x80 a two-byte sequence must reach. The first two entries are never used, as one-byte
    // sequences have returned already.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff) return 0;
    // Surrogates and these two noncharacters lie outside the characters XML 1.0 permits, even when
    // their encoding is well formed.
    if ((code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff) return 0;
    return length;
}

}  // namespace

// The room travels in the standard invitation element and the variant in the game's own.
// ReadInvitation needs both, so an invitation from an ordinary chat client is ignored.
Stanza InvitationMessage(xmpp_ctx_t* ctx, const std::string& invitee, const std::string& room, int variant) {
    Stanza message = Message(ctx, nullptr, invitee);
    Stanza direct = Stanza::Element(ctx, "x", NS_DIRECT_INVITATION);
    direct.Set("jid", room);
    Stanza invite = Stanza::Element(ctx, "invite", NS_MATCH);
    invite.Set("variant", std::to_string(variant));
    message.Add(direct).Add(invite);
    return message;
}

std::optional<ReceivedInvitation> ReadInvitation(StanzaView message) {
    const StanzaView direct = message.Child("x", NS_DIRECT_INVITATION);
    const StanzaView invite = message.Child("invite", NS_MATCH);
    if (!direct || !invite) return std::nullopt;
    const std::optional<int> variant = ReadVariant(invite.Attribute("variant"));
    const std::string room = BareJid(direct.Attribute("jid"));
    const std::string inviter = BareJid(message.Attribute("from"));
    if (!variant || LocalPart(room).empty() || LocalPart(inviter).empty()) return std::nullopt;
    return ReceivedInvitation{room, inviter, *variant};
}

Stanza DeclinedMessage(xmpp_ctx_t* ctx, const std::string& inviter, const std::string& room) {
    Stanza message = Message(ctx, nullptr, inviter);
    Stanza declined = Stanza::Element(ctx, "declined", NS_MATCH);
    declined.Set("room", room);
    message.Add(declined);
    return message;
}

// Who declined is not part of the result; a caller has to take that from the message's `from`.
std::optional<std::string> ReadDeclined(StanzaView message) {
    const StanzaView declined = message.Child("declined", NS_MATCH);
    if (!declined || declined.Attribute("room").empty()) return std::nullopt;
    return BareJid(declined.Attribute("room"));
}

Stanza TextMessage(xmpp_ctx_t* ctx, const std::string& peer, const std::string& room, std::string_view text,
                   std::uint64_t sequence) {
    Stanza message = Message(ctx, "chat", peer);
    message.Set("id", "t" + std::to_string(sequence));
    Stanza body = Stanza::Element(ctx, "text", NS_MATCH);
    body.Set("room", room);
    // An empty text still sends the `text` element, so ReadText recognises the message.
    if (!text.empty()) body.AddText(text);
    message.Add(body);
    return message;
}

std::optional<ReceivedText> ReadText(StanzaView message) {
    const StanzaView body = message.Child("text", NS_MATCH);
    if (!body) return std::nullopt;
    const std::string id = message.Attribute("id");
    std::uint64_t sequence = 0;
    if (id.size() > 1 && id[0] == 't') {
        const auto [end, error] = std::from_chars(id.data() + 1, id.data() + id.size(), sequence);
        // Parsing "t12x" stores 12 before stopping at the x, so the number must be reset. A bad id
        // costs only the sequence; the text is still delivered.
        if (error != std::errc() || end != id.data() + id.size()) sequence = 0;
    }
    return ReceivedText{BareJid(body.Attribute("room")), message.Attribute("from"), body.Text(), sequence};
}

std::string TextProblem(std::string_view text) {
    if (text.size() > MAX_TEXT_BYTES)
        return "longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes (" + std::to_string(text.size()) + ")";
    // Steps by whole sequences, so a reported position is the first byte of the offending
    // sequence, not a byte inside it.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = AllowedSequence(text, i);
        if (length == 0) return "not UTF-8 that XML can carry (byte " + std::to_string(i) + ")";
        i += length;
    }
    return {};
}

// "0" and "99" pass; "", "-1", "7 " and "100" do not.
std::optional<int> ReadVariant(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MAX_VARIANT)
        return std::nullopt;
    return value;
}

}  // namespace gsd::xmpp
