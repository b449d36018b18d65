#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/UniqueFd.h"

namespace gsd {

struct Ipv4Endpoint {
    std::uint32_t address = 0;  // network byte order
    std::uint16_t port = 0;     // host byte order
};

sockaddr_in ToSockaddr(Ipv4Endpoint endpoint);
Ipv4Endpoint FromSockaddr(const sockaddr_in& address);
// A dotted quad such as "239.255.28.63", in network byte order.
std::optional<std::uint32_t> ParseIpv4(std::string_view dotted);

// What strerror says of an errno value.
std::string ErrnoText(int error);

// A link that sends small texts at once and notices a vanished peer within seconds: no Nagle delay,
// keep-alive probes after a short idle time, and a limit on how long sent bytes may stay unacknowledged.
void TuneTcpLink(int socket);

struct TcpListening {
    UniqueFd socket;         // non-blocking; empty on failure
    std::uint16_t port = 0;  // the port it listens on
    int error = 0;           // errno of the failure
};

// Listens on `port` of `address` (INADDR_ANY for every interface); when another program holds that
// port, on a free one. Port 0 asks for a free one at once.
TcpListening ListenTcp(std::uint32_t address, std::uint16_t port, int backlog);

// Starts a connection without blocking: poll the socket for POLLOUT, then ask PendingSocketError.
// Empty with errno in `error` when it cannot even start.
UniqueFd StartTcpConnect(Ipv4Endpoint endpoint, int& error);
// The outcome of a connection started without blocking: 0 once connected.
int PendingSocketError(int socket);

}  // namespace gsd
