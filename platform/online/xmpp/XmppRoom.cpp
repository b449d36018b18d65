/*
 * Keeps the state of one match's chat room: a member list fixed at construction, with a status and
 * address for each player. OnPresence moves members between invited and joined and tells the
 * caller what changed, Decline records refusals, and the remaining queries derive their answers
 * from those statuses. The stanza builders only return stanzas; sending them is up to the caller.
 * Everything rests on each occupant using its own bare address as nickname, which lets a presence
 * be matched to a member.
 */
#include "platform/online/xmpp/XmppRoom.h"

#include <algorithm>

namespace gsd::xmpp {

namespace {

constexpr const char* NS_DATA_FORMS = "jabber:x:data";

Stanza Field(xmpp_ctx_t* ctx, const char* var, const char* value) {
    Stanza field = Stanza::Element(ctx, "field");
    field.Set("var", var);
    Stanza text = Stanza::Element(ctx, "value");
    text.AddText(value);
    field.Add(text);
    return field;
}

// The codes used here come from the multi-user chat standard: 110 marks the receiver's own
// presence, 201 a newly created room.
bool HasStatus(StanzaView mucUser, const char* code) {
    for (const StanzaView status : mucUser.Children("status")) {
        if (status.Attribute("code") == code) return true;
    }
    return false;
}

std::string ErrorCondition(StanzaView presence) {
    for (const StanzaView condition : presence.Child("error").Children()) {
        if (condition.Name() != "text") return condition.Name();
    }
    return "undefined-condition";
}

}  // namespace

// Adds this player, then sorts and removes duplicates, so it does not matter whether `players`
// already names it. The list is therefore never empty, which Progress relies on when dividing, and
// clients given the same players hold them in the same order.
XmppRoom::XmppRoom(std::string roomJid, std::string self, std::vector<std::string> players)
    : mJid(std::move(roomJid)), mSelf(std::move(self)) {
    players.push_back(mSelf);
    std::sort(players.begin(), players.end());
    players.erase(std::unique(players.begin(), players.end()), players.end());
    for (std::string& player : players) mMembers.push_back({std::move(player), {}, GameServiceClient::STATUS_INVITED});
}

Stanza XmppRoom::JoinPresence(xmpp_ctx_t* ctx) const {
    Stanza presence = Stanza::Element(ctx, "presence");
    presence.Set("to", mJid + "/" + mSelf);
    presence.Add(Stanza::Element(ctx, "x", NS_MUC));
    return presence;
}

Stanza XmppRoom::LeavePresence(xmpp_ctx_t* ctx) const {
    Stanza presence = Stanza::Element(ctx, "presence");
    presence.Set("to", mJid + "/" + mSelf).Set("type", "unavailable");
    return presence;
}

Stanza XmppRoom::ConfigurationIq(xmpp_ctx_t* ctx) const {
    Stanza form = Stanza::Element(ctx, "x", NS_DATA_FORMS);
    form.Set("type", "submit");
    // With `whois` set to anyone, presences show occupants' real addresses, which OnPresence needs
    // for its nickname check. The room admits only members, who are named by MembersIq, is left
    // out of public listings and disappears once its last occupant leaves.
    form.Add(Field(ctx, "FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig"))
        .Add(Field(ctx, "muc#roomconfig_whois", "anyone"))
        .Add(Field(ctx, "muc#roomconfig_membersonly", "1"))
        .Add(Field(ctx, "muc#roomconfig_persistentroom", "0"))
        .Add(Field(ctx, "muc#roomconfig_publicroom", "0"));
    Stanza query = Stanza::Element(ctx, "query", NS_MUC_OWNER);
    query.Add(form);
    Stanza iq = Stanza::Element(ctx, "iq");
    iq.Set("type", "set").Set("to", mJid);
    iq.Add(query);
    return iq;
}

Stanza XmppRoom::MembersIq(xmpp_ctx_t* ctx) const {
    Stanza query = Stanza::Element(ctx, "query", NS_MUC_ADMIN);
    for (const Member& member : mMembers) {
        // The room's creator is its owner; listing it here would ask to lower it to a plain
        // member.
        if (member.id == mSelf) continue;
        Stanza item = Stanza::Element(ctx, "item");
        item.Set("affiliation", "member").Set("jid", member.id);
        query.Add(item);
    }
    Stanza iq = Stanza::Element(ctx, "iq");
    iq.Set("type", "set").Set("to", mJid);
    iq.Add(query);
    return iq;
}

// The checks run in order: refusal, identity, membership, then the state change. A presence that
// fails one of the first three returns early and leaves the members untouched.
XmppRoom::Change XmppRoom::OnPresence(StanzaView presence) {
    Change change;
    const std::string from = presence.Attribute("from");
    const std::string nick = ResourcePart(from);
    const std::string type = presence.Attribute("type");
    if (type == "error") {
        change.refused = ErrorCondition(presence);
        return change;
    }
    const StanzaView mucUser = presence.Child("x", NS_MUC_USER);
    const bool self = HasStatus(mucUser, "110") || nick == mSelf;
    const std::string address = mucUser.Child("item").Attribute("jid");
    // Without this check an occupant could take another player's address as nickname and be
    // treated as that player. A presence that shows no real address fails too; the own presence is
    // exempt.
    if (!self && BareJid(address) != nick) {
        change.problem =
            "an occupant of " + mJid + " whose nickname '" + nick + "' is not its address '" + address + "'";
        return change;
    }
    Member* member = Lookup(nick);
    if (!member) {
        change.problem = "an occupant of " + mJid + " who is not one of its players: " + nick;
        return change;
    }
    if (type == "unavailable") {
        const bool wasJoined = member->status == GameServiceClient::STATUS_JOINED;
        member->address.clear();
        // Someone who leaves may come back and so counts as invited again, while a declined member
        // stays declined.
        if (member->status == GameServiceClient::STATUS_JOINED) member->status = GameServiceClient::STATUS_INVITED;
        // The own departure is reported even if no join was seen; another player's only if it had
        // joined, so repeated notices report nothing.
        if (self)
            change.selfLeft = true;
        else if (wasJoined)
            change.left = member->id;
        return change;
    }
    // Other presence types, such as subscription requests, say nothing about being in the room.
    if (!type.empty()) return change;
    const bool alreadyJoined = member->status == GameServiceClient::STATUS_JOINED;
    member->status = GameServiceClient::STATUS_JOINED;
    // Updated even for a member already joined, so a player returning under a new resource is
    // reached at the new address without a second join being reported. The own address is not
    // recorded and stays empty.
    member->address = self ? member->address : address;
    if (alreadyJoined) return change;
    if (self) {
        change.selfJoined = true;
        change.created = HasStatus(mucUser, "201");
    } else {
        change.joined = member->id;
    }
    return change;
}

// Returns false for an unknown player, this player, or one already in the room, whose presence
// outweighs a refusal. A declined player who enters later still becomes joined in OnPresence.
bool XmppRoom::Decline(const std::string& player) {
    Member* member = Lookup(player);
    if (!member || player == mSelf || member->status == GameServiceClient::STATUS_JOINED) return false;
    member->status = GameServiceClient::STATUS_DECLINED;
    return true;
}

// A declined member keeps the room incomplete, since members are never removed from the list.
bool XmppRoom::Complete() const {
    return std::all_of(mMembers.begin(), mMembers.end(),
                       [](const Member& member) { return member.status == GameServiceClient::STATUS_JOINED; });
}

bool XmppRoom::IsPeer(const std::string& player) const {
    const Member* member = Lookup(player);
    return member && player != mSelf && member->status == GameServiceClient::STATUS_JOINED;
}

// Empty for an unknown player, for one not in the room at present and for this player itself.
std::string XmppRoom::AddressOf(const std::string& player) const {
    const Member* member = Lookup(player);
    return member ? member->address : std::string();
}

// A percentage that counts this player too: one of three joined gives about 33.3.
float XmppRoom::Progress() const {
    const auto joined = std::count_if(mMembers.begin(), mMembers.end(), [](const Member& member) {
        return member.status == GameServiceClient::STATUS_JOINED;
    });
    return 100.0f * static_cast<float>(joined) / static_cast<float>(mMembers.size());
}

std::vector<XmppRoom::Participant> XmppRoom::Connected() const {
    std::vector<Participant> connected;
    for (const Member& member : mMembers) {
        if (member.status == GameServiceClient::STATUS_JOINED) connected.push_back(ToParticipant(member));
    }
    return connected;
}

// Unlike Connected, this leaves out the player itself; unlike Others, it leaves out those who have
// not joined.
std::vector<std::string> XmppRoom::PeerIds() const {
    std::vector<std::string> ids;
    for (const Member& member : mMembers) {
        if (member.id != mSelf && member.status == GameServiceClient::STATUS_JOINED) ids.push_back(member.id);
    }
    return ids;
}

std::vector<XmppRoom::Participant> XmppRoom::Members() const {
    std::vector<Participant> members;
    for (const Member& member : mMembers) members.push_back(ToParticipant(member));
    return members;
}

std::vector<std::string> XmppRoom::Others() const {
    std::vector<std::string> others;
    for (const Member& member : mMembers) {
        if (member.id != mSelf) others.push_back(member.id);
    }
    return others;
}

std::optional<XmppRoom::Participant> XmppRoom::Find(const std::string& player) const {
    const Member* member = Lookup(player);
    if (!member) return std::nullopt;
    return ToParticipant(*member);
}

// The pointer leads into the member list, which does not grow or shrink after construction, so it
// stays valid as long as the room is neither moved nor destroyed.
XmppRoom::Member* XmppRoom::Lookup(const std::string& player) {
    auto it = std::find_if(mMembers.begin(), mMembers.end(), [&](const Member& member) { return member.id == player; });
    return it == mMembers.end() ? nullptr : &*it;
}

const XmppRoom::Member* XmppRoom::Lookup(const std::string& player) const {
    // Shares the search with the other overload, which itself modifies nothing; the result is
    // const again on return.
    return const_cast<XmppRoom*>(this)->Lookup(player);
}

XmppRoom::Participant XmppRoom::ToParticipant(const Member& member) {
    return {member.id, LocalPart(member.id), member.status};
}

}  // namespace gsd::xmpp
