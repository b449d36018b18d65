/*
 * Carries one result to the frame thread, where it is stored and its completion runs at most once.
 * Deliver posts a task that calls Complete. Withdraw cuts that path at both ends: it clears the
 * queue pointer for later deliveries and sets mDone for a task already queued.
 */
#include "platform/http/WebRequest.h"

#include "platform/http/WebRequestState.h"

namespace gsd {

namespace detail {

void WebRequestState::Deliver(WebResult result) {
    // Held through Post, so once Withdraw returns no delivery is still using the queue.
    std::lock_guard lock(mMutex);
    if (!mQueue) return;
    mQueue->Post([self = shared_from_this(), result = std::move(result)]() mutable { self->Complete(std::move(result)); });
}

void WebRequestState::Complete(WebResult result) {
    if (mDone) return;
    mDone = true;
    mResult = std::move(result);
    // The completion may drop the caller's handle; this state stays alive through the queued task.
    const WebCompletion onDone = std::move(mOnDone);
    mOnDone = nullptr;
    if (onDone) onDone(mResult);
}

void WebRequestState::Withdraw() {
    {
        std::lock_guard lock(mMutex);
        mQueue = nullptr;
        mWithdrawn.store(true, std::memory_order_release);
    }
    // A request already completed keeps its real result.
    if (!mDone) {
        mDone = true;
        mResult = WebResult{};
        mResult.error = "request cancelled";
        mResult.failure = WebFailure::Cancelled;
    }
    // Released outside the lock: whatever the completion captured may run code as it goes.
    const WebCompletion released = std::move(mOnDone);
    mOnDone = nullptr;
}

}  // namespace detail

WebRequest::WebRequest(std::shared_ptr<detail::WebRequestState> state) : mState(std::move(state)) {}

WebRequest::~WebRequest() { Cancel(); }

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // Withdraws the request held so far, just as destroying the handle would.
        Cancel();
        mState = std::move(other.mState);
    }
    return *this;
}

bool WebRequest::IsDone() const { return !mState || mState->mDone; }

const WebResult& WebRequest::Result() const {
    static const WebResult none{false, 0, {}, "no request", WebFailure::Cancelled};
    return mState ? mState->mResult : none;
}

void WebRequest::Cancel() {
    if (!mState) return;
    mState->Withdraw();
    mState.reset();
}

}  // namespace gsd
