#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/net/WakeUpSignal.h"

namespace gsd {

// Commands posted from any thread to one I/O thread that waits in poll(), run there in the order
// posted. Stopping wakes that thread too and keeps any further command from running.
template <class Target>
class CommandQueue {
public:
    using Command = std::function<void(Target&)>;

    // False when the kernel gave no eventfd to wake the thread with.
    bool Valid() const { return mWake.Valid(); }
    // The descriptor the I/O thread polls for reading.
    int Fd() const { return mWake.Fd(); }
    bool Stopping() const { return mStopping; }

    // Any thread.
    void Post(Command command) {
        {
            std::lock_guard lock(mMutex);
            mCommands.push_back(std::move(command));
        }
        mWake.Signal();
    }

    // Any thread.
    void Stop() {
        mStopping = true;
        mWake.Signal();
    }

    // The I/O thread, once Fd is readable: runs what was posted until then, unless stopped.
    void RunPosted(Target& target) {
        mWake.Drain();
        std::vector<Command> commands;
        {
            std::lock_guard lock(mMutex);
            commands.swap(mCommands);
        }
        for (Command& command : commands) {
            if (mStopping) return;
            command(target);
        }
    }

private:
    std::atomic<bool> mStopping{false};
    WakeUpSignal mWake;
    std::mutex mMutex;
    std::vector<Command> mCommands;
};

}  // namespace gsd
