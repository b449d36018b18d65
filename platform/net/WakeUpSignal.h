#pragma once

#include "platform/net/UniqueFd.h"

namespace gsd {

// Wakes a thread waiting in poll() from any other thread (an eventfd).
class WakeUpSignal {
public:
    WakeUpSignal();

    // False when the kernel gave no eventfd (no descriptor left).
    bool Valid() const { return static_cast<bool>(mFd); }
    // The descriptor to poll for reading.
    int Fd() const { return mFd.Get(); }

    // Any thread; several signals before a drain wake once.
    void Signal();
    // The waiting thread, once woken.
    void Drain();

private:
    UniqueFd mFd;
};

}  // namespace gsd
