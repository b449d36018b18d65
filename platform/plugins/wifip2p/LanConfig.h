#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {

// How one local-network plugin object works. The defaults are the game's; tests shorten the times.
struct LanConfig {
    static constexpr int DEFAULT_PORT = 28363;
    static constexpr const char* DEFAULT_MULTICAST_GROUP = "239.255.28.63";

    lan::DeviceAddress address;
    std::string name;            // made a valid device name; the fallback name when nothing is left
    std::string addressProblem;  // reported once at initialize when not empty

    int tcpPort = DEFAULT_PORT;  // a host listens here, or on a free port when it is taken; 0: a free port
    int discoveryPort = DEFAULT_PORT;
    std::string multicastGroup = DEFAULT_MULTICAST_GROUP;
    // Empty: every non-loopback IPv4 interface that is up; otherwise that interface alone ("lo" too).
    std::string interfaceName;

    std::chrono::milliseconds discoveryDuration{6000};
    std::chrono::milliseconds queryInterval{1000};
    std::chrono::milliseconds connectTimeout{5000};  // a client's connection up to the host's hello
    std::chrono::milliseconds helloTimeout{5000};    // a host's wait for a new connection's hello
    std::chrono::milliseconds frameTimeout{10000};   // a started frame must be complete within this
    std::chrono::milliseconds enableWait{3000};      // enableWifi's wait for a network to come up

    std::size_t maxWaitingConnections = 8;  // accepted, no hello yet; more are refused
    std::size_t maxPeers = 8;               // clients of one host
    std::size_t maxQueuedBytes = 1024 * 1024;  // per link, for a peer that stops reading
    // Reports of bad input come at most reportBurst at a time, one more per reportInterval.
    int reportBurst = 5;
    std::chrono::milliseconds reportInterval{2000};
};

}  // namespace gsd
