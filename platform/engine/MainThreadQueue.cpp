/*
 * Tasks gather in mPending under the mutex and run from mRunning outside it, so a task may call
 * Post without deadlock.
 */
#include "platform/engine/MainThreadQueue.h"

namespace gsd {

void MainThreadQueue::Post(Task task) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mMutex);
        mPending.push_back(std::move(task));
        // Copied under the lock and called after it, so the handler may use the queue itself.
        wake = mWake;
    }
    if (wake) wake();
}

void MainThreadQueue::SetWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mMutex);
    mWake = std::move(handler);
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mMutex);
        if (mPending.empty()) return;
        mRunning.swap(mPending);
    }
    for (auto& task : mRunning) task();
    mRunning.clear();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mMutex);
    return mPending.empty();
}

}  // namespace gsd
