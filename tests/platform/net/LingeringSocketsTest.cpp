/*
 * Checks how LingeringSockets holds on to a socket until its peer ends the stream, its time runs
 * out, or there are too many. Each test hands over one end of a socket pair and keeps the other,
 * and judges from there whether the kept end was closed. Times are passed in as arguments, so
 * expiry is tested without sleeping.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/net/LingeringSockets.h"
#include "platform/net/UniqueFd.h"

namespace gsd {
namespace {

using Clock = LingeringSockets::Clock;

// Both ends of a stream; `kept` goes to the lingering set, `peer` stays here.
struct Pair {
    UniqueFd kept;
    UniqueFd peer;
};

Pair MakePair() {
    int fds[2] = {-1, -1};
    // Non-blocking, so that draining a socket whose peer has sent nothing more returns instead of
    // waiting for it.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::vector<std::uint64_t> Ids(const LingeringSockets& sockets) {
    std::vector<std::uint64_t> ids;
    sockets.ForEach([&ids](std::uint64_t id, int) { ids.push_back(id); });
    return ids;
}

// True once the kept end is closed: the peer reads the end of the stream.
bool PeerSeesEnd(const UniqueFd& peer) {
    char byte;
    // recv gives 0 only at the end of the stream; an open but silent peer gives -1. A byte that is
    // waiting would be taken out and give 1.
    return ::recv(peer.Get(), &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(LingeringSocketsTest, ASocketIsKeptUntilThePeerEndsAndWhatItSendsIsThrownAway) {
    LingeringSockets sockets;
    Pair pair = MakePair();
    sockets.Keep(std::move(pair.kept), Clock::now());
    ASSERT_EQ(Ids(sockets).size(), 1u);
    ASSERT_EQ(::send(pair.peer.Get(), "late", 4, 0), 4);
    // Reads "late" and drops it. Running out of data is not the end of the stream, so the socket
    // stays.
    sockets.Drain(Ids(sockets).front());
    EXPECT_EQ(Ids(sockets).size(), 1u);  // the peer has not ended yet
    EXPECT_FALSE(PeerSeesEnd(pair.peer));
    ::shutdown(pair.peer.Get(), SHUT_WR);
    // The peer's shutdown lets this drain meet the end of the stream, which removes the socket,
    // closes it and leaves no deadline.
    sockets.Drain(Ids(sockets).front());
    EXPECT_TRUE(Ids(sockets).empty());
    EXPECT_FALSE(sockets.Deadline());
    EXPECT_TRUE(PeerSeesEnd(pair.peer));
}

TEST(LingeringSocketsTest, ASocketClosesOnceItsTimeIsUp) {
    LingeringSockets sockets;
    Pair pair = MakePair();
    const Clock::time_point now = Clock::now();
    sockets.Keep(std::move(pair.kept), now);
    ASSERT_EQ(sockets.Deadline(), now + LingeringSockets::LINGER_TIME);
    // One millisecond before the deadline nothing may close; at the deadline itself the socket
    // goes, so the limit is inclusive.
    sockets.Expire(now + LingeringSockets::LINGER_TIME - std::chrono::milliseconds(1));
    EXPECT_FALSE(PeerSeesEnd(pair.peer));
    sockets.Expire(now + LingeringSockets::LINGER_TIME);
    EXPECT_TRUE(Ids(sockets).empty());
    EXPECT_TRUE(PeerSeesEnd(pair.peer));
}

TEST(LingeringSocketsTest, PastTheLimitASocketClosesAtOnce) {
    LingeringSockets sockets;
    std::vector<UniqueFd> peers;
    // The "<=" makes one socket more than may be kept. The newest is the one closed, and those
    // already held are left alone.
    for (std::size_t i = 0; i <= LingeringSockets::MAX_KEPT; ++i) {
        Pair pair = MakePair();
        sockets.Keep(std::move(pair.kept), Clock::now());
        peers.push_back(std::move(pair.peer));
    }
    EXPECT_EQ(Ids(sockets).size(), LingeringSockets::MAX_KEPT);
    EXPECT_FALSE(PeerSeesEnd(peers.front()));
    EXPECT_TRUE(PeerSeesEnd(peers.back()));
}

}  // namespace
}  // namespace gsd
