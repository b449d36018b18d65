#pragma once

#include <cstdint>

namespace gsd {

// How a simulated Wi-Fi Direct network behaves. Times are milliseconds.
struct SimulatedWifiConfig {
    // Faults on the texts of every link. Each direction of each link draws its decisions from its own
    // generator seeded from `seed` and the two devices, in send order, so a fixed seed and the same
    // sends give the same pattern whatever the threads do.
    std::uint64_t seed = 1;
    double lossProbability = 0.0;
    double duplicateProbability = 0.0;
    int meanDelayMs = 0;
    int jitterMs = 0;  // each text's delay is meanDelayMs plus a uniform draw in [-jitterMs, +jitterMs]
    // A text never overtakes an earlier one on its direction, as on a stream socket. Off, the jitter
    // reorders texts.
    bool keepOrder = true;

    // Off, the network keeps the steady clock. On, its time stands still but for AdvanceTime, so
    // that scenes stepped with fixed frame times and the network's delays run on one clock.
    bool steppedClock = false;

    // How long the simulated radio takes.
    int callbackDelayMs = 2;         // plain answers: state changes, failures, peers told of a change
    int discoveryDelayMs = 30;       // from discoverPeers (or a device appearing) to its peers reported
    int discoveryDurationMs = 300;   // until a search stops by itself
    int groupFormationDelayMs = 20;  // createGroup or connect until the group is formed
    int connectDelayMs = 10;         // a client's socket connect to a listening host
    int connectTimeoutMs = 3000;     // how long startClient waits for its host to start listening
    int wifiSwitchStepMs = 20;       // between the steps of switching Wi-Fi off or on
};

}  // namespace gsd
