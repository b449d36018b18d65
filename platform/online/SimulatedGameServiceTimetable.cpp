#include "platform/online/SimulatedGameServiceTimetable.h"

#include <algorithm>
#include <stdexcept>

namespace gsd::detail {

SimulatedGameServiceTimetable::SimulatedGameServiceTimetable(bool steppedClock) : mSteppedClock(steppedClock) {}

bool SimulatedGameServiceTimetable::Later(const Task& a, const Task& b) {
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

SimulatedGameServiceTimetable::Clock::time_point SimulatedGameServiceTimetable::Now() const {
    if (!mSteppedClock) return Clock::now();
    std::lock_guard lock(mMutex);
    return mSteppedNow;
}

void SimulatedGameServiceTimetable::ScheduleAt(Clock::time_point time, std::uint64_t owner,
                                               std::function<void()> task) {
    std::lock_guard lock(mMutex);
    if (mShutDown) return;
    mTasks.push_back(Task{time, mNextOrder++, owner, std::move(task)});
    std::push_heap(mTasks.begin(), mTasks.end(), Later);
    mWake.notify_all();
}

void SimulatedGameServiceTimetable::Run() {
    std::unique_lock lock(mMutex);
    mDeliveryThread = std::this_thread::get_id();
    while (!mShutDown) {
        if (!TaskDueLocked(lock)) continue;
        std::pop_heap(mTasks.begin(), mTasks.end(), Later);
        Task task = std::move(mTasks.back());
        mTasks.pop_back();
        mRunningOwner = task.owner;
        lock.unlock();
        task.run();
        task.run = nullptr;  // what it holds goes outside the lock
        lock.lock();
        mRunningOwner = 0;
        mIdle.notify_all();
    }
}

bool SimulatedGameServiceTimetable::TaskDueLocked(std::unique_lock<std::mutex>& lock) {
    if (!mSteppedClock) {
        if (mTasks.empty()) {
            mWake.wait(lock);
            return false;
        }
        const Clock::time_point due = mTasks.front().time;
        if (Clock::now() < due) {
            mWake.wait_until(lock, due);
            return false;
        }
        return true;
    }
    if (!mAdvancingTo) {
        mWake.wait(lock);
        return false;
    }
    if (mTasks.empty() || mTasks.front().time > *mAdvancingTo) {
        mSteppedNow = *mAdvancingTo;
        mAdvancingTo.reset();
        mAdvanced.notify_all();
        return false;
    }
    // What the task schedules counts from its own time.
    mSteppedNow = std::max(mSteppedNow, mTasks.front().time);
    return true;
}

void SimulatedGameServiceTimetable::AdvanceTime(Clock::duration step) {
    std::unique_lock lock(mMutex);
    if (!mSteppedClock) throw std::logic_error("simulated game service: AdvanceTime needs the stepped clock");
    if (std::this_thread::get_id() == mDeliveryThread)
        throw std::logic_error("simulated game service: AdvanceTime from inside a callback");
    if (mShutDown) return;
    mAdvancingTo = mSteppedNow + step;
    mWake.notify_all();
    mAdvanced.wait(lock, [this] { return mShutDown || !mAdvancingTo; });
}

void SimulatedGameServiceTimetable::Shutdown() {
    std::vector<Task> dropped;
    std::lock_guard lock(mMutex);
    mShutDown = true;
    dropped.swap(mTasks);
    mWake.notify_all();
    mIdle.notify_all();
    mAdvanced.notify_all();
}

void SimulatedGameServiceTimetable::WaitUntilIdle(std::uint64_t owner) {
    std::unique_lock lock(mMutex);
    if (std::this_thread::get_id() == mDeliveryThread) return;
    mIdle.wait(lock, [this, owner] { return mRunningOwner != owner; });
}

}  // namespace gsd::detail
