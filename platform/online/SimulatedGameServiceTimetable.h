#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/plugins/simulated/SteppedClock.h"

namespace gsd::detail {

// When the simulated game service's deliveries run: a timetable of tasks worked off by one delivery
// thread, on the steady clock or on a stepped one that moves only by AdvanceTime. Tasks run without
// the timetable's lock held; each belongs to an owner (a client), so that a client going away can
// wait until none of its tasks is running.
class SimulatedGameServiceTimetable {
public:
    using Clock = std::chrono::steady_clock;

    explicit SimulatedGameServiceTimetable(bool steppedClock);

    Clock::time_point Now() const;
    // Tasks due at the same time run in the order they were scheduled.
    void ScheduleAt(Clock::time_point time, std::uint64_t owner, std::function<void()> task);

    // The delivery thread's body; returns after Shutdown.
    void Run();
    // With the stepped clock: moves time on by `step` and returns once every task due by then has
    // run. Throws std::logic_error on the steady clock or from inside a task.
    void AdvanceTime(Clock::duration step);
    // Drops every task; later ones are dropped too.
    void Shutdown();

    // Returns once no task of that owner is running; at once on the delivery thread.
    void WaitUntilIdle(std::uint64_t owner);

private:
    struct Task {
        Clock::time_point time;
        std::uint64_t order;
        std::uint64_t owner;
        std::function<void()> run;
    };

    static bool Later(const Task& a, const Task& b);
    SteppedClock mClock;
    mutable std::mutex mMutex;
    std::condition_variable mWake;      // the delivery thread: new task, time moved on, shutdown
    std::condition_variable mIdle;      // WaitUntilIdle: the running task finished
    bool mShutDown = false;
    std::thread::id mDeliveryThread;
    std::uint64_t mRunningOwner = 0;
    std::vector<Task> mTasks;  // min-heap on (time, order)
    std::uint64_t mNextOrder = 0;
};

}  // namespace gsd::detail
