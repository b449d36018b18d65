#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "gameservice/Stanza.h"

namespace gsd::gameservice {

// The service's link to the XMPP server as an external component (XEP-0114), on libstrophe. Runs
// on the calling thread; every stanza the server routes to the component goes to the receiver.
class ComponentConnection : public StanzaSender {
public:
    struct Settings {
        std::string serverHost;
        unsigned short serverPort = 0;
        std::string domain;  // the component's address
        std::string secret;
    };
    using Receiver = std::function<void(xmpp_stanza_t*)>;

    ComponentConnection(Settings settings, Receiver receiver);
    ~ComponentConnection() override;
    ComponentConnection(const ComponentConnection&) = delete;
    ComponentConnection& operator=(const ComponentConnection&) = delete;

    xmpp_ctx_t* Context() const { return mContext; }

    // Connects and serves until the link drops or `stop` is set; true when it was online.
    bool Serve(const std::atomic<bool>& stop, const std::function<void()>& onOnline);

    void Send(xmpp_stanza_t* stanza) override;

private:
    static void OnConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int error, xmpp_stream_error_t* streamError,
                             void* self);
    static int OnStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);

    Settings mSettings;
    Receiver mReceiver;
    xmpp_log_t mLog;
    xmpp_ctx_t* mContext;
    xmpp_conn_t* mConnection = nullptr;
    bool mOnline = false;
    bool mEnded = false;
};

}  // namespace gsd::gameservice
