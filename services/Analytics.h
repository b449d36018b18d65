#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/http/WebClient.h"
#include "platform/prefs/AnalyticsQueue.h"

namespace gsd {

// The game's analytics events, sent to a Matomo-compatible tracking endpoint. Each event is stored
// in a bounded queue on disk the moment it is logged, so neither a kill nor days offline lose it;
// batches of the oldest go out through the web client's worker at start, every
// SEND_INTERVAL_SECONDS and when the application pauses, and leave the queue only once the
// endpoint has answered 2xx. A batch that was delivered but whose answer never came is sent
// again: an event may arrive twice, never not at all. Without an endpoint it does nothing at all:
// no file, no thread, no request.
class Analytics : public Component, public AnalyticsPort {
public:
    static constexpr double SEND_INTERVAL_SECONDS = 30.0;
    static constexpr std::size_t MAX_QUEUED_EVENTS = 1000;
    static constexpr std::size_t MAX_BATCH_EVENTS = 100;
    static constexpr const char* QUEUE_FILE_NAME = "analytics.sqlite";

    struct Options {
        std::string endpoint;  // empty: off
        int siteId = 0;
        std::filesystem::path queueFile;
        double timeLimitSeconds = 30.0;
        std::size_t capacity = MAX_QUEUED_EVENTS;
    };

    explicit Analytics(Options options);
    ~Analytics() override;

    static Analytics* Instance() { return CurrentInstance<Analytics>(); }

    // Category, action and label of one event. An event without a category or an action, which
    // the endpoint would refuse, is dropped with a warning.
    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) override;

    // Sends the oldest waiting events now, unless a batch is already on its way.
    void SendQueued();

    bool IsOn() const { return mQueue != nullptr; }
    std::size_t QueuedEvents() const { return mQueue ? mQueue->Size() : 0; }
    bool Sending() const { return !mBatch.IsDone(); }

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    Routine SendEveryInterval();
    void OnBatchAnswered(const WebResult& result, std::int64_t lastId);

    Options mOptions;
    std::unique_ptr<AnalyticsQueue> mQueue;
    std::unique_ptr<WebClient> mWebClient;
    WebRequest mBatch;  // after the client: withdrawn before the client goes
    bool mDropReported = false;
    bool mFailureReported = false;
};

}  // namespace gsd
