/*
 * Owns the shared core of one simulated network and the single thread that runs its deliveries,
 * and checks the configuration before either exists. Adding a device puts a factory in that
 * device's registry; each plugin object it makes shares the core and carries its own token. The
 * remaining calls pass straight to the core.
 */
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"

#include <stdexcept>

#include "platform/plugins/wifip2p/SimulatedWifiP2p.h"

namespace gsd {

namespace {

constexpr const char* NETWORK = "simulated Wi-Fi network";

void CheckTime(int value, const char* name) { CheckSimulatedTime(value, name, NETWORK); }

// Hands its argument back so that the check fits in the constructor's initializer list: a bad
// value throws before the core is built or the thread starts.
const SimulatedWifiConfig& Checked(const SimulatedWifiConfig& config) {
    CheckLinkFaults(config, NETWORK);
    CheckTime(config.callbackDelayMs, "callbackDelayMs");
    CheckTime(config.discoveryDelayMs, "discoveryDelayMs");
    CheckTime(config.discoveryDurationMs, "discoveryDurationMs");
    CheckTime(config.groupFormationDelayMs, "groupFormationDelayMs");
    CheckTime(config.connectDelayMs, "connectDelayMs");
    CheckTime(config.connectTimeoutMs, "connectTimeoutMs");
    CheckTime(config.wifiSwitchStepMs, "wifiSwitchStepMs");
    return config;
}

}  // namespace

// mCore has to be declared ahead of mDeliveries, because the thread's lambda copies it. That copy
// keeps the core alive for a detached thread.
SimulatedWifiNetwork::SimulatedWifiNetwork(SimulatedWifiConfig config)
    : mCore(std::make_shared<detail::SimulatedWifiCore>(Checked(config))),
      mDeliveries([core = mCore] { core->RunDeliveries(); }) {}

SimulatedWifiNetwork::~SimulatedWifiNetwork() {
    // Must precede the join: RunDeliveries returns only after Shutdown, so joining first would
    // wait forever.
    mCore->Shutdown();
    // Destroyed from inside a callback, the delivery thread cannot join itself; it holds the core
    // and ends on its own once the running callback returns.
    if (mDeliveries.get_id() == std::this_thread::get_id()) mDeliveries.detach();
    else mDeliveries.join();
}

SimulatedWifiNetwork::DeviceId SimulatedWifiNetwork::AddDevice(std::string name, PluginRegistry& registry) {
    const DeviceId device = mCore->AddDevice(std::move(name));
    // Held weakly so that a registry outliving the network does not keep the core alive.
    std::weak_ptr<detail::SimulatedWifiCore> network = mCore;
    registry.Register(std::string(WifiP2pPlugin::CLASS_NAME), [network, device]() -> std::unique_ptr<Plugin> {
        std::shared_ptr<detail::SimulatedWifiCore> core = network.lock();
        // A locked core may already be shut down, kept alive by an older plugin; its token is then
        // 0 too.
        const std::uint64_t token = core ? core->NewPluginToken() : 0;
        if (token == 0) return nullptr;  // the network is gone
        return std::make_unique<SimulatedWifiP2p>(std::move(core), device, token);
    });
    return device;
}

std::string SimulatedWifiNetwork::DeviceAddress(DeviceId device) const { return mCore->DeviceAddress(device); }
std::string SimulatedWifiNetwork::DeviceName(DeviceId device) const { return mCore->DeviceName(device); }
void SimulatedWifiNetwork::CutOff(DeviceId device) { mCore->CutOff(device); }
void SimulatedWifiNetwork::Restore(DeviceId device) { mCore->Restore(device); }
void SimulatedWifiNetwork::SetWifiEnabled(DeviceId device, bool enabled) { mCore->SetWifiEnabled(device, enabled); }
SimulatedWifiTraffic SimulatedWifiNetwork::Traffic() const { return mCore->Traffic(); }
void SimulatedWifiNetwork::AdvanceTime(std::chrono::microseconds step) { mCore->AdvanceTime(step); }

}  // namespace gsd
