#pragma once

#include <strophe.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/WakeUpSignal.h"
#include "platform/online/xmpp/XmppStanza.h"

namespace gsd::xmpp {

// Where the service is.
struct XmppServer {
    std::string host;  // empty: the domain itself, found through DNS
    int port = 0;      // 0: the standard client port
    std::string domain;
    std::string caFile;  // certificates trusted besides the system's (a self-signed server's); empty: none
};

// How often the server is asked whether it is there, and how long any answer may take. A server
// that does not answer in time counts as a dropped connection: a link that went dead without a
// word (a frozen server, a router that forgot the connection) is noticed too.
struct XmppTiming {
    std::chrono::milliseconds pingInterval{30000};
    std::chrono::milliseconds answerTimeLimit{20000};
};

struct XmppCredentials {
    std::string user;
    std::string password;
};

// One XMPP client session over libstrophe, on a thread of its own: TLS is required and the
// server's certificate verified, the account can be registered in-band first, stream management
// bridges a short drop of the connection (what was sent meanwhile waits and goes out once the
// session is resumed), and every reply to an iq reaches the one who asked, or null when none
// comes.
//
// Post() may be called from any thread; everything else only on the connection's thread (from a
// posted task or a handler), where all handlers run too. libstrophe's own log reaches `report` only
// from warnings up, and never a line that holds the password.
class XmppConnection {
public:
    using Report = std::function<void(const std::string& message)>;
    // The reply to an iq; a null view when none came (time-out, connection gone).
    using IqDone = std::function<void(StanzaView reply)>;

    struct Handlers {
        // SignIn finished; `reason` is empty on success ("not-authorized", "conflict",
        // "connection-failed", "certificate-not-trusted", or the registration's error condition).
        std::function<void(bool success, const std::string& reason)> signInDone;
        // Every message and presence, and every iq get or set.
        std::function<void(StanzaView stanza)> stanza;
        // The connection dropped and the session was resumed: nothing was lost.
        std::function<void()> resumed;
        // The session is gone without SignOut (drop not resumed); the connection is closed.
        std::function<void()> lost;
    };

    // How often and how far apart a dropped session is tried again before it counts as lost.
    static constexpr int RESUME_ATTEMPTS = 5;
    static constexpr std::chrono::milliseconds RESUME_INTERVAL{1000};
    // How long a resumption waits to learn whether the server takes connections again.
    static constexpr std::chrono::milliseconds PROBE_TIME_LIMIT{1000};
    // How long a new session waits for the server to enable stream management.
    static constexpr std::chrono::seconds STREAM_MANAGEMENT_WAIT{3};
    // Stanzas held back while a drop is being bridged.
    static constexpr std::size_t MAX_HELD_STANZAS = 512;
    // The last stanzas handed to libstrophe, kept to find the one a failed write may have lost.
    static constexpr std::size_t JOURNAL_LENGTH = 64;

    // Once: the stanza goes at most once. AtLeastOnce: its receiver drops a repeat, so after a drop
    // it may go again when it cannot be told whether the failed write took it.
    enum class Delivery { Once, AtLeastOnce };

    explicit XmppConnection(Report report, XmppTiming timing = {});
    ~XmppConnection();
    XmppConnection(const XmppConnection&) = delete;
    XmppConnection& operator=(const XmppConnection&) = delete;

    // Ends the thread (also done by the destructor); once it returns no task or handler runs.
    // Not from the connection's thread.
    void Stop();

    // Any thread; runs `task` on the connection's thread in posting order. Dropped once Stop has
    // started.
    void Post(std::function<void()> task);
    bool OnConnectionThread() const { return std::this_thread::get_id() == mThread.get_id(); }

    // --- the connection's thread only
    xmpp_ctx_t* Context() const { return mCtx; }
    // Starts signing in (registering the account first when `createAccount`); ends a session still open.
    void SignIn(const XmppServer& server, const XmppCredentials& credentials, bool createAccount, Handlers handlers);
    // Closes the session; no handler runs for it any more.
    void SignOut();
    bool SignedIn() const { return mPhase == Phase::Online || mPhase == Phase::Resuming; }
    // This session's full address; empty when not signed in.
    const std::string& BoundJid() const { return mBoundJid; }
    const std::string& Domain() const { return mServer.domain; }
    void Send(const Stanza& stanza, Delivery delivery = Delivery::Once);
    // Gives the iq a fresh id and sends it; `done` runs once.
    void SendIq(Stanza iq, IqDone done);
    // Runs `task` on this thread after `delay`, unless the session it was set in has ended.
    void After(std::chrono::milliseconds delay, std::function<void()> task);

private:
    enum class Phase { Idle, Registering, SigningIn, Enabling, Online, Resuming, Closing };

    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::uint64_t session;
        std::function<void()> task;
    };
    struct PendingIq {
        std::chrono::steady_clock::time_point due;
        IqDone done;
    };

    static void OnLog(void* self, xmpp_log_level_t level, const char* area, const char* message);
    static int OnCertificateFailure(const xmpp_tlscert_t* cert, const char* error);
    static int OnSocket(xmpp_conn_t* conn, void* socket);
    static void OnClientEvent(xmpp_conn_t* conn, xmpp_conn_event_t event, int error, xmpp_stream_error_t* streamError,
                              void* self);
    static void OnRegistrationEvent(xmpp_conn_t* conn, xmpp_conn_event_t event, int error,
                                    xmpp_stream_error_t* streamError, void* self);
    static int OnStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);
    static int OnRegistrationStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self);

    void Run();
    int PollTimeoutMs() const;
    void RunTasks();
    void RunTimers();
    xmpp_conn_t* NewConnection(bool raw);
    void ReleaseConnection();
    void ReleaseRetired();
    void StartRegistration();
    void StartLogin();
    bool Connect(bool raw);
    void HandleRegistrationStanza(StanzaView stanza);
    void HandleClientEvent(xmpp_conn_event_t event);
    void HandleConnected();
    void HandleDropped();
    void GoOnline();
    void SchedulePing();
    void TryResume();
    void KeepUnwritten();
    bool ServerTakesConnections() const;
    void FinishSignIn(bool success, const std::string& reason);
    void Lose();
    void FailPendingIqs();
    std::string FailureReason() const;

    Report mReport;
    XmppTiming mTiming;
    std::uint64_t mPings = 0;  // tells the current chain of pings from one a drop interrupted
    xmpp_log_t mLog{};
    xmpp_ctx_t* mCtx = nullptr;
    xmpp_conn_t* mConn = nullptr;
    std::vector<xmpp_conn_t*> mRetired;  // connections given up, released at the loop's next pass
    int mSocket = -1;
    WakeUpSignal mWake;

    XmppServer mServer;
    XmppCredentials mCredentials;
    bool mCreateAccount = false;
    Handlers mHandlers;
    Phase mPhase = Phase::Idle;
    std::uint64_t mSession = 0;  // counts sessions, so that timers of an ended one do nothing
    std::string mBoundJid;
    bool mCertificateRejected = false;
    bool mAuthenticationFailed = false;
    bool mRegistered = false;
    std::string mRegistrationError;  // the server's refusal of the account
    int mResumeAttemptsLeft = 0;
    std::deque<std::string> mHeld;  // serialized stanzas waiting for the session to resume
    struct Sent {
        std::string text;
        Delivery delivery;
    };
    std::deque<Sent> mJournal;
    std::map<std::string, PendingIq> mPendingIqs;
    std::uint64_t mNextIqId = 1;
    std::vector<Timer> mTimers;

    std::mutex mTasksMutex;
    std::vector<std::function<void()>> mTasks;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
};

}  // namespace gsd::xmpp
