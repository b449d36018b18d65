/*
 * Opens non-blocking IPv4 TCP sockets for both ends of a link and converts addresses between the
 * program's form and the kernel's. ListenTcp gives a socket that already listens, while one from
 * StartTcpConnect may still be connecting until poll and PendingSocketError settle it. Failures
 * come back as errno values, copied before a UniqueFd closes its socket, because close may
 * overwrite errno.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace gsd {

namespace {

constexpr int KEEPALIVE_IDLE_SECONDS = 5;
constexpr int KEEPALIVE_INTERVAL_SECONDS = 2;
constexpr int KEEPALIVE_PROBES = 3;
constexpr unsigned USER_TIMEOUT_MS = 15000;

void SetInt(int socket, int level, int option, int value) {
    ::setsockopt(socket, level, option, &value, sizeof value);
}

}  // namespace

sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.address;
    address.sin_port = htons(endpoint.port);
    return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) { return {address.sin_addr.s_addr, ntohs(address.sin_port)}; }

std::optional<std::uint32_t> ParseIpv4(std::string_view dotted) {
    // inet_pton needs a terminating null, which a string_view does not promise.
    const std::string text(dotted);
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return address.s_addr;
}

std::string ErrnoText(int error) {
    char buffer[256];
    // The GNU form may return a fixed string and leave the buffer untouched, so the returned
    // pointer is what counts.
    return ::strerror_r(error, buffer, sizeof buffer);
}

void TuneTcpLink(int socket) {
    SetInt(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    SetInt(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetInt(socket, IPPROTO_TCP, TCP_KEEPIDLE, KEEPALIVE_IDLE_SECONDS);
    SetInt(socket, IPPROTO_TCP, TCP_KEEPINTVL, KEEPALIVE_INTERVAL_SECONDS);
    SetInt(socket, IPPROTO_TCP, TCP_KEEPCNT, KEEPALIVE_PROBES);
    SetInt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(USER_TIMEOUT_MS));
}

TcpListening ListenTcp(std::uint32_t address, std::uint16_t port, int backlog) {
    TcpListening listening;
    // With port 5000 taken, the first round ends in EADDRINUSE and closes its socket; the second
    // binds port 0, for which the kernel picks a free port. Any other error, or a failure with
    // port 0, ends the search.
    for (const std::uint16_t tried : {port, std::uint16_t{0}}) {
        UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket) {
            listening.error = errno;
            return listening;
        }
        SetInt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, 1);
        const sockaddr_in bound = ToSockaddr({address, tried});
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
            listening.error = errno;
            if (listening.error == EADDRINUSE && tried != 0) continue;
            return listening;
        }
        if (::listen(socket.Get(), backlog) != 0) {
            listening.error = errno;
            return listening;
        }
        // After a bind to port 0 only the kernel knows the number, so it is read back.
        sockaddr_in actual{};
        socklen_t length = sizeof actual;
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&actual), &length);
        listening.socket = std::move(socket);
        listening.port = ntohs(actual.sin_port);
        listening.error = 0;
        return listening;
    }
    return listening;
}

UniqueFd StartTcpConnect(Ipv4Endpoint endpoint, int& error) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) {
        error = errno;
        return socket;
    }
    TuneTcpLink(socket.Get());
    const sockaddr_in target = ToSockaddr(endpoint);
    // EINPROGRESS is the usual answer of a non-blocking connect, not a failure.
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 &&
        errno != EINPROGRESS) {
        error = errno;
        return UniqueFd();
    }
    error = 0;
    return socket;
}

int PendingSocketError(int socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the outcome must be kept from the first call; a
    // connection still under way gives 0 too.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace gsd
