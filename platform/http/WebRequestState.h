#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/engine/MainThreadQueue.h"
#include "platform/http/WebRequest.h"

namespace gsd::detail {

// Internal to platform/http: one request as the worker thread, the main-thread queue and the
// caller's handle share it.
struct WebRequestState : std::enable_shared_from_this<WebRequestState> {
    WebRequestState(MainThreadQueue& queue, WebCompletion onDone) : mQueue(&queue), mOnDone(std::move(onDone)) {}

    // Any thread: hands the result to the frame thread, unless the request was withdrawn.
    void Deliver(WebResult result);

    // Frame thread.
    void Complete(WebResult result);
    void Withdraw();

    bool Withdrawn() const { return mWithdrawn.load(std::memory_order_acquire); }

    std::mutex mMutex;  // orders Deliver against Withdraw: once withdrawn the queue is never touched
    MainThreadQueue* mQueue;
    std::atomic<bool> mWithdrawn{false};

    // Frame thread only.
    WebCompletion mOnDone;
    WebResult mResult;
    bool mDone = false;
};

}  // namespace gsd::detail
