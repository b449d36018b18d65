/*
 * Write is the single entry for messages: on the frame thread it dispatches at once, elsewhere it
 * posts the dispatch to the queue. Dispatch echoes first and then calls the subscribers. The
 * subscription list has no lock, so Subscribe and Unsubscribe belong on the frame thread.
 */
#include "platform/engine/LogHub.h"

#include <cstdio>

#include "platform/engine/MainThreadQueue.h"

namespace gsd {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

LogHub::LogHub(MainThreadQueue& queue, std::thread::id frameThread) : mQueue(queue), mFrameThread(frameThread) {}

LogHub::Token LogHub::Subscribe(Handler handler) {
    mSubscriptions.push_back({mNextToken, std::move(handler)});
    return mNextToken++;
}

void LogHub::Unsubscribe(Token token) {
    std::erase_if(mSubscriptions, [token](const Subscription& s) { return s.token == token; });
}

void LogHub::Write(LogType type, std::string message, std::string stackTrace) {
    if (std::this_thread::get_id() != mFrameThread) {
        // The task owns its strings, because the writing thread goes on before the queue is
        // drained. It also holds this, so the hub must outlive the queued tasks.
        mQueue.Post([this, type, message = std::move(message), stackTrace = std::move(stackTrace)] {
            Dispatch(type, message, stackTrace);
        });
        return;
    }
    Dispatch(type, message, stackTrace);
}

void LogHub::Dispatch(LogType type, const std::string& message, const std::string& stackTrace) {
    if (mEcho && type != LogType::Log) std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
    // A handler may unsubscribe itself; walk a copy of the tokens.
    const auto subscriptions = mSubscriptions;
    for (const auto& subscription : subscriptions) subscription.handler(message, stackTrace, type);
}

}  // namespace gsd
