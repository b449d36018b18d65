#include "platform/net/WakeUpSignal.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace gsd {

WakeUpSignal::WakeUpSignal() : mFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeUpSignal::Signal() {
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can go wrong on an eventfd.
    [[maybe_unused]] const ssize_t written = ::write(mFd.Get(), &one, sizeof one);
}

void WakeUpSignal::Drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(mFd.Get(), &count, sizeof count);
}

}  // namespace gsd
