/*
 * Builds the stanzas that ask for and change the roster, and turns what comes back into a friends
 * list. OnRoster fills a map of contacts keyed by bare address, OnPresence fills a second map with
 * the resources online for each, and Friends joins the two. A presence is dropped when its sender
 * is not yet a contact, so the roster has to be handled before presences count.
 */
#include "platform/online/xmpp/XmppRoster.h"

namespace gsd::xmpp {

Stanza XmppRoster::RequestIq(xmpp_ctx_t* ctx) {
    Stanza iq = Stanza::Element(ctx, "iq");
    iq.Set("type", "get");
    iq.Add(Stanza::Element(ctx, "query", XMPP_NS_ROSTER));
    return iq;
}

Stanza XmppRoster::AddIq(xmpp_ctx_t* ctx, const std::string& contact) {
    Stanza item = Stanza::Element(ctx, "item");
    // The entry is named after the part before '@', so "ann@host" is stored as "ann".
    item.Set("jid", contact).Set("name", LocalPart(contact));
    Stanza query = Stanza::Element(ctx, "query", XMPP_NS_ROSTER);
    query.Add(item);
    Stanza iq = Stanza::Element(ctx, "iq");
    iq.Set("type", "set");
    iq.Add(query);
    return iq;
}

Stanza XmppRoster::SubscriptionPresence(xmpp_ctx_t* ctx, const std::string& contact, const char* type) {
    Stanza presence = Stanza::Element(ctx, "presence");
    presence.Set("to", contact).Set("type", type);
    return presence;
}

void XmppRoster::OnRoster(StanzaView query) {
    for (const StanzaView item : query.Children("item")) {
        const std::string contact = BareJid(item.Attribute("jid"));
        if (contact.empty()) continue;
        if (item.Attribute("subscription") == "remove") {
            mContacts.erase(contact);
            continue;
        }
        mContacts[contact] = {item.Attribute("name"), item.Attribute("subscription")};
    }
}

void XmppRoster::OnPresence(StanzaView presence) {
    const std::string from = presence.Attribute("from");
    const std::string type = presence.Attribute("type");
    if (mContacts.count(BareJid(from)) == 0) return;
    // This may leave an empty set behind, which is why Friends tests for emptiness as well as
    // presence in the map.
    std::set<std::string>& resources = mOnlineResources[BareJid(from)];
    // In XMPP a presence without a type means available; types such as "subscribe" or "error"
    // change nothing here. Resources are tracked one by one, so a contact on two devices stays
    // online when one leaves.
    if (type.empty())
        resources.insert(ResourcePart(from));
    else if (type == "unavailable")
        resources.erase(ResourcePart(from));
}

std::vector<GameServiceClient::Friend> XmppRoster::Friends() const {
    std::vector<GameServiceClient::Friend> friends;
    for (const auto& [contact, details] : mContacts) {
        if (details.subscription != "both") continue;
        const auto online = mOnlineResources.find(contact);
        friends.push_back({contact, details.name.empty() ? LocalPart(contact) : details.name,
                           online != mOnlineResources.end() && !online->second.empty()});
    }
    return friends;
}

void XmppRoster::Clear() {
    mContacts.clear();
    mOnlineResources.clear();
}

}  // namespace gsd::xmpp
