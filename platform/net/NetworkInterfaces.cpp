/*
 * Lists the IPv4 addresses of running interfaces and watches for changes through a netlink socket.
 * The notices serve only as a wake-up: Drain discards their content, and a fresh call of
 * UpIpv4Interfaces gives the new state.
 */
#include "platform/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace gsd {

std::vector<Ipv4Interface> UpIpv4Interfaces() {
    std::vector<Ipv4Interface> found;
    ifaddrs* list = nullptr;
    // A failure looks the same to the caller as having no interfaces.
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // The list has an entry per address, some with none at all, so an interface with two IPv4
        // addresses appears twice in the result.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0) continue;
        Ipv4Interface added;
        added.name = entry->ifa_name;
        added.index = ::if_nametoindex(entry->ifa_name);
        // The address stays in network byte order.
        added.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        added.loopback = (flags & IFF_LOOPBACK) != 0;
        found.push_back(std::move(added));
    }
    ::freeifaddrs(list);
    return found;
}

bool InterfaceChangeWatch::Open() {
    UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket) return false;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    // Stored only once bound, so a failed Open leaves mFd as it was.
    mFd = std::move(socket);
    return true;
}

void InterfaceChangeWatch::Drain() {
    char buffer[8192];
    while (mFd) {
        const ssize_t got = ::recv(mFd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        // ENOBUFS only says notices were lost; the caller looks at the interfaces afresh anyway.
        if (got < 0 && errno == ENOBUFS) continue;
        // Reached when nothing is left to read (EAGAIN) or on any other error.
        break;
    }
}

}  // namespace gsd
