/*
 * Stores each logged event in a disk queue and delivers the queue to the endpoint in batches,
 * oldest first. Awake opens the queue and the web client; mQueue stays null when the endpoint is
 * empty or the queue cannot be opened, and logging and sending then return at once. The interval
 * routine, a pause and a successful answer lead to SendQueued, which allows one batch in flight.
 * OnBatchAnswered removes the delivered events or leaves them stored for a later attempt.
 */
#include "services/Analytics.h"

#include <vector>

#include "services/MatomoTracking.h"

namespace gsd {

Analytics::Analytics(Options options) : mOptions(std::move(options)) {}

Analytics::~Analytics() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<AnalyticsPort>(this);
}

void Analytics::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<AnalyticsPort>(this);
    if (mOptions.endpoint.empty()) return;
    AnalyticsQueue::Opening opening = AnalyticsQueue::Open(mOptions.queueFile, mOptions.capacity);
    if (!opening.queue) {
        GetScene().Log().Write(LogType::Warning, "analytics is off: " + opening.error);
        return;
    }
    mQueue = std::move(opening.queue);
    Scene* scene = &GetScene();
    mQueue->SetFailureHandler([scene](const std::string& message) { scene->Log().Write(LogType::Warning, message); });
    // Created only after the queue has opened, so the check of mQueue in SendQueued also covers
    // mWebClient.
    mWebClient = std::make_unique<WebClient>(WebClient::Options{mOptions.timeLimitSeconds});
}

void Analytics::Start() {
    if (mQueue) StartRoutine(SendEveryInterval());
}

void Analytics::OnApplicationPause(bool paused) {
    if (paused) SendQueued();
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
    if (!mQueue) return;
    if (name.empty() || parameterName.empty()) {
        GetScene().Log().Write(LogType::Warning, "analytics: an event needs a category and an action; dropped \"" +
                                                     std::string(name) + "\", \"" + std::string(parameterName) + "\"");
        return;
    }
    // A positive result means that older events were dropped to make room. One warning covers all
    // such drops until a batch is accepted.
    if (mQueue->Append(name, parameterName, value) > 0 && !mDropReported) {
        mDropReported = true;
        GetScene().Log().Write(LogType::Warning, "analytics: the endpoint takes no events; beyond " +
                                                     std::to_string(mQueue->Capacity()) +
                                                     " waiting ones the oldest are dropped");
    }
}

void Analytics::SendQueued() {
    if (!mQueue || Sending()) return;
    const std::vector<AnalyticsQueue::Event> events = mQueue->Oldest(MAX_BATCH_EVENTS);
    if (events.empty()) return;
    std::vector<std::string> requests;
    requests.reserve(events.size());
    for (const AnalyticsQueue::Event& event : events)
        requests.push_back(matomo::EventRequest(mOptions.siteId, mQueue->VisitorId(), event));
    // Removal goes by the last id sent, not by a count: events logged or dropped for room while
    // the request runs do not change which ones the answer confirms.
    const std::int64_t lastId = events.back().id;
    mBatch = mWebClient->PostJson(mOptions.endpoint, matomo::BulkBody(requests), GetScene().Queue(),
                                  [this, lastId](const WebResult& result) { OnBatchAnswered(result, lastId); });
}

void Analytics::OnBatchAnswered(const WebResult& result, std::int64_t lastId) {
    if (!result.success || result.status < 200 || result.status > 299) {
        // Only the first failure since the last accepted batch is logged: a 404 as a warning, a
        // 429 or 503 as a plain log entry.
        if (!mFailureReported) {
            mFailureReported = true;
            const std::string why =
                result.error.empty() ? "HTTP status " + std::to_string(result.status) : result.error;
            // Being offline or busy passes by itself; a refusal by the endpoint says the settings are wrong.
            const bool refused =
                result.status >= 400 && result.status <= 499 && result.status != 408 && result.status != 429;
            GetScene().Log().Write(refused ? LogType::Warning : LogType::Log,
                                   "analytics: events kept for later: " + why);
        }
        return;
    }
    mQueue->RemoveThrough(lastId);
    mDropReported = false;
    mFailureReported = false;
    SendQueued();  // the next batch of a backlog goes at once
}

Routine Analytics::SendEveryInterval() {
    for (;;) {
        // Sending before the first wait delivers what an earlier run left in the queue.
        SendQueued();
        co_await RealSeconds{SEND_INTERVAL_SECONDS};
    }
}

}  // namespace gsd
