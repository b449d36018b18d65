#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/net/UniqueFd.h"

namespace gsd {

// Sockets closed in good order, kept until the peer has read the end or a short time passed, so
// the last frames reach it instead of a reset. What still comes in is read and thrown away.
class LingeringSockets {
public:
    using Clock = std::chrono::steady_clock;

    // Past `MAX_KEPT` a socket closes at once.
    void Keep(UniqueFd socket, Clock::time_point now);

    // Calls watch(id, fd) for each socket, to be polled for reading.
    template <class Watch>
    void ForEach(Watch watch) const {
        for (const auto& [id, lingering] : mSockets) watch(id, lingering.socket.Get());
    }
    // Reads what socket `id` holds; closes it once the peer ended or it broke.
    void Drain(std::uint64_t id);
    void Expire(Clock::time_point now);
    std::optional<Clock::time_point> Deadline() const;
    void Clear() { mSockets.clear(); }

    static constexpr std::size_t MAX_KEPT = 16;
    static constexpr std::chrono::seconds LINGER_TIME{2};

private:
    struct Lingering {
        UniqueFd socket;
        Clock::time_point until;
    };

    std::map<std::uint64_t, Lingering> mSockets;
    std::uint64_t mNextId = 1;
};

}  // namespace gsd
