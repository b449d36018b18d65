#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/xmpp/XmppStanza.h"

namespace gsd::xmpp {

// Friends are the roster's contacts with a mutual subscription. A friend request is answered only
// when this player asked that player too (a contact in the roster); others wait on the server
// until this player adds them as well.
class XmppRoster {
public:
    static Stanza RequestIq(xmpp_ctx_t* ctx);
    static Stanza AddIq(xmpp_ctx_t* ctx, const std::string& contact);
    // A subscription presence of `type` ("subscribe", "subscribed") to `contact`.
    static Stanza SubscriptionPresence(xmpp_ctx_t* ctx, const std::string& contact, const char* type);

    // A roster result or push: every item it holds replaces what was known of that contact.
    void OnRoster(StanzaView query);
    // Presence of a contact, available or not.
    void OnPresence(StanzaView presence);
    // Whether to accept `contact`'s request for this player's presence.
    bool Accepts(const std::string& contact) const { return mContacts.count(contact) != 0; }

    std::vector<GameServiceClient::Friend> Friends() const;
    void Clear();

private:
    struct Contact {
        std::string name;
        std::string subscription;
    };

    std::map<std::string, Contact> mContacts;
    std::map<std::string, std::set<std::string>> mOnlineResources;
};

}  // namespace gsd::xmpp
