/*
 * Registers test accounts and runs a test player's XMPP client on libstrophe. There is no thread
 * of its own: the network moves on only while Register, Connect, Disconnect or WaitFor loops on
 * xmpp_run_once, and the callbacks run inside those loops. Registration is a chain of handlers on
 * a raw stream, from connection through TLS to the server's answer. For a signed-in client,
 * OnConnection sets the flags the loops poll, and OnStanza fills the inbox that WaitFor searches.
 */
#include "XmppTestClient.h"

#include <cstdlib>
#include <cstring>

namespace gsd::gameservice {

namespace {

constexpr const char* REGISTER_NS = "jabber:iq:register";
constexpr const char* TLS_NS = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr const char* STREAMS_NS = "http://etherx.jabber.org/streams";

void Quiet(void*, xmpp_log_level_t level, const char* area, const char* message) {
    if (level >= XMPP_LEVEL_ERROR) std::fprintf(stderr, "xmpp %s: %s\n", area, message);
}
// Contexts keep a pointer to this logger, so it has static storage and outlives them.
xmpp_log_t QUIET_LOG{Quiet, nullptr};

// libstrophe returns null for an absent name, type or id, which counts here as no match.
bool Is(const char* text, const char* expected) { return text != nullptr && std::strcmp(text, expected) == 0; }

// In-band registration on a raw stream: TLS first, then the register query.
struct Registration {
    const OnlineServer& server;
    std::string user;
    std::string password;
    xmpp_ctx_t* context;
    bool ended = false;
    // Stays as it is when the connection fails or the time runs out before a handler has anything
    // to say. Empty means success.
    std::string outcome = "no answer";

    // Runs on the server's reply to starttls. After the TLS handshake the stream has to be opened
    // anew; the server then sends its features again, and OnFeatures, still registered, carries on
    // from there.
    static int OnProceed(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self) {
        auto* registration = static_cast<Registration*>(self);
        if (!Is(xmpp_stanza_get_name(stanza), "proceed") || xmpp_conn_tls_start(conn) != 0) {
            registration->outcome = "TLS failed";
            xmpp_disconnect(conn);
            return 0;
        }
        xmpp_conn_open_stream_default(conn);
        return 0;
    }

    // Either outcome ends in a disconnect, whose event sets `ended` and so stops the loop in
    // Register.
    static int OnAnswer(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self) {
        auto* registration = static_cast<Registration*>(self);
        if (Is(xmpp_stanza_get_type(stanza), "result")) {
            registration->outcome.clear();
        } else {
            char* text = nullptr;
            std::size_t size = 0;
            xmpp_stanza_to_text(stanza, &text, &size);
            registration->outcome = "refused: " + std::string(text, size);
            xmpp_free(registration->context, text);
        }
        xmpp_disconnect(conn);
        return 0;
    }

    // Runs twice. On the plain stream it asks for TLS and returns 1, which keeps it registered for
    // the next features; on the secured stream it sends the account data and returns 0, which
    // removes it. The password is thus never sent unencrypted.
    static int OnFeatures(xmpp_conn_t* conn, xmpp_stanza_t* features, void* self) {
        auto* registration = static_cast<Registration*>(self);
        xmpp_ctx_t* context = registration->context;
        if (!xmpp_conn_is_secured(conn)) {
            if (xmpp_stanza_get_child_by_name_and_ns(features, "starttls", TLS_NS) == nullptr) {
                registration->outcome = "no TLS offered";
                xmpp_disconnect(conn);
                return 0;
            }
            // Filtered by namespace and not by name, so a TLS failure element reaches OnProceed
            // too and ends the attempt at once, without waiting for the timeout.
            xmpp_handler_add(conn, OnProceed, TLS_NS, nullptr, nullptr, self);
            Stanza starttls = NewElement(context, "starttls", TLS_NS);
            xmpp_send(conn, starttls.get());
            return 1;
        }
        Stanza iq(xmpp_iq_new(context, "set", "register"));
        SetAttribute(iq.get(), "to", registration->server.domain);
        xmpp_stanza_t* query = AddChild(iq.get(), NewElement(context, "query", REGISTER_NS));
        // The pairs point at the strings, so nothing is copied. Each value is set as a text node,
        // which libstrophe escapes, so characters such as & or < in a password do no harm to the
        // XML.
        for (const auto& [name, value] : {std::pair{"username", &registration->user},
                                          std::pair{"password", &registration->password}}) {
            xmpp_stanza_t* field = AddChild(query, NewElement(context, name));
            Stanza text(xmpp_stanza_new(context));
            xmpp_stanza_set_text(text.get(), value->c_str());
            AddChild(field, std::move(text));
        }
        // The id must match the one given to the iq above, or the answer finds no handler.
        xmpp_id_handler_add(conn, OnAnswer, "register", self);
        xmpp_send(conn, iq.get());
        return 0;
    }

    static void OnConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* self) {
        auto* registration = static_cast<Registration*>(self);
        if (event == XMPP_CONN_RAW_CONNECT) {
            xmpp_handler_add(conn, OnFeatures, STREAMS_NS, "features", nullptr, self);
            xmpp_conn_open_stream_default(conn);
        } else if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
            registration->ended = true;
        }
    }
};

}  // namespace

std::optional<OnlineServer> OnlineServer::FromEnvironment() {
    const char* host = std::getenv("GSD_ONLINE_HOST");
    const char* port = std::getenv("GSD_ONLINE_PORT");
    const char* domain = std::getenv("GSD_ONLINE_DOMAIN");
    const char* caFile = std::getenv("GSD_ONLINE_CA_FILE");
    // The four variables are needed together; one missing gives an empty result. The second port
    // is optional and becomes 0 when unset, which the client's constructor takes as the first
    // port.
    if (host == nullptr || port == nullptr || domain == nullptr || caFile == nullptr) return std::nullopt;
    const char* second = std::getenv("GSD_ONLINE_SECOND_PORT");
    return OnlineServer{host, static_cast<unsigned short>(std::atoi(port)), domain, caFile,
                        static_cast<unsigned short>(second != nullptr ? std::atoi(second) : 0)};
}

std::string XmppTestClient::Register(const OnlineServer& server, const std::string& user,
                                     const std::string& password) {
    xmpp_ctx_t* context = xmpp_ctx_new(nullptr, &QUIET_LOG);
    xmpp_conn_t* conn = xmpp_conn_new(context);
    // A raw connection has no login, but the stream is still opened to the domain of this JID.
    xmpp_conn_set_jid(conn, (user + "@" + server.domain).c_str());
    xmpp_conn_set_cafile(conn, server.caFile.c_str());
    // The callbacks hold a pointer to this local, so it has to live until the connection is
    // released.
    Registration registration{server, user, password, context};
    // A connection that could not even be started brings no event, so the loop's end condition is
    // set by hand and the result is "no answer".
    if (xmpp_connect_raw(conn, server.host.c_str(), server.port, Registration::OnConnection, &registration) != 0)
        registration.ended = true;
    const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
    while (!registration.ended && std::chrono::steady_clock::now() < deadline) xmpp_run_once(context, 20);
    xmpp_conn_release(conn);
    xmpp_ctx_free(context);
    return registration.outcome;
}

// Keeps a reference to the server, which must outlive the client. The context is declared before
// the connection in the class, because the connection is created from it.
XmppTestClient::XmppTestClient(const OnlineServer& server, const std::string& user, const std::string& password,
                               unsigned short port)
    : mServer(server), mPort(port != 0 ? port : server.port), mBareJid(user + "@" + server.domain), mPassword(password),
      mContext(xmpp_ctx_new(nullptr, &QUIET_LOG)), mConnection(xmpp_conn_new(mContext)) {
    xmpp_conn_set_jid(mConnection, mBareJid.c_str());
    xmpp_conn_set_pass(mConnection, mPassword.c_str());
    xmpp_conn_set_cafile(mConnection, server.caFile.c_str());
    xmpp_conn_set_flags(mConnection, XMPP_CONN_FLAG_MANDATORY_TLS);
}

XmppTestClient::~XmppTestClient() {
    Disconnect();
    mInbox.clear();  // its stanzas belong to the context
    xmpp_conn_release(mConnection);
    xmpp_ctx_free(mContext);
}

bool XmppTestClient::Connect() {
    // Left set by an earlier disconnect or failure, this flag would end the wait below at once.
    mEnded = false;
    if (xmpp_connect_client(mConnection, mServer.host.c_str(), mPort, OnConnection, this) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
    while (!mConnected && !mEnded && std::chrono::steady_clock::now() < deadline) xmpp_run_once(mContext, 20);
    // Initial presence makes the resource available, so that the server delivers messages sent to
    // the bare JID.
    if (mConnected) Send("<presence/>");
    return mConnected;
}

// Keeps pumping until the disconnect event arrives, so the stream is closed properly before the
// destructor releases it. The event clears mConnected, which turns a second call into a no-op.
void XmppTestClient::Disconnect() {
    if (!mConnected) return;
    xmpp_disconnect(mConnection);
    const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
    while (!mEnded && std::chrono::steady_clock::now() < deadline) xmpp_run_once(mContext, 20);
}

void XmppTestClient::Send(const std::string& xml) {
    Stanza stanza(xmpp_stanza_new_from_string(mContext, xml.c_str()));
    // XML that does not parse is dropped silently. A parsed stanza is only queued here; it leaves
    // during a later xmpp_run_once.
    if (stanza) xmpp_send(mConnection, stanza.get());
}

std::string XmppTestClient::SendIq(const std::string& type, const std::string& payload) {
    // Counted up before use, so the ids run t1, t2 and so on, and no two requests of one client
    // share an answer.
    const std::string id = "t" + std::to_string(++mNextId);
    Send("<iq type='" + type + "' id='" + id + "' to='" + mServer.ServiceJid() + "'>" + payload + "</iq>");
    return id;
}

Stanza XmppTestClient::Iq(const std::string& type, const std::string& payload) {
    return WaitFor(AnswerTo(SendIq(type, payload)));
}

XmppTestClient::Match XmppTestClient::AnswerTo(const std::string& id) {
    // The id is captured by value because the matcher outlives the argument. The type is not
    // compared, so an error answers the request as well as a result does.
    return [id](xmpp_stanza_t* stanza) { return Is(xmpp_stanza_get_name(stanza), "iq") && Is(xmpp_stanza_get_id(stanza), id.c_str()); };
}

// Searches the inbox, oldest first, before it looks at the clock. Stanzas that arrived during an
// earlier wait are therefore found, even after the connection has ended, and a timeout of 0 still
// searches once. What does not match stays for later calls.
Stanza XmppTestClient::WaitFor(const Match& match, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (auto stanza = mInbox.begin(); stanza != mInbox.end(); ++stanza) {
            if (!match(stanza->get())) continue;
            // Moved out first, because erase destroys the element.
            Stanza found = std::move(*stanza);
            mInbox.erase(stanza);
            return found;
        }
        if (mEnded || std::chrono::steady_clock::now() >= deadline) return nullptr;
        xmpp_run_once(mContext, 20);
    }
}

void XmppTestClient::OnConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                                  void* self) {
    auto* client = static_cast<XmppTestClient*>(self);
    if (event == XMPP_CONN_CONNECT) {
        client->mConnected = true;
        // With no namespace, name or type given, the handler sees every stanza; OnStanza does the
        // sorting.
        xmpp_handler_add(conn, OnStanza, nullptr, nullptr, nullptr, self);
    } else if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
        client->mConnected = false;
        client->mEnded = true;
    }
}

int XmppTestClient::OnStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    const char* name = xmpp_stanza_get_name(stanza);
    // libstrophe releases the stanza after the callback, so the inbox keeps a copy of its own.
    // Other top-level elements are passed over.
    if (Is(name, "iq") || Is(name, "message") || Is(name, "presence"))
        static_cast<XmppTestClient*>(self)->mInbox.emplace_back(xmpp_stanza_copy(stanza));
    // Returning 0 would remove the handler after its first stanza.
    return 1;
}

}  // namespace gsd::gameservice
