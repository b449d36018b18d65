#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/online/xmpp/XmppStanza.h"

namespace gsd::xmpp {

// What players' clients say to each other: invitations, their refusal, and match texts
// (docs/online-protocol.md).
inline constexpr const char* NS_MATCH = "urn:gridstrikeduels:match:1";
inline constexpr const char* NS_DIRECT_INVITATION = "jabber:x:conference";
// A match text's largest size in bytes, either way; the game's texts stay far below it.
inline constexpr std::size_t MAX_TEXT_BYTES = 4096;
// Game variants a room may name.
inline constexpr int MAX_VARIANT = 99;

struct ReceivedInvitation {
    std::string room;
    std::string inviter;  // bare address
    int variant = 0;
};

struct ReceivedText {
    std::string room;
    std::string sender;  // full address
    std::string text;
    // The sender's count of its texts in this room (the message id "t<n>"), 0 when it gave none:
    // a text sent again after a dropped connection comes with the number it had.
    std::uint64_t sequence = 0;
};

Stanza InvitationMessage(xmpp_ctx_t* ctx, const std::string& invitee, const std::string& room, int variant);
// Empty unless the message is a direct invitation carrying our `invite` element.
std::optional<ReceivedInvitation> ReadInvitation(StanzaView message);

Stanza DeclinedMessage(xmpp_ctx_t* ctx, const std::string& inviter, const std::string& room);
// The room named by a `declined` message.
std::optional<std::string> ReadDeclined(StanzaView message);

Stanza TextMessage(xmpp_ctx_t* ctx, const std::string& peer, const std::string& room, std::string_view text,
                   std::uint64_t sequence);
// Empty unless the message carries a `text` element; the text's size and characters are not checked here.
std::optional<ReceivedText> ReadText(StanzaView message);

// Whether XML can carry `text` as it is: valid UTF-8 without the control characters XML forbids,
// at most MAX_TEXT_BYTES. Empty when it can, otherwise why not.
std::string TextProblem(std::string_view text);

// A whole number from 0 to MAX_VARIANT, or empty.
std::optional<int> ReadVariant(const std::string& text);

}  // namespace gsd::xmpp
