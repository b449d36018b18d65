#pragma once

#include <poll.h>

#include <cstddef>
#include <vector>

namespace gsd {

// The descriptors one turn of a poll() loop waits on, each with what it stands for.
template <class Entry>
class PollTable {
public:
    void Clear() {
        mFds.clear();
        mEntries.clear();
    }

    // A closed descriptor (negative) is left out.
    void Watch(int fd, short events, Entry entry) {
        if (fd < 0) return;
        mFds.push_back(pollfd{fd, events, 0});
        mEntries.push_back(entry);
    }

    // poll()'s own result.
    int Poll(int timeoutMs) { return ::poll(mFds.data(), mFds.size(), timeoutMs); }

    std::size_t Size() const { return mFds.size(); }
    short Revents(std::size_t index) const { return mFds[index].revents; }
    const Entry& At(std::size_t index) const { return mEntries[index]; }

private:
    std::vector<pollfd> mFds;
    std::vector<Entry> mEntries;
};

}  // namespace gsd
