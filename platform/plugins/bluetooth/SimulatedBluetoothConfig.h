#pragma once

#include "platform/plugins/simulated/LinkFaults.h"

namespace gsd {

// How a simulated Bluetooth network behaves: the faults on the texts of every link, and the radio's
// own times, in milliseconds.
struct SimulatedBluetoothConfig : LinkFaults {
    int callbackDelayMs = 2;        // plain answers: searches starting and ending, paired devices, closes
    int discoveryDelayMs = 30;      // from discoverDevices to the visible devices reported
    int discoveryDurationMs = 300;  // until a search ends by itself
    int connectDelayMs = 10;        // startClient until connected or failed
    int adapterSwitchStepMs = 20;   // between the steps of switching the adapter on or off
    int userAnswerDelayMs = 50;     // the user answering the system's enable and visibility dialogs
};

}  // namespace gsd
