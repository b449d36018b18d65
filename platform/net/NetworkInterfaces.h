#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/UniqueFd.h"

namespace gsd {

// One IPv4 address of a network interface.
struct Ipv4Interface {
    std::string name;
    unsigned index = 0;
    std::uint32_t address = 0;  // network byte order
    bool loopback = false;
};

// The IPv4 addresses of the interfaces that are up and running now, one entry per address.
std::vector<Ipv4Interface> UpIpv4Interfaces();

// Becomes readable when an interface or an IPv4 address changes (a route netlink socket), so the
// state of the network can be watched without asking it again and again.
class InterfaceChangeWatch {
public:
    // Returns false when the kernel refuses the socket; Fd() is then -1.
    bool Open();
    void Close() { mFd.Reset(); }
    int Fd() const { return mFd.Get(); }
    // Reads every notice that is waiting; what changed is asked of UpIpv4Interfaces().
    void Drain();

private:
    UniqueFd mFd;
};

}  // namespace gsd
