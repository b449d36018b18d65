/*
 * Runs scheduled tasks one at a time on the thread that calls Run, earliest first. ScheduleAt puts
 * a task on a heap and wakes that thread; Run waits through the clock until the front task is due,
 * runs it and signals mIdle, which WaitUntilIdle listens to. The heap, the shutdown flag and the
 * running owner are shared under mMutex.
 */
#include "platform/online/SimulatedGameServiceTimetable.h"

#include <algorithm>
#include <stdexcept>

namespace gsd::detail {

SimulatedGameServiceTimetable::SimulatedGameServiceTimetable(bool steppedClock) : mClock(steppedClock) {}

bool SimulatedGameServiceTimetable::Later(const Task& a, const Task& b) {
    // The standard heap functions keep the greatest element in front, so comparing by "later"
    // brings the earliest there.
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

SimulatedGameServiceTimetable::Clock::time_point SimulatedGameServiceTimetable::Now() const {
    if (!mClock.Stepped()) return Clock::now();
    std::lock_guard lock(mMutex);
    return mClock.NowLocked();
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
        const auto first = mTasks.empty() ? std::nullopt : std::optional(mTasks.front().time);
        // On false the loop starts over, since a shutdown or an earlier task may have arrived
        // during the wait.
        if (!mClock.DueLocked(lock, mWake, first)) continue;
        std::pop_heap(mTasks.begin(), mTasks.end(), Later);
        Task task = std::move(mTasks.back());
        mTasks.pop_back();
        mRunningOwner = task.owner;
        // The mutex is not recursive, and a task may call ScheduleAt or Now, which lock it.
        lock.unlock();
        task.run();
        task.run = nullptr;  // what it holds goes outside the lock
        lock.lock();
        // 0 stands for "no task running", so an owner must not use it as its number:
        // WaitUntilIdle(0) would wait while nothing runs.
        mRunningOwner = 0;
        mIdle.notify_all();
    }
}

void SimulatedGameServiceTimetable::AdvanceTime(Clock::duration step) {
    std::unique_lock lock(mMutex);
    if (!mClock.Stepped()) throw std::logic_error("simulated game service: AdvanceTime needs the stepped clock");
    if (std::this_thread::get_id() == mDeliveryThread)
        throw std::logic_error("simulated game service: AdvanceTime from inside a callback");
    if (mShutDown) return;
    mClock.AdvanceLocked(lock, mWake, step, mShutDown);
}

void SimulatedGameServiceTimetable::Shutdown() {
    // Declared before the lock and so destroyed after it is released: what the tasks hold may call
    // back into the timetable as it goes.
    std::vector<Task> dropped;
    std::lock_guard lock(mMutex);
    mShutDown = true;
    dropped.swap(mTasks);
    mWake.notify_all();
    mIdle.notify_all();
    mClock.StoppedLocked();
}

void SimulatedGameServiceTimetable::WaitUntilIdle(std::uint64_t owner) {
    std::unique_lock lock(mMutex);
    // A task waiting here for its own owner would wait for itself to end.
    if (std::this_thread::get_id() == mDeliveryThread) return;
    mIdle.wait(lock, [this, owner] { return mRunningOwner != owner; });
}

}  // namespace gsd::detail
