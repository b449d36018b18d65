/*
 * Holds closed sockets under ever-rising ids until the peer ends, the socket fails or its time is
 * up. The caller polls what ForEach lists, passes readable ids to Drain, and uses Deadline to know
 * when to call Expire.
 */
#include "platform/net/LingeringSockets.h"

#include <sys/socket.h>

#include <cerrno>

namespace gsd {

void LingeringSockets::Keep(UniqueFd socket, Clock::time_point now) {
    if (!socket || mSockets.size() >= MAX_KEPT) return;
    mSockets.emplace(mNextId++, Lingering{std::move(socket), now + LINGER_TIME});
}

void LingeringSockets::Drain(std::uint64_t id) {
    auto found = mSockets.find(id);
    // The id may already have expired, which is no error.
    if (found == mSockets.end()) return;
    char discarded[4096];
    for (;;) {
        const ssize_t got = ::recv(found->second.socket.Get(), discarded, sizeof discarded, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        // Only an empty but open socket is kept. Erasing invalidates `found`, so the return must
        // follow at once.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) mSockets.erase(found);
        return;
    }
}

void LingeringSockets::Expire(Clock::time_point now) {
    std::erase_if(mSockets, [now](const auto& entry) { return now >= entry.second.until; });
}

std::optional<LingeringSockets::Clock::time_point> LingeringSockets::Deadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, lingering] : mSockets)
        if (!next || lingering.until < *next) next = lingering.until;
    return next;
}

}  // namespace gsd
