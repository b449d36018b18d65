#pragma once

#include "platform/plugins/simulated/LinkFaults.h"

namespace gsd {

// How a simulated Wi-Fi Direct network behaves: the faults on the texts of every link, and the
// radio's own times, in milliseconds.
struct SimulatedWifiConfig : LinkFaults {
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
