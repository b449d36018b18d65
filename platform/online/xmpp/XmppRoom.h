#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/xmpp/XmppStanza.h"

namespace gsd::xmpp {

inline constexpr const char* NS_MUC = "http://jabber.org/protocol/muc";
inline constexpr const char* NS_MUC_USER = "http://jabber.org/protocol/muc#user";
inline constexpr const char* NS_MUC_OWNER = "http://jabber.org/protocol/muc#owner";
inline constexpr const char* NS_MUC_ADMIN = "http://jabber.org/protocol/muc#admin";

// One match room, a multi-user chat room whose players join under their bare address as nickname:
// who is expected, who has joined (with the full address their texts come from), who declined.
// Participants are listed by bare address in byte order, the order every device uses.
class XmppRoom {
public:
    using Participant = GameServiceClient::Participant;

    // What one presence from the room changed.
    struct Change {
        bool selfJoined = false;
        bool created = false;   // this player's join created the room
        bool selfLeft = false;  // removed, or the room went away
        std::string joined;     // a participant who came in
        std::string left;       // a participant who went
        std::string refused;    // the join's error condition
        std::string problem;    // an occupant that is none of the players, for a report
    };

    XmppRoom(std::string roomJid, std::string self, std::vector<std::string> players);

    const std::string& Jid() const { return mJid; }
    const std::string& Self() const { return mSelf; }

    Stanza JoinPresence(xmpp_ctx_t* ctx) const;
    Stanza LeavePresence(xmpp_ctx_t* ctx) const;
    // Non-anonymous (so each sees the other's address), members-only, neither public nor kept.
    Stanza ConfigurationIq(xmpp_ctx_t* ctx) const;
    // Makes the other players members, so that they may come in.
    Stanza MembersIq(xmpp_ctx_t* ctx) const;

    Change OnPresence(StanzaView presence);
    // Marks an invited player as having declined; false when that player is not expected.
    bool Decline(const std::string& player);

    // Every expected player has joined.
    bool Complete() const;
    // Whether `player` has joined and is not this player.
    bool IsPeer(const std::string& player) const;
    std::string AddressOf(const std::string& player) const;
    float Progress() const;

    // Joined players, this one included, in byte order of their addresses.
    std::vector<Participant> Connected() const;
    std::vector<std::string> PeerIds() const;
    // Every expected player, with their status.
    std::vector<Participant> Members() const;
    // The expected players but this one.
    std::vector<std::string> Others() const;
    std::optional<Participant> Find(const std::string& player) const;

private:
    struct Member {
        std::string id;
        std::string address;  // full address while joined
        int status = GameServiceClient::STATUS_INVITED;
    };

    Member* Lookup(const std::string& player);
    const Member* Lookup(const std::string& player) const;
    static Participant ToParticipant(const Member& member);

    std::string mJid;
    std::string mSelf;
    std::vector<Member> mMembers;  // sorted by id
};

}  // namespace gsd::xmpp
