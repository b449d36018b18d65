/*
 * Runs one XMPP session at a time on its own thread, which owns the phase, the timers, the pending
 * requests and the libstrophe connection. Other threads reach it through Post; SignIn, SignOut,
 * Send and SendIq touch that state without a lock and belong on the thread. A sign-in may first
 * register the account over a raw connection, then logs in over another, waits for stream
 * management and goes online. A drop while online leads to resuming, where stanzas are held until
 * the session is back or given up. mPhase decides how callbacks act, and raising mSession cancels
 * older timers.
 */
#include "platform/online/xmpp/XmppConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/online/xmpp/XmppLibrary.h"

namespace gsd::xmpp {

namespace {

constexpr const char* NS_FEATURE_REGISTER = "http://jabber.org/features/iq-register";
constexpr const char* NS_PING = "urn:xmpp:ping";
// A fixed id is enough, since one registration request is sent per connection.
constexpr const char* REGISTRATION_IQ_ID = "register";
// The longest sleep in Run, so that libstrophe's own timed work gets its turn without socket
// traffic.
constexpr int IDLE_POLL_MS = 50;
// Reads after the socket was readable: libstrophe takes at most 4 KiB a pass, and a TLS record
// of up to 16 KiB may wait decrypted inside OpenSSL where poll() cannot see it.
constexpr int READS_AFTER_INPUT = 4;

// The connection whose thread is running; libstrophe's certificate callback carries no context.
thread_local XmppConnection* tRunning = nullptr;

// The condition is the first child of the error element in the stanza error namespace that is not
// the optional text: an error holding "conflict" and "text" gives "conflict".
std::string ErrorCondition(StanzaView stanza) {
    for (const StanzaView condition : stanza.Child("error").Children()) {
        if (condition.Namespace() == XMPP_NS_STANZAS_IETF && condition.Name() != "text") return condition.Name();
    }
    return "undefined-condition";
}

}  // namespace

XmppConnection::XmppConnection(Report report, XmppTiming timing) : mReport(std::move(report)), mTiming(timing) {
    mLog = xmpp_log_t{&XmppConnection::OnLog, this};
    mCtx = Strophe().ctx_new(nullptr, &mLog);
    // Started last, because Run uses the context and the log set up above.
    mThread = std::thread([this] { Run(); });
}

XmppConnection::~XmppConnection() { Stop(); }

// The flag is set before the signal, so the woken loop sees it. A second call does nothing more,
// which lets the destructor follow an explicit Stop. It must come from another thread, as a thread
// cannot join itself.
void XmppConnection::Stop() {
    mStopping = true;
    mWake.Signal();
    if (mThread.joinable()) mThread.join();
}

// The task runs on the connection's thread in a later pass of Run, outside the queue's lock. Once
// stopping has begun, tasks are dropped without being called.
void XmppConnection::Post(std::function<void()> task) {
    if (mStopping) return;
    {
        std::lock_guard lock(mTasksMutex);
        mTasks.push_back(std::move(task));
    }
    mWake.Signal();
}

void XmppConnection::Run() {
    tRunning = this;
    // libstrophe and OpenSSL write without MSG_NOSIGNAL: on this thread a write to a closed
    // connection is an error, not the end of the game.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!mStopping) {
        pollfd fds[2] = {{mWake.Fd(), POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 1;
        if (mConn && mSocket >= 0 && !Strophe().conn_is_disconnected(mConn)) {
            short events = POLLIN;
            // A connected socket is writable nearly all the time, so asking for POLLOUT with
            // nothing to send would make poll return at once and the loop spin. While connecting,
            // writability is the sign that the attempt has ended.
            if (Strophe().conn_is_connecting(mConn) || Strophe().conn_send_queue_len(mConn) > 0) events |= POLLOUT;
            fds[1] = {mSocket, events, 0};
            count = 2;
        }
        ::poll(fds, count, PollTimeoutMs());
        if (fds[0].revents & POLLIN) mWake.Drain();
        // No libstrophe handler is on the stack here, so connections retired during the last pass
        // can be released.
        ReleaseRetired();
        RunTasks();
        RunTimers();
        const bool input = count == 2 && (fds[1].revents & POLLIN);
        // Even without input one pass is made, which writes queued stanzas and runs libstrophe's
        // timed work.
        for (int pass = 0; pass < (input ? READS_AFTER_INPUT : 1); ++pass) Strophe().run_once(mCtx, 0);
    }
    // Closing: what other threads still post is dropped, and no handler runs any more.
    mPhase = Phase::Closing;
    // Cleared without calling the callbacks, unlike FailPendingIqs: their owners are not told of
    // the shutdown.
    mPendingIqs.clear();
    if (mConn && Strophe().conn_is_connected(mConn)) {
        Strophe().disconnect(mConn);
        // Gives the server up to 20 passes of 10 ms, about 200 ms, to close its side.
        // OnClientEvent returns early once mStopping is set, so mConn is still there to be retired
        // below.
        for (int pass = 0; pass < 20 && mConn && !Strophe().conn_is_disconnected(mConn); ++pass)
            Strophe().run_once(mCtx, 10);
    }
    if (mConn) mRetired.push_back(mConn);
    mConn = nullptr;
    ReleaseRetired();
    {
        std::lock_guard lock(mTasksMutex);
        mTasks.clear();
    }
    mTimers.clear();
    // The context goes after the connections made from it, which were released above.
    Strophe().ctx_free(mCtx);
    mCtx = nullptr;
    tRunning = nullptr;
}

// Sleeps until the nearest timer or request deadline, but for 0 to 50 ms: a timer due in 20 ms
// gives 20, one due in 3 s gives 50 and an overdue one gives 0. The cast rounds down, so the loop
// may wake a fraction of a millisecond early and simply come round again.
int XmppConnection::PollTimeoutMs() const {
    const auto now = std::chrono::steady_clock::now();
    auto next = now + std::chrono::milliseconds(IDLE_POLL_MS);
    for (const Timer& timer : mTimers) next = std::min(next, timer.due);
    for (const auto& [id, pending] : mPendingIqs) next = std::min(next, pending.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<long long>(0, wait));
}

void XmppConnection::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mTasksMutex);
        // Taken out in one go so that tasks run without the lock. One that calls Post, as SendIq
        // can, adds to the next batch instead of blocking.
        tasks.swap(mTasks);
    }
    for (auto& task : tasks) {
        if (mStopping) return;
        task();
    }
}

void XmppConnection::RunTimers() {
    const auto now = std::chrono::steady_clock::now();
    // Due timers are moved out before the first one runs, because a task that calls After changes
    // mTimers and would invalidate the iterator.
    std::vector<Timer> due;
    for (auto it = mTimers.begin(); it != mTimers.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = mTimers.erase(it);
        } else {
            ++it;
        }
    }
    for (Timer& timer : due) {
        // Checked just before each run, since an earlier timer of the same batch may have ended
        // the session.
        if (timer.session == mSession && !mStopping) timer.task();
    }
    std::vector<IqDone> expired;
    for (auto it = mPendingIqs.begin(); it != mPendingIqs.end();) {
        if (it->second.due <= now) {
            expired.push_back(std::move(it->second.done));
            it = mPendingIqs.erase(it);
        } else {
            ++it;
        }
    }
    // A request past its deadline is answered with an empty view. It has already left the map, so
    // the callback may send new requests, and a reply that comes late finds no match in OnStanza.
    for (IqDone& done : expired) {
        if (!mStopping) done(StanzaView());
    }
}

// The timer belongs to the session current at this moment and is discarded if mSession has changed
// by the time it is due. A delay of 0 still waits for RunTimers, which takes the task out of the
// libstrophe handler that asked for it.
void XmppConnection::After(std::chrono::milliseconds delay, std::function<void()> task) {
    mTimers.push_back({std::chrono::steady_clock::now() + delay, mSession, std::move(task)});
}

// Starts afresh from whatever phase it finds. The earlier session's handlers are replaced without
// a call to lost, while its pending requests are answered with empty views.
void XmppConnection::SignIn(const XmppServer& server, const XmppCredentials& credentials, bool createAccount,
                            Handlers handlers) {
    // Set first, because Send ignores stanzas in this phase: a callback run by FailPendingIqs
    // cannot send on the session being left.
    mPhase = Phase::Closing;
    ReleaseConnection();
    FailPendingIqs();
    mHeld.clear();
    mJournal.clear();
    // Raised after the pending requests have failed, so timers their callbacks start still belong
    // to the old session and are dropped with it.
    ++mSession;
    mServer = server;
    mCredentials = credentials;
    mCreateAccount = createAccount;
    mHandlers = std::move(handlers);
    mBoundJid.clear();
    mCertificateRejected = false;
    mAuthenticationFailed = false;
    mRegistrationError.clear();
    mRegistered = false;
    if (createAccount)
        StartRegistration();
    else
        StartLogin();
}

// A session that is up says goodbye and stays in Closing until OnClientEvent sees the disconnect
// and sets Idle; in other phases the connection is retired at once. The handlers are cleared, so
// neither signInDone nor lost follows.
void XmppConnection::SignOut() {
    // Read before the phase is overwritten, as it decides below whether the server is told.
    const bool open = mPhase == Phase::Online || mPhase == Phase::Enabling;
    mPhase = Phase::Closing;
    ++mSession;
    mHeld.clear();
    mBoundJid.clear();
    FailPendingIqs();
    mHandlers = {};
    if (!mConn) {
        mPhase = Phase::Idle;
        return;
    }
    if (open && Strophe().conn_is_connected(mConn)) {
        Stanza unavailable = Stanza::Element(mCtx, "presence");
        unavailable.Set("type", "unavailable");
        Strophe().send(mConn, unavailable.Get());
        Strophe().disconnect(mConn);  // the connection is released once the server has closed its side
    } else {
        ReleaseConnection();
        mPhase = Phase::Idle;
    }
}

// The raw connection, used for registration, carries just the domain because the account does not
// exist yet, and HandleRegistrationStanza negotiates its TLS. The login connection demands TLS
// from libstrophe before the password is used. The null filters in handler_add let all stanzas
// through to the handler.
xmpp_conn_t* XmppConnection::NewConnection(bool raw) {
    xmpp_conn_t* conn = Strophe().conn_new(mCtx);
    Strophe().conn_set_flags(conn, raw ? 0 : XMPP_CONN_FLAG_MANDATORY_TLS);
    if (!mServer.caFile.empty()) Strophe().conn_set_cafile(conn, mServer.caFile.c_str());
    Strophe().conn_set_certfail_handler(conn, &XmppConnection::OnCertificateFailure);
    Strophe().conn_set_sockopt_callback(conn, &XmppConnection::OnSocket);
    if (raw) {
        Strophe().conn_set_jid(conn, mServer.domain.c_str());
        Strophe().handler_add(conn, &XmppConnection::OnRegistrationStanza, nullptr, nullptr, nullptr, this);
    } else {
        Strophe().conn_set_jid(conn, (mCredentials.user + "@" + mServer.domain).c_str());
        Strophe().conn_set_pass(conn, mCredentials.password.c_str());
        Strophe().handler_add(conn, &XmppConnection::OnStanza, nullptr, nullptr, nullptr, this);
    }
    return conn;
}

void XmppConnection::ReleaseConnection() {
    if (!mConn) return;
    // Released later, never inside one of its own handlers: libstrophe still walks it afterwards.
    mRetired.push_back(mConn);
    mConn = nullptr;
    // Keeps Run from polling a descriptor that the release closes and the system may give out
    // again.
    mSocket = -1;
}

void XmppConnection::ReleaseRetired() {
    std::vector<xmpp_conn_t*> retired;
    retired.swap(mRetired);
    for (xmpp_conn_t* conn : retired) Strophe().conn_release(conn);
}

// With no host set, libstrophe finds the server from the JID's domain. True means merely that the
// attempt has begun; how it ends arrives at the event handler.
bool XmppConnection::Connect(bool raw) {
    const char* host = mServer.host.empty() ? nullptr : mServer.host.c_str();
    const auto port = static_cast<unsigned short>(mServer.port);
    const int result = raw ? Strophe().connect_raw(mConn, host, port, &XmppConnection::OnRegistrationEvent, this)
                           : Strophe().connect_client(mConn, host, port, &XmppConnection::OnClientEvent, this);
    return result == XMPP_EOK;
}

void XmppConnection::StartRegistration() {
    mPhase = Phase::Registering;
    mConn = NewConnection(true);
    if (!Connect(true)) FinishSignIn(false, "connection-failed");
}

void XmppConnection::StartLogin() {
    mPhase = Phase::SigningIn;
    mConn = NewConnection(false);
    if (!Connect(false)) FinishSignIn(false, "connection-failed");
}

// On failure the connection is retired and the session's timers are outdated before the handler
// hears of it, so the callback finds the phase at Idle. It is the last step for that reason.
void XmppConnection::FinishSignIn(bool success, const std::string& reason) {
    if (!success) {
        mPhase = Phase::Idle;
        ++mSession;
        ReleaseConnection();
    }
    if (mHandlers.signInDone) mHandlers.signInDone(success, reason);
}

// Uses the flags that OnCertificateFailure and OnLog set during the attempt and SignIn resets.
// Without either, the reason stays the general one.
std::string XmppConnection::FailureReason() const {
    if (mCertificateRejected) return "certificate-not-trusted";
    if (mAuthenticationFailed) return "not-authorized";
    return "connection-failed";
}

// Opens the stream once the socket is connected; from there HandleRegistrationStanza leads the
// exchange and ends it by disconnecting. That disconnect is where the outcome is settled, from
// mRegistered and mRegistrationError.
void XmppConnection::OnRegistrationEvent(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                                         void* data) {
    auto* self = static_cast<XmppConnection*>(data);
    // A retired connection can still report events until it is released; they must not affect the
    // current one.
    if (conn != self->mConn || self->mPhase != Phase::Registering || self->mStopping) return;
    if (event == XMPP_CONN_RAW_CONNECT) {
        Strophe().conn_open_stream_default(conn);
        return;
    }
    if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
        if (self->mRegistered) {
            self->ReleaseConnection();
            // Put off through a timer because this runs inside an event handler of the
            // registration connection. If SignOut comes first, it raises mSession and the login
            // does not start.
            self->After(std::chrono::milliseconds(0), [self] { self->StartLogin(); });
            return;
        }
        self->FinishSignIn(false, self->mCertificateRejected         ? "certificate-not-trusted"
                                  : self->mRegistrationError.empty() ? "connection-failed"
                                                                     : self->mRegistrationError);
    }
}

// Returning 1 keeps the handler registered; 0 would remove it after the first stanza.
int XmppConnection::OnRegistrationStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<XmppConnection*>(data);
    if (conn == self->mConn && self->mPhase == Phase::Registering) self->HandleRegistrationStanza(StanzaView(stanza));
    return 1;
}

void XmppConnection::HandleRegistrationStanza(StanzaView stanza) {
    const std::string name = stanza.Name();
    if (name == "features") {
        // The features arrive twice. Before TLS the only thing asked for is starttls; after
        // "proceed" the stream is opened again, the server lists its features anew, and this time
        // the connection is secured. The name and password are therefore sent just on the second
        // round.
        if (!Strophe().conn_is_secured(mConn)) {
            if (!stanza.Child("starttls", XMPP_NS_TLS)) {
                mReport("xmpp: the server offers no TLS; the account is not sent to it");
                Strophe().disconnect(mConn);
                return;
            }
            Strophe().send(mConn, Stanza::Element(mCtx, "starttls", XMPP_NS_TLS).Get());
            return;
        }
        if (!stanza.Child("register", NS_FEATURE_REGISTER)) {
            mRegistrationError = "registration-not-supported";
            Strophe().disconnect(mConn);
            return;
        }
        Stanza iq = Stanza::Element(mCtx, "iq");
        iq.Set("type", "set").Set("id", REGISTRATION_IQ_ID).Set("to", mServer.domain);
        Stanza query = Stanza::Element(mCtx, "query", XMPP_NS_REGISTER);
        Stanza user = Stanza::Element(mCtx, "username");
        user.AddText(mCredentials.user);
        Stanza password = Stanza::Element(mCtx, "password");
        password.AddText(mCredentials.password);
        query.Add(user).Add(password);
        iq.Add(query);
        Strophe().send(mConn, iq.Get());
    } else if (name == "proceed" && stanza.Namespace() == XMPP_NS_TLS) {
        if (Strophe().conn_tls_start(mConn) == XMPP_EOK)
            Strophe().conn_open_stream_default(mConn);
        else
            Strophe().disconnect(mConn);
    } else if (name == "failure" && stanza.Namespace() == XMPP_NS_TLS) {
        Strophe().disconnect(mConn);
    } else if (name == "iq" && stanza.Attribute("id") == REGISTRATION_IQ_ID) {
        // Stored before the disconnect, because OnRegistrationEvent reads the result when the
        // disconnect is reported. A taken name, for example, typically leaves "conflict" in
        // mRegistrationError.
        mRegistered = stanza.Attribute("type") == "result";
        if (!mRegistered) mRegistrationError = ErrorCondition(stanza);
        Strophe().disconnect(mConn);
    }
}

// In Closing the connection is only waiting for the server's end after SignOut, so a disconnect
// finishes the job quietly instead of counting as a drop.
void XmppConnection::OnClientEvent(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* data) {
    auto* self = static_cast<XmppConnection*>(data);
    if (conn != self->mConn || self->mStopping) return;
    if (self->mPhase == Phase::Closing) {
        if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
            self->ReleaseConnection();
            self->mPhase = Phase::Idle;
        }
        return;
    }
    self->HandleClientEvent(event);
}

void XmppConnection::HandleClientEvent(xmpp_conn_event_t event) {
    if (event == XMPP_CONN_CONNECT)
        HandleConnected();
    else if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL)
        HandleDropped();
}

void XmppConnection::HandleConnected() {
    const char* bound = Strophe().conn_get_bound_jid(mConn);
    const std::string jid = bound ? bound : "";
    if (mPhase == Phase::SigningIn) {
        // libstrophe reports the session before the server has enabled stream management; what is
        // sent meanwhile goes uncounted and would be skipped when a drop is resumed.
        mBoundJid = jid;
        mPhase = Phase::Enabling;
        // The server's answer, seen in OnStanza, and this timer race to call GoOnline. Whichever
        // comes second finds the phase changed and does nothing, so signInDone is called once.
        After(STREAM_MANAGEMENT_WAIT, [this] {
            if (mPhase != Phase::Enabling) return;
            mReport("xmpp: the server did not enable stream management: a dropped connection ends the session");
            GoOnline();
        });
        return;
    }
    if (mPhase != Phase::Resuming) return;
    if (jid != mBoundJid) {
        // The server started a new session: the old one's room and unacknowledged stanzas are gone.
        mReport("xmpp: the session could not be resumed after the connection dropped");
        Lose();
        return;
    }
    mPhase = Phase::Online;
    SchedulePing();
    // Held stanzas go out in their order, as the text they were already turned into, and before
    // the resumed handler runs, so that what it sends comes after them.
    std::deque<std::string> held;
    held.swap(mHeld);
    for (const std::string& text : held) Strophe().send_raw(mConn, text.data(), text.size());

    if (mHandlers.resumed) mHandlers.resumed();
}

// Ends a first sign-in. A resumed session does not pass through here, so signInDone is not called
// again after a drop.
void XmppConnection::GoOnline() {
    mPhase = Phase::Online;
    SchedulePing();
    FinishSignIn(true, {});
}

// Each call starts a new chain and outdates the previous one through mPings. The session number
// alone would not do: a resume keeps it, and the ping loop from before the drop would run on
// beside the new one.
void XmppConnection::SchedulePing() {
    const std::uint64_t chain = ++mPings;
    After(mTiming.pingInterval, [this, chain] {
        if (chain != mPings || mPhase != Phase::Online) return;
        Stanza iq = Stanza::Element(mCtx, "iq");
        iq.Set("type", "get").Set("to", mServer.domain);
        iq.Add(Stanza::Element(mCtx, "ping", NS_PING));
        const std::uint64_t session = mSession;
        SendIq(std::move(iq), [this, chain, session](StanzaView reply) {
            if (chain != mPings || session != mSession || mPhase != Phase::Online) return;
            // An error reply counts as a sign of life too; only the empty view given at the time
            // limit means silence.
            if (reply) {
                SchedulePing();
                return;
            }
            mReport("xmpp: the server stopped answering; the connection counts as dropped");
            // The disconnect comes back as an event and takes HandleDropped into resuming.
            Strophe().disconnect(mConn);
        });
    });
}

// Handles both a reported disconnect and a failed attempt from TryResume, which calls it directly.
// The phase decides between failing the sign-in, starting to resume, trying again and giving up.
void XmppConnection::HandleDropped() {
    switch (mPhase) {
        case Phase::SigningIn:
        case Phase::Enabling:
            FinishSignIn(false, FailureReason());
            break;
        case Phase::Online:
            // mConn is kept rather than retired, because it holds what libstrophe needs to resume
            // the session.
            mPhase = Phase::Resuming;
            mResumeAttemptsLeft = RESUME_ATTEMPTS;
            KeepUnwritten();
            // The first attempt comes without a delay but through a timer, since this may run
            // inside libstrophe's event handler.
            After(std::chrono::milliseconds(0), [this] { TryResume(); });
            break;
        case Phase::Resuming:
            if (mResumeAttemptsLeft > 0)
                After(RESUME_INTERVAL, [this] { TryResume(); });
            else
                Lose();
            break;
        default:
            break;
    }
}

void XmppConnection::KeepUnwritten() {
    // What libstrophe had queued but not written would be cleared by the next connect.
    while (char* unsent = Strophe().conn_send_queue_drop_element(mConn, XMPP_QUEUE_OLDEST)) {
        mHeld.emplace_back(unsent);
        Strophe().free(mCtx, unsent);
    }
    // All but the one whose write failed: libstrophe keeps that one back and then forgets it. It
    // is the stanza handed over just before the first one kept, or the last one when none was;
    // if the server did get it, stream management sends it again too, and its receiver drops the
    // repeat.
    std::size_t firstKept = mHeld.empty() ? mJournal.size() : mJournal.size() + 1;
    // Finds where the kept stanzas begin in the journal. With A, B, C, D sent and C, D still
    // queued, firstKept becomes 2 and B, at index 1, is the uncertain one. With nothing queued it
    // stays at 4 and D is the one. If the first kept text is no longer in the journal, it stays at
    // 5, one past the allowed range, and nothing is added. Of several equal texts the last one
    // counts.
    for (std::size_t i = 0; i < mJournal.size() && !mHeld.empty(); ++i) {
        if (mJournal[i].text == mHeld.front()) firstKept = i;
    }
    // A stanza not marked AtLeastOnce is left out, because the server may have it already and it
    // would arrive twice. Put in front, the uncertain one keeps its place before those sent after
    // it.
    if (firstKept > 0 && firstKept <= mJournal.size() && mJournal[firstKept - 1].delivery == Delivery::AtLeastOnce)
        mHeld.push_front(mJournal[firstKept - 1].text);
    mJournal.clear();
}

void XmppConnection::TryResume() {
    if (mPhase != Phase::Resuming || !mConn) return;
    // Counted before the attempt, because HandleDropped reads the count when it fails: with 1 left
    // it becomes 0, and a failure then leads to Lose instead of another timer.
    --mResumeAttemptsLeft;
    // libstrophe 0.12 forgets the session it could resume after one connection attempt that
    // fails: try it only when the server takes connections again.
    if (!ServerTakesConnections() || !Connect(false)) HandleDropped();
}

// Opens a plain TCP connection to each resolved address until one accepts, and closes it again.
// The connection's thread is blocked meanwhile, for the name lookup and up to PROBE_TIME_LIMIT per
// address, so no tasks or timers run.
bool XmppConnection::ServerTakesConnections() const {
    if (mServer.host.empty()) return true;  // found through DNS records: only libstrophe knows where
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(mServer.port == 0 ? 5222 : mServer.port);
    if (::getaddrinfo(mServer.host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (addrinfo* address = found; address && !answered; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd writable{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            // A non-blocking connect makes the socket writable on failure as well, so SO_ERROR has
            // to tell: 0 means connected, a refused connection leaves its error there.
            answered = ::poll(&writable, 1, static_cast<int>(PROBE_TIME_LIMIT.count())) == 1 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answered;
}

void XmppConnection::Lose() {
    // Set before the disconnect so that an event it raises is not taken for another drop and does
    // not start a second resume.
    mPhase = Phase::Closing;
    ++mSession;
    mHeld.clear();
    mJournal.clear();
    mBoundJid.clear();
    if (mConn && !Strophe().conn_is_disconnected(mConn)) Strophe().disconnect(mConn);
    ReleaseConnection();
    mPhase = Phase::Idle;
    FailPendingIqs();
    // Moved out and cleared before the call, so a lost handler can start a new SignIn without
    // replacing the function that is just running.
    Handlers handlers = std::move(mHandlers);
    mHandlers = {};
    if (handlers.lost) handlers.lost();
}

// Answers each waiting request with an empty view, as a timeout would. The map is emptied first,
// so the callbacks can change mPendingIqs while this loop runs.
void XmppConnection::FailPendingIqs() {
    std::map<std::string, PendingIq> pending;
    pending.swap(mPendingIqs);
    for (auto& [id, iq] : pending) iq.done(StanzaView());
}

// Online, the stanza goes to libstrophe and its text into the journal that KeepUnwritten searches
// after a drop. While resuming it is held as text, and once MAX_HELD_STANZAS are waiting the new
// one is dropped with a report. In other phases it is ignored without a sign.
void XmppConnection::Send(const Stanza& stanza, Delivery delivery) {
    if (mPhase == Phase::Online && mConn) {
        Strophe().send(mConn, stanza.Get());
        mJournal.push_back({stanza.View().Serialized(), delivery});
        // The oldest entries go first, since KeepUnwritten needs the stretch around the last
        // stanzas handed over.
        if (mJournal.size() > JOURNAL_LENGTH) mJournal.pop_front();
    } else if (mPhase == Phase::Resuming) {
        if (mHeld.size() < MAX_HELD_STANZAS)
            mHeld.push_back(stanza.View().Serialized());
        else
            mReport("xmpp: a stanza was dropped: too many wait for the connection to come back");
    }
}

void XmppConnection::SendIq(Stanza iq, IqDone done) {
    if (!SignedIn()) {
        // Posted instead of called, so done does not run before SendIq has returned.
        Post([done = std::move(done)] { done(StanzaView()); });
        return;
    }
    // The running number keeps requests apart, as in "gsd7" and "gsd8", and replaces an id the
    // caller may have set. The entry is made before sending so that the reply finds it.
    const std::string id = "gsd" + std::to_string(mNextIqId++);
    iq.Set("id", id);
    mPendingIqs[id] = {std::chrono::steady_clock::now() + mTiming.answerTimeLimit, std::move(done)};
    Send(iq);
}

int XmppConnection::OnStanza(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<XmppConnection*>(data);
    if (conn != self->mConn || self->mStopping) return 1;
    const StanzaView view(stanza);
    if (self->mPhase == Phase::Enabling && view.Namespace() == XMPP_NS_SM &&
        (view.Name() == "enabled" || view.Name() == "failed")) {
        // A refusal also completes the sign-in: the session works, though a drop may not be
        // resumable.
        self->GoOnline();
        return 1;
    }
    if (!self->SignedIn()) return 1;
    const std::string type = view.Attribute("type");
    if (view.Name() == "iq" && (type == "result" || type == "error")) {
        const auto pending = self->mPendingIqs.find(view.Attribute("id"));
        if (pending != self->mPendingIqs.end()) {
            // Moved out and erased before the call, because the callback may send another request
            // or end the session, and both change the map.
            IqDone done = std::move(pending->second.done);
            self->mPendingIqs.erase(pending);
            done(view);
        }
        // A result that matches no request, such as one after its time limit, ends here and does
        // not reach the stanza handler.
        return 1;
    }
    if (self->mHandlers.stanza) self->mHandlers.stanza(view);
    return 1;
}

void XmppConnection::OnLog(void* data, xmpp_log_level_t level, const char* area, const char* message) {
    auto* self = static_cast<XmppConnection*>(data);
    if (level < XMPP_LEVEL_WARN || !message) return;  // debug lines carry whole stanzas, passwords included
    const std::string text(message);
    const std::string where = area ? area : "";
    // The refused login is recognised by libstrophe's log text, so FailureReason depends on this
    // wording; if it changed, the reason would become "connection-failed". The test comes before
    // the password filter, so a line withheld from the report still sets the flag.
    if (where == "auth" && text.find("Cannot authenticate") != std::string::npos) self->mAuthenticationFailed = true;
    // A line that contains the password is dropped whole rather than shortened.
    if (!self->mCredentials.password.empty() && text.find(self->mCredentials.password) != std::string::npos) return;
    if (self->mReport) self->mReport("xmpp: " + where + ": " + text);
}

// Returning 0 refuses the certificate, so the attempt fails, and the flag lets the failure be
// reported as "certificate-not-trusted".
int XmppConnection::OnCertificateFailure(const xmpp_tlscert_t*, const char* error) {
    if (XmppConnection* self = tRunning) {
        self->mCertificateRejected = true;
        self->mReport(std::string("xmpp: the server's certificate is not trusted: ") + (error ? error : "?"));
    }
    return 0;
}

// libstrophe calls this for a new socket while connecting. mConn has to be set before Connect, as
// both start methods do, or the descriptor would not be recorded and Run would not poll it.
int XmppConnection::OnSocket(xmpp_conn_t* conn, void* socket) {
    const int fd = *static_cast<int*>(socket);
    if (XmppConnection* self = tRunning; self && conn == self->mConn) self->mSocket = fd;
    // Match texts are small and wait for each other's answers: no coalescing delay.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A connection has one socket callback, so libstrophe's keepalive settings are applied by
    // calling its own from here.
    return Strophe().sockopt_cb_keepalive(conn, socket);
}

}  // namespace gsd::xmpp
