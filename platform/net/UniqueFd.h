/*
 * Gives a descriptor one owner at a time: -1 means empty, and a move leaves -1 behind, so the
 * former owner closes nothing.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace gsd {

// Owns one file descriptor and closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : mFd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // The source is emptied first; Reset then closes the descriptor held here and takes over
        // the new one.
        if (this != &other) Reset(std::exchange(other.mFd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return mFd; }
    explicit operator bool() const { return mFd >= 0; }

    void Reset(int fd = -1) {
        if (mFd >= 0) ::close(mFd);
        mFd = fd;
    }

private:
    int mFd = -1;
};

}  // namespace gsd
