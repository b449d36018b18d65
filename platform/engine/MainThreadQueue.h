#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace gsd {

// Hands work from other threads (plugins, HTTP, services) to the frame thread, which runs it in
// arrival order at the start of its next frame.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void Post(Task task);

    // Called (from any thread) after each Post, so a backend waiting for events can wake up.
    void SetWakeHandler(std::function<void()> handler);

    // Frame thread. Tasks posted while draining run on the next drain.
    void Drain();

    bool Empty() const;

private:
    mutable std::mutex mMutex;
    std::vector<Task> mPending;
    std::vector<Task> mRunning;
    std::function<void()> mWake;
};

}  // namespace gsd
