#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gsd {

class Component;

// Where the frame loop stands; routines wait against it.
struct FrameTime {
    std::int64_t frame = 0;
    double time = 0.0;      // game time, the sum of frame times
    double realTime = 0.0;  // real time since start
};

// A waiting piece of code started on a component: a C++20 coroutine that suspends on
// `co_await NextFrame{}`, `co_await Seconds{s}` or `co_await RealSeconds{s}`.
class Routine {
public:
    enum class WaitKind { Frame, Seconds, RealSeconds };

    struct promise_type {
        WaitKind waitKind = WaitKind::Frame;
        double waitAmount = 0.0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(mHandle, {}); }

private:
    explicit Routine(Handle handle) : mHandle(handle) {}
    Handle mHandle;
};

namespace detail {
template <Routine::WaitKind Kind>
struct WaitAwaiter {
    double amount = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        handle.promise().waitKind = Kind;
        handle.promise().waitAmount = amount;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resume on the next frame.
struct NextFrame : detail::WaitAwaiter<Routine::WaitKind::Frame> {};

// Resume once this much game time has passed.
struct Seconds : detail::WaitAwaiter<Routine::WaitKind::Seconds> {
    explicit Seconds(double seconds) { amount = seconds; }
};

// Resume once this much real time has passed.
struct RealSeconds : detail::WaitAwaiter<Routine::WaitKind::RealSeconds> {
    explicit RealSeconds(double seconds) { amount = seconds; }
};

using RoutineId = std::uint64_t;

// Runs the routines of one scene. A routine is resumed only from `Resume`, once per frame at most.
class RoutineRunner {
public:
    using ErrorHandler = std::function<void(const std::exception_ptr&)>;

    explicit RoutineRunner(ErrorHandler onError) : mOnError(std::move(onError)) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine up to its first wait; returns 0 when it already finished.
    RoutineId Start(Component* owner, Routine routine, const FrameTime& now);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    void StopAll();

    void Resume(const FrameTime& now);

    bool IsRunning(RoutineId id) const;
    bool HasRoutines() const { return !mSlots.empty(); }
    // Time until the next routine is due (0: it waits for the next frame); none when none waits.
    std::optional<double> SecondsUntilDue(const FrameTime& now) const;

private:
    struct Slot {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        std::int64_t wakeFrame = 0;
        double wakeTime = 0.0;
        Routine::WaitKind kind = Routine::WaitKind::Frame;
        bool stopped = false;
        bool running = false;
    };

    // Steps one routine; false when it has finished.
    bool Step(Slot& slot, const FrameTime& now);
    void Schedule(Slot& slot, const FrameTime& now);
    static bool Due(const Slot& slot, const FrameTime& now);
    void Collect();

    std::vector<std::unique_ptr<Slot>> mSlots;
    RoutineId mNextId = 1;
    ErrorHandler mOnError;
};

}  // namespace gsd
