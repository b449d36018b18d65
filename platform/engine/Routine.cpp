/*
 * Start takes over the coroutine handle, runs it to its first wait and keeps it in a slot; Resume
 * then steps each slot that is due. Step resumes the coroutine and reads its next wait from the
 * promise through Schedule. Stopping only marks a slot, and Collect later destroys the coroutine,
 * so slots do not vanish while Resume walks them by index.
 */
#include "platform/engine/Routine.h"

#include <algorithm>

namespace gsd {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (mHandle) mHandle.destroy();
        mHandle = std::exchange(other.mHandle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (mHandle) mHandle.destroy();
}

RoutineRunner::~RoutineRunner() { StopAll(); Collect(); }

RoutineId RoutineRunner::Start(Component* owner, Routine routine, const FrameTime& now) {
    // From here the runner owns the coroutine and must destroy it by hand, here or in Collect.
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    // Each slot has its own allocation, so a reference to it stays valid when a running routine
    // starts another and mSlots grows.
    auto slot = std::make_unique<Slot>(Slot{mNextId++, owner, handle});
    if (!Step(*slot, now)) {
        handle.destroy();
        return 0;
    }
    const RoutineId id = slot->id;
    mSlots.push_back(std::move(slot));
    return id;
}

bool RoutineRunner::Step(Slot& slot, const FrameTime& now) {
    slot.running = true;
    slot.handle.resume();
    slot.running = false;
    if (slot.handle.done()) {
        if (auto error = slot.handle.promise().error) mOnError(error);
        return false;
    }
    Schedule(slot, now);
    // A routine that stopped itself during this step is reported as finished, although it has
    // reached another wait.
    return !slot.stopped;
}

void RoutineRunner::Schedule(Slot& slot, const FrameTime& now) {
    const auto& promise = slot.handle.promise();
    slot.kind = promise.waitKind;
    // Even Seconds{0} waits a frame: begun in frame 10, it wakes in frame 11 at the earliest.
    slot.wakeFrame = now.frame + 1;
    if (promise.waitKind == Routine::WaitKind::Seconds) slot.wakeTime = now.time + promise.waitAmount;
    if (promise.waitKind == Routine::WaitKind::RealSeconds) slot.wakeTime = now.realTime + promise.waitAmount;
}

bool RoutineRunner::Due(const Slot& slot, const FrameTime& now) {
    if (now.frame < slot.wakeFrame) return false;
    switch (slot.kind) {
        case Routine::WaitKind::Frame: return true;
        case Routine::WaitKind::Seconds: return now.time >= slot.wakeTime;
        case Routine::WaitKind::RealSeconds: return now.realTime >= slot.wakeTime;
    }
    return true;
}

void RoutineRunner::Stop(RoutineId id) {
    for (auto& slot : mSlots)
        if (slot->id == id) slot->stopped = true;
}

void RoutineRunner::StopAll(const Component* owner) {
    for (auto& slot : mSlots)
        if (slot->owner == owner) slot->stopped = true;
}

void RoutineRunner::StopAll() {
    for (auto& slot : mSlots) slot->stopped = true;
}

void RoutineRunner::Resume(const FrameTime& now) {
    // Routines started while resuming are appended and first considered next frame.
    const std::size_t count = mSlots.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *mSlots[i];
        if (slot.stopped || !Due(slot, now)) continue;
        if (!Step(slot, now)) slot.stopped = true;
    }
    Collect();
}

void RoutineRunner::Collect() {
    std::erase_if(mSlots, [](const std::unique_ptr<Slot>& slot) {
        // A coroutine may be destroyed only while suspended, so one that is running is left for a
        // later Collect.
        if (!slot->stopped || slot->running) return false;
        slot->handle.destroy();
        return true;
    });
}

std::optional<double> RoutineRunner::SecondsUntilDue(const FrameTime& now) const {
    std::optional<double> soonest;
    for (const auto& slot : mSlots) {
        if (slot->stopped) continue;
        double wait = 0.0;
        // With time at 10.0, a wait ending at 10.5 gives 0.5. An overdue one is raised to 0, as is
        // a wait for the next frame.
        if (slot->kind == Routine::WaitKind::Seconds) wait = slot->wakeTime - now.time;
        if (slot->kind == Routine::WaitKind::RealSeconds) wait = slot->wakeTime - now.realTime;
        wait = std::max(0.0, wait);
        if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    return std::any_of(mSlots.begin(), mSlots.end(),
                       [id](const auto& slot) { return slot->id == id && !slot->stopped; });
}

}  // namespace gsd
