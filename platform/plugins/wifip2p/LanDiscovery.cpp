/*
 * Finds games on the local network over UDP multicast, with an asking end and an answering end. A
 * search sends its query out through the interfaces it is given and later drains its socket,
 * keeping the answers that carry its own id; the responder joins the group on its interfaces and
 * replies by unicast from a second socket. The sockets are non-blocking, so the owner polls a
 * descriptor and then calls the reading method, which runs until that socket is empty. Both Open
 * methods store their sockets as the last step, so a failed one keeps the sockets the object had.
 */
#include "platform/plugins/wifip2p/LanDiscovery.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <random>
#include <string>

namespace gsd {

namespace {

// Discovery stays on the local link.
constexpr int DISCOVERY_TTL = 1;

bool SetInt(int socket, int level, int option, int value) {
    return ::setsockopt(socket, level, option, &value, sizeof value) == 0;
}

UniqueFd UdpSocket(int& error) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) error = errno;
    return socket;
}

// One datagram that fits the cap, or nothing once the socket is drained (bigger ones are dropped).
template <class Handle>
void ForEachDatagram(int socket, Handle handle) {
    // One byte more than the cap: recvfrom cuts a longer datagram to the buffer, so a result of
    // MAX_DATAGRAM_BYTES + 1 shows that it was too big.
    char buffer[lan::MAX_DATAGRAM_BYTES + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(socket, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Zero is an empty datagram, not an end of stream, so it does not stop the loop.
        if (got < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (static_cast<std::size_t>(got) > lan::MAX_DATAGRAM_BYTES || fromLength != sizeof from) continue;
        handle(std::string_view(buffer, static_cast<std::size_t>(got)), FromSockaddr(from));
    }
}

}  // namespace

bool DiscoverySearch::Open(int& error) {
    UniqueFd socket = UdpSocket(error);
    if (!socket) return false;
    SetInt(socket.Get(), IPPROTO_IP, IP_MULTICAST_TTL, DISCOVERY_TTL);
    // Games on this same machine hear the query too.
    SetInt(socket.Get(), IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    const sockaddr_in any = ToSockaddr({INADDR_ANY, 0});
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        error = errno;
        return false;
    }
    std::random_device source;
    // One call gives 32 bits, so two fill the id. It tells this search's answers from late ones to
    // an earlier search.
    mSearchId = (std::uint64_t{source()} << 32) | source();
    mSocket = std::move(socket);
    return true;
}

void DiscoverySearch::SendQuery(const std::vector<Ipv4Interface>& interfaces, Ipv4Endpoint group) const {
    const std::string query = lan::EncodeQuery(mSearchId);
    const sockaddr_in target = ToSockaddr(group);
    for (const Ipv4Interface& interface : interfaces) {
        ip_mreqn via{};
        via.imr_address.s_addr = interface.address;
        via.imr_ifindex = static_cast<int>(interface.index);
        // Skipped on failure, or the query would leave through the interface set in the round
        // before.
        if (::setsockopt(mSocket.Get(), IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via) != 0) continue;
        // A lost query is made up for by the next one.
        ::sendto(mSocket.Get(), query.data(), query.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    }
}

std::vector<DiscoverySearch::Found> DiscoverySearch::ReadAnswers() const {
    std::vector<Found> found;
    ForEachDatagram(mSocket.Get(), [&](std::string_view datagram, Ipv4Endpoint from) {
        std::optional<lan::DiscoveryAnswer> answer = lan::ParseAnswer(datagram);
        if (!answer || answer->searchId != mSearchId) return;
        const Ipv4Endpoint link{from.address, answer->tcpPort};
        found.push_back(Found{std::move(*answer), link});
    });
    return found;
}

bool DiscoveryResponder::Open(const std::vector<Ipv4Interface>& interfaces, Ipv4Endpoint group, int& error) {
    UniqueFd listen = UdpSocket(error);
    UniqueFd answer = UdpSocket(error);
    if (!listen || !answer) return false;
    // Every game on this machine whose lobby is open hears each query.
    SetInt(listen.Get(), SOL_SOCKET, SO_REUSEADDR, 1);
    // On Linux this keeps out datagrams for groups that other sockets on the machine have joined.
    SetInt(listen.Get(), IPPROTO_IP, IP_MULTICAST_ALL, 0);
    const sockaddr_in bound = ToSockaddr(group);
    if (::bind(listen.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        error = errno;
        return false;
    }
    bool joined = false;
    // What the caller sees when the interface list is empty; a failed join replaces it.
    error = ENODEV;
    for (const Ipv4Interface& interface : interfaces) {
        ip_mreqn membership{};
        membership.imr_multiaddr.s_addr = group.address;
        membership.imr_address.s_addr = interface.address;
        membership.imr_ifindex = static_cast<int>(interface.index);
        if (::setsockopt(listen.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0)
            joined = true;
        else
            error = errno;
    }
    if (!joined) return false;
    // Answers are unicast, so the plain TTL applies here and not the multicast one the search
    // sets.
    SetInt(answer.Get(), IPPROTO_IP, IP_TTL, DISCOVERY_TTL);
    mListen = std::move(listen);
    mAnswer = std::move(answer);
    error = 0;
    return true;
}

void DiscoveryResponder::Serve(lan::DiscoveryAnswer self, Clock::time_point now) {
    ForEachDatagram(mListen.Get(), [&](std::string_view datagram, Ipv4Endpoint from) {
        const std::optional<std::uint64_t> searchId = lan::ParseQuery(datagram);
        if (!searchId || from.port == 0) return;
        // The count restarts with the first query that comes a second or more after the window
        // began. Queries over the limit are still read and dropped, so they do not keep the socket
        // readable.
        if (now - mWindowStart >= std::chrono::seconds(1)) {
            mWindowStart = now;
            mAnswersInWindow = 0;
        }
        if (mAnswersInWindow >= MAX_ANSWERS_PER_SECOND) return;
        ++mAnswersInWindow;
        self.searchId = *searchId;
        const std::string answer = lan::EncodeAnswer(self);
        const sockaddr_in target = ToSockaddr(from);
        ::sendto(mAnswer.Get(), answer.data(), answer.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
    });
}

}  // namespace gsd
