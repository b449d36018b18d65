#include "gameservice/ComponentConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <utility>

#include "gameservice/Log.h"

namespace gsd::gameservice {

namespace {

constexpr unsigned long POLL_MS = 100;

// libstrophe's warnings and errors only: its debug output would show every stanza.
void LogLibrary(void*, xmpp_log_level_t level, const char* area, const char* message) {
    if (level >= XMPP_LEVEL_WARN) LogLine(std::string("xmpp ") + area + ": " + message);
}

// Answers are small and often several in a row: without this, each one after the first would wait
// for the server's delayed acknowledgement.
int NoDelay(xmpp_conn_t* conn, void* socket) {
    const int on = 1;
    setsockopt(*static_cast<int*>(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return xmpp_sockopt_cb_keepalive(conn, socket);
}

}  // namespace

ComponentConnection::ComponentConnection(Settings settings, Receiver receiver)
    : mSettings(std::move(settings)), mReceiver(std::move(receiver)), mLog{LogLibrary, nullptr},
      mContext(xmpp_ctx_new(nullptr, &mLog)) {}

ComponentConnection::~ComponentConnection() {
    if (mConnection != nullptr) xmpp_conn_release(mConnection);
    xmpp_ctx_free(mContext);
}

bool ComponentConnection::Serve(const std::atomic<bool>& stop, const std::function<void()>& onOnline) {
    if (mConnection != nullptr) xmpp_conn_release(mConnection);
    mConnection = xmpp_conn_new(mContext);
    xmpp_conn_set_jid(mConnection, mSettings.domain.c_str());
    xmpp_conn_set_pass(mConnection, mSettings.secret.c_str());
    xmpp_conn_set_sockopt_callback(mConnection, NoDelay);
    xmpp_handler_add(mConnection, OnStanza, nullptr, nullptr, nullptr, this);
    // libstrophe 0.12.2 reads the stream-management state of every connection but allocates it only
    // for client connections: a client connection to an empty host fails at once and leaves one.
    xmpp_connect_client(mConnection, "", 0, OnConnection, this);
    mOnline = false;
    mEnded = false;
    bool wasOnline = false;
    if (xmpp_connect_component(mConnection, mSettings.serverHost.c_str(), mSettings.serverPort, OnConnection, this) !=
        XMPP_EOK)
        return false;
    while (!mEnded) {
        if (stop) {
            // A bounded wait for the stream to close cleanly.
            xmpp_disconnect(mConnection);
            for (int i = 0; i < 20 && !mEnded; ++i) xmpp_run_once(mContext, POLL_MS);
            break;
        }
        xmpp_run_once(mContext, POLL_MS);
        if (mOnline && !wasOnline) {
            wasOnline = true;
            onOnline();
        }
    }
    return wasOnline;
}

void ComponentConnection::Send(xmpp_stanza_t* stanza) {
    if (mConnection != nullptr && mOnline) xmpp_send(mConnection, stanza);
}

void ComponentConnection::OnConnection(xmpp_conn_t*, xmpp_conn_event_t event, int error, xmpp_stream_error_t*,
                                       void* self) {
    auto* connection = static_cast<ComponentConnection*>(self);
    if (event == XMPP_CONN_CONNECT) {
        connection->mOnline = true;
        return;
    }
    if (event == XMPP_CONN_FAIL || event == XMPP_CONN_DISCONNECT) {
        if (error != 0) LogLine("component link ended: error " + std::to_string(error));
        connection->mOnline = false;
        connection->mEnded = true;
    }
}

int ComponentConnection::OnStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    static_cast<ComponentConnection*>(self)->mReceiver(stanza);
    return 1;
}

}  // namespace gsd::gameservice
