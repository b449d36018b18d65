#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "gameservice/Stanza.h"

namespace gsd::gameservice {

// The throw-away server tools/with-online-server started, as its environment describes it.
struct OnlineServer {
    std::string host;
    unsigned short port = 0;
    std::string domain;
    std::string caFile;
    unsigned short secondPort = 0;  // a second cluster node's client port, when there is one

    // Empty when the test does not run under tools/with-online-server.
    static std::optional<OnlineServer> FromEnvironment();
    std::string ServiceJid() const { return "gameservice." + domain; }
};

// A player's XMPP client for tests, on libstrophe, pumped by whoever waits on it: it verifies the
// server's certificate against the server's CA file, and keeps every stanza it receives.
class XmppTestClient {
public:
    using Match = std::function<bool(xmpp_stanza_t*)>;
    static constexpr std::chrono::milliseconds TIMEOUT{10000};

    // Creates the account by in-band registration; empty on success, else why not.
    static std::string Register(const OnlineServer& server, const std::string& user, const std::string& password);

    // `port`: 0 for the server's first client port.
    XmppTestClient(const OnlineServer& server, const std::string& user, const std::string& password,
                   unsigned short port = 0);
    ~XmppTestClient();
    XmppTestClient(const XmppTestClient&) = delete;
    XmppTestClient& operator=(const XmppTestClient&) = delete;

    // Signs in and binds a resource; false on failure or timeout.
    bool Connect();
    void Disconnect();
    const std::string& BareJid() const { return mBareJid; }
    xmpp_ctx_t* Context() const { return mContext; }

    void Send(const std::string& xml);
    // Sends an iq with a fresh id to the game service and waits for its answer (null on timeout).
    Stanza Iq(const std::string& type, const std::string& payload);
    // Sends an iq without waiting; returns its id.
    std::string SendIq(const std::string& type, const std::string& payload);
    // The first received stanza that matches, taken out of the inbox (null on timeout).
    Stanza WaitFor(const Match& match, std::chrono::milliseconds timeout = TIMEOUT);
    static Match AnswerTo(const std::string& id);

private:
    static void OnConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* self);
    static int OnStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self);

    const OnlineServer& mServer;
    unsigned short mPort;
    std::string mBareJid;
    std::string mPassword;
    xmpp_ctx_t* mContext;
    xmpp_conn_t* mConnection;
    bool mConnected = false;
    bool mEnded = false;
    int mNextId = 0;
    std::deque<Stanza> mInbox;
};

}  // namespace gsd::gameservice
