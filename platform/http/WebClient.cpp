/*
 * Runs HTTP transfers on one worker thread and hands each outcome back through the state shared
 * with the caller's handle. On the frame thread, Issue checks the address and queues a job under
 * the mutex. The worker loop takes the queued jobs, starts them on a shared multi handle, drops
 * the withdrawn ones, lets curl make progress and delivers what has finished. A refused address or
 * a libcurl that fails to load goes through the same Deliver call as a network result. At
 * destruction the worker is joined first, and only then are the remaining requests withdrawn.
 */
#include "platform/http/WebClient.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/http/CurlSupport.h"
#include "platform/http/WebRequestState.h"

namespace gsd {

namespace {

using curl_support::Curl;

constexpr int IDLE_WAIT_MS = 60'000;  // new work and shutdown wake the worker earlier
constexpr int BUSY_WAIT_MS = 100;     // how soon a withdrawn transfer lets go of its connection
constexpr long MAX_REDIRECTS = 5;
constexpr const char* ALLOWED_PROTOCOLS = "http,https";
// 24 hours. The cap also keeps the cast in TimeLimitMs within range where long has 32 bits.
constexpr double MAX_TIME_LIMIT_MS = 86'400'000.0;

WebResult Failure(WebFailure failure, std::string error) {
    WebResult result;
    result.failure = failure;
    result.error = std::move(error);
    return result;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Rounds up, because curl takes a limit of 0 as no limit at all: 0.0004 s becomes 1 ms, not 0. NaN
// and infinity are refused before the cast, which could not represent them.
long TimeLimitMs(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0)
        throw std::invalid_argument("the web request time limit must be a positive number of seconds");
    return static_cast<long>(std::min(std::ceil(seconds * 1000.0), MAX_TIME_LIMIT_MS));
}

// Why an address is refused before anything is sent; nothing when it is a well-formed http(s) URL.
// The address itself stays out of the text: it may carry credentials.
std::optional<std::string> UrlProblem(const std::string& url) {
    // c_str() below ends at the first NUL, so curl would judge only the part before it.
    if (url.find('\0') != std::string::npos) return "malformed URL: it contains a NUL character";
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(Curl().url(), Curl().url_cleanup);
    if (!parsed) throw std::bad_alloc();
    // Schemes unknown to curl are let through here, so that they reach the check below and its
    // clearer message. An address without a scheme already fails at this call.
    if (const CURLUcode code = Curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK)
        return std::string("malformed URL: ") + Curl().url_strerror(code);
    char* rawScheme = nullptr;
    Curl().url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0);
    const std::unique_ptr<char, decltype(&curl_free)> scheme(rawScheme, Curl().free);
    const std::string_view name = scheme ? scheme.get() : "";
    if (name != "http" && name != "https")
        return "unsupported URL scheme '" + std::string(name) + "': only http and https are allowed";
    return std::nullopt;
}

}  // namespace

// Owns the curl multi handle and the thread that drives it; every curl call on a transfer happens
// on that thread. The handle is made with the first request: a client made at start does not wait
// for libcurl to load.
class WebClient::Worker {
public:
    // Holds its own copies of the strings, since the caller's may be gone by the time the worker
    // starts the job.
    struct Job {
        std::shared_ptr<detail::WebRequestState> state;
        std::string url;
        std::string postBody;
        bool isPost = false;
        std::string contentType;  // empty: curl's own for a form
    };

    explicit Worker(Options options);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Frame thread. Throws std::runtime_error when libcurl cannot be loaded or started.
    void Submit(Job job);

private:
    // One transfer on the multi handle. curl keeps pointers to the post body, the header list,
    // errorText and the object itself, so it must not move in memory; that is why mActive holds it
    // by unique_ptr.
    struct Transfer {
        Job job;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::size_t maxBodyBytes = 0;
        std::string body;
        bool bodyTooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};

        // The easy handle goes first, as it still refers to the header list. A handle that was
        // added to the multi handle must have been removed from it before this runs.
        ~Transfer() {
            if (easy) Curl().easy_cleanup(easy);
            Curl().slist_free_all(headers);
        }
    };

    void Run();
    void Start(Job job);
    void DropWithdrawn();
    void CollectFinished();
    WebResult ResultOf(Transfer& transfer, CURLcode code) const;
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user);

    // Must stay declared before mTimeLimitMs, whose initializer reads it.
    const Options mOptions;
    const long mTimeLimitMs;
    // Null until the first Submit, which sets it under mMutex. It then stays the same until the
    // worker is joined, so the worker uses it without the lock once Run has seen it set.
    CURLM* mMulti = nullptr;

    std::mutex mMutex;
    std::condition_variable mStarted;  // the multi handle is there, or the worker stops
    std::vector<Job> mIncoming;
    bool mStopping = false;

    std::vector<std::unique_ptr<Transfer>> mActive;  // worker thread only
    std::thread mThread;
};

WebClient::Worker::Worker(Options options)
    : mOptions(std::move(options)), mTimeLimitMs(TimeLimitMs(mOptions.timeLimitSeconds)) {
    // Started in the constructor body, when every member exists, since Run uses them at once.
    mThread = std::thread([this] { Run(); });
}

// The worker may be in either of two waits: on mStarted if no request ever came, or in multi_poll.
// Both are woken. The multi handle is freed only after the join, because Run uses it until it
// returns.
WebClient::Worker::~Worker() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        if (mMulti) Curl().multi_wakeup(mMulti);
    }
    mStarted.notify_one();
    mThread.join();
    if (mMulti) Curl().multi_cleanup(mMulti);
}

void WebClient::Worker::Submit(Job job) {
    {
        std::lock_guard lock(mMutex);
        if (!mMulti && !(mMulti = Curl().multi_init()))
            throw std::runtime_error("libcurl could not create a transfer set");
        mIncoming.push_back(std::move(job));
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // job queued between the swap in Run and the poll does not sit out the idle wait.
        Curl().multi_wakeup(mMulti);
    }
    mStarted.notify_one();
}

void WebClient::Worker::Run() {
    {
        std::unique_lock lock(mMutex);
        mStarted.wait(lock, [this] { return mMulti || mStopping; });
        // Stopped before any request: there is no handle to drive and no transfer to abandon.
        if (!mMulti) return;
    }
    for (;;) {
        std::vector<Job> jobs;
        {
            std::lock_guard lock(mMutex);
            if (mStopping) break;
            // Jobs are taken out under the lock but started outside it, so Submit does not hold up
            // the frame thread while curl works.
            jobs.swap(mIncoming);
        }
        for (Job& job : jobs) Start(std::move(job));
        // Comes between Start and multi_perform, so a job withdrawn while it was still queued is
        // dropped before curl does any work on it.
        DropWithdrawn();
        int running = 0;
        Curl().multi_perform(mMulti, &running);
        CollectFinished();
        // Returns early on socket activity or a wakeup. Withdraw sends no wakeup, so the wait has
        // to be short while transfers are active.
        Curl().multi_poll(mMulti, nullptr, 0, mActive.empty() ? IDLE_WAIT_MS : BUSY_WAIT_MS, nullptr);
    }
    // Shutting down: transfers in flight are abandoned; the client withdraws their requests.
    for (const auto& transfer : mActive) Curl().multi_remove_handle(mMulti, transfer->easy);
    mActive.clear();
}

// Each early return delivers a failure first, and the local Transfer then frees its handle and
// headers.
void WebClient::Worker::Start(Job job) {
    auto transfer = std::make_unique<Transfer>();
    transfer->job = std::move(job);
    transfer->maxBodyBytes = mOptions.maxBodyBytes;
    transfer->easy = Curl().easy_init();
    CURL* easy = transfer->easy;
    if (!easy) {
        transfer->job.state->Deliver(Failure(WebFailure::Network, "libcurl could not start the request"));
        return;
    }
    Curl().easy_setopt(easy, CURLOPT_URL, transfer->job.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    // UrlProblem sees only the first address; this holds the redirects to the same schemes.
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, ALLOWED_PROTOCOLS);
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    // Keeps curl from using signals for its timeouts, which do not suit a process with several
    // threads.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, mTimeLimitMs);
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, mOptions.userAgent.c_str());
    Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::Write);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    if (transfer->job.isPost) {
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        // With an explicit size the body may contain NUL bytes. curl does not copy what POSTFIELDS
        // points to, so the body has to live in the Transfer until the end.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->job.postBody.size()));
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->job.postBody.data());
        if (!transfer->job.contentType.empty()) {
            transfer->headers = Curl().slist_append(nullptr, ("Content-Type: " + transfer->job.contentType).c_str());
            if (!transfer->headers) {
                transfer->job.state->Deliver(Failure(WebFailure::Network, "libcurl could not set the content type"));
                return;
            }
            Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        }
    }
    if (Curl().multi_add_handle(mMulti, easy) != CURLM_OK) {
        transfer->job.state->Deliver(Failure(WebFailure::Network, "libcurl could not queue the request"));
        return;
    }
    // Only handles that the multi handle accepted get here, so every entry of mActive can be
    // removed from it.
    mActive.push_back(std::move(transfer));
}

// Delivers nothing: Withdraw has already given the request its cancelled result.
void WebClient::Worker::DropWithdrawn() {
    std::erase_if(mActive, [this](const std::unique_ptr<Transfer>& transfer) {
        if (!transfer->job.state->Withdrawn()) return false;
        Curl().multi_remove_handle(mMulti, transfer->easy);
        return true;
    });
}

void WebClient::Worker::CollectFinished() {
    int waiting = 0;
    while (CURLMsg* message = Curl().multi_info_read(mMulti, &waiting)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Copied now, because curl's message is no longer valid once the handle is removed.
        const CURLcode code = message->data.result;
        const auto it = std::find_if(mActive.begin(), mActive.end(),
                                     [easy](const std::unique_ptr<Transfer>& transfer) { return transfer->easy == easy; });
        if (it == mActive.end()) continue;
        // Built before the erase, which frees the easy handle that the status is read from. The
        // state is copied out for the same reason: the job goes with the transfer.
        WebResult result = ResultOf(**it, code);
        const auto state = (*it)->job.state;
        Curl().multi_remove_handle(mMulti, easy);
        mActive.erase(it);
        state->Deliver(std::move(result));
    }
}

// If curl succeeded, the status decides: 204 is a success, while 404 is a failure that still
// carries its body. If curl failed, the body received so far is left out, but a status that had
// already arrived is kept.
WebResult WebClient::Worker::ResultOf(Transfer& transfer, CURLcode code) const {
    long status = 0;
    Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    WebResult result;
    result.status = static_cast<int>(status);
    if (code == CURLE_OK) {
        result.body = std::move(transfer.body);
        result.success = status < 400;
        if (!result.success) {
            result.failure = WebFailure::HttpStatus;
            result.error = "HTTP status " + std::to_string(status);
        }
        return result;
    }
    // Tested first, because Write's refusal reaches curl as a plain write error and would
    // otherwise be reported as a network failure.
    if (transfer.bodyTooLarge) {
        result.failure = WebFailure::BodyTooLarge;
        result.error = "the answer is larger than " + std::to_string(mOptions.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.failure = WebFailure::TimeLimit;
        result.error = "no complete answer within the time limit of " + SecondsText(mOptions.timeLimitSeconds) + " s";
    } else {
        result.failure = WebFailure::Network;
        // errorText holds curl's detailed message when it wrote one; otherwise the general text
        // for the code is used.
        result.error = transfer.errorText[0] != '\0' ? transfer.errorText : Curl().easy_strerror(code);
    }
    return result;
}

std::size_t WebClient::Worker::Write(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The subtraction cannot wrap, as the body never grows past the limit. With a limit of 100 and
    // 90 bytes held, a chunk of 10 is kept and one of 11 ends the transfer.
    if (bytes > transfer.maxBodyBytes - transfer.body.size()) {
        transfer.bodyTooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

WebClient::WebClient(Options options) : mWorker(std::make_unique<Worker>(std::move(options))) {}

WebClient::~WebClient() {
    mWorker.reset();  // joined: nothing more is posted from the worker
    // This also stops results that are posted but have not run yet: Withdraw sets mDone, so their
    // queued Complete does nothing.
    for (const auto& issued : mIssued)
        if (const auto state = issued.lock()) state->Withdraw();
}

WebRequest WebClient::Get(const std::string& url, MainThreadQueue& queue, WebCompletion onDone) {
    return Issue(url, {}, false, {}, queue, std::move(onDone));
}

WebRequest WebClient::PostForm(const std::string& url, const WebForm& form, MainThreadQueue& queue,
                               WebCompletion onDone) {
    return Issue(url, form.Encoded(), true, {}, queue, std::move(onDone));
}

WebRequest WebClient::PostJson(const std::string& url, std::string json, MainThreadQueue& queue, WebCompletion onDone) {
    return Issue(url, std::move(json), true, "application/json", queue, std::move(onDone));
}

void WebClient::LoadLibraryInBackground() { curl_support::LoadInBackground(); }

WebRequest WebClient::Issue(const std::string& url, std::string postBody, bool isPost, std::string contentType,
                            MainThreadQueue& queue, WebCompletion onDone) {
    auto state = std::make_shared<detail::WebRequestState>(queue, std::move(onDone));
    // Forgets requests that are done or no longer held by anyone, so the list does not grow with
    // every request made. mDone needs no lock here, on the frame thread.
    std::erase_if(mIssued, [](const std::weak_ptr<detail::WebRequestState>& issued) {
        const auto live = issued.lock();
        return !live || live->mDone;
    });
    mIssued.push_back(state);
    try {
        // The check may be what loads libcurl, so it has to be inside the try.
        if (auto problem = UrlProblem(url))
            state->Deliver(Failure(WebFailure::BadUrl, std::move(*problem)));
        else
            mWorker->Submit(Worker::Job{state, url, std::move(postBody), isPost, std::move(contentType)});
    } catch (const std::runtime_error& error) {  // libcurl missing, or unable to start
        state->Deliver(Failure(WebFailure::Network, error.what()));
    }
    return WebRequest(std::move(state));
}

}  // namespace gsd
