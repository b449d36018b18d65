#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace gsd {

// How one BlueZ plugin object works. The defaults are the game's; tests point it at a private bus and
// shorten the times.
struct BluezConfig {
    // A D-Bus address ("unix:path=/run/dbus/system_bus_socket"); empty: the system bus.
    std::string busAddress;
    // The adapter to use, as bluetoothd names it ("hci1"); empty: the first one.
    std::string adapter;
    // Every D-Bus call gives up after this; the checks at initialize share one such span.
    std::chrono::milliseconds callTimeout{2000};
    // A client's connection: from ConnectProfile to the host's hello (a page and a service search).
    std::chrono::milliseconds connectTimeout{20000};
    // A search runs this long, as a phone's does, then stops by itself.
    std::chrono::milliseconds discoveryDuration{12000};
    std::chrono::milliseconds helloTimeout{5000};   // a new connection's hello
    std::chrono::milliseconds frameTimeout{10000};  // a started frame must be complete within this

    std::size_t maxWaitingConnections = 8;     // handed over, no hello yet; more are refused
    std::size_t maxPeers = 7;                  // clients of one host: what one adapter can link
    std::size_t maxQueuedBytes = 1024 * 1024;  // per link, for a peer that stops reading
};

}  // namespace gsd
