#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace gsd {

// The time of a simulation whose deliveries one thread works off in time order: the steady clock,
// or a stepped one that moves only by Advance, for tests and soak runs that must not depend on how
// fast the machine is. Every call is made with the owner's lock held, the one `lock` holds.
class SteppedClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit SteppedClock(bool stepped) : mStepped(stepped) {}

    bool Stepped() const { return mStepped; }
    Clock::time_point NowLocked() const { return mStepped ? mNow : Clock::now(); }

    // The delivery thread: whether the first delivery, due at `first` (none: nothing is scheduled),
    // is due now. If not, it waits on `wake` (for the steady clock to reach it, for new deliveries,
    // for time to be moved on) and answers false, to be asked again.
    bool DueLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::optional<Clock::time_point> first);
    // With the stepped clock: moves time on by `step` and waits until the delivery thread has worked
    // off every delivery due by then, or `stopped` turns true.
    void AdvanceLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, Clock::duration step,
                       const bool& stopped);
    // The owner stopped: an Advance under way returns.
    void StoppedLocked() { mAdvanced.notify_all(); }

private:
    const bool mStepped;
    Clock::time_point mNow{};
    std::optional<Clock::time_point> mAdvancingTo;  // where an Advance under way takes the time
    std::condition_variable mAdvanced;              // every delivery due by then has run
};

}  // namespace gsd
