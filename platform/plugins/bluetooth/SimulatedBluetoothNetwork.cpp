/*
 * Forwards the network's public calls to one shared core, which holds the state, the lock and the
 * clock. The network object keeps a strong reference to that core, while the factories it leaves
 * in the registries keep weak ones, so a registry may outlive the network. A plugin made by such a
 * factory is handed the core, its device number and a fresh token.
 */
#include "platform/plugins/bluetooth/SimulatedBluetoothNetwork.h"

#include "platform/plugins/bluetooth/SimulatedBluetooth.h"

namespace gsd {

namespace {

constexpr const char* NETWORK = "simulated Bluetooth network";

// Returns its argument so that the check fits into the constructor's initializer list: a bad value
// throws before a core is built.
const SimulatedBluetoothConfig& Checked(const SimulatedBluetoothConfig& config) {
    CheckLinkFaults(config, NETWORK);
    CheckSimulatedTime(config.callbackDelayMs, "callbackDelayMs", NETWORK);
    CheckSimulatedTime(config.discoveryDelayMs, "discoveryDelayMs", NETWORK);
    CheckSimulatedTime(config.discoveryDurationMs, "discoveryDurationMs", NETWORK);
    CheckSimulatedTime(config.connectDelayMs, "connectDelayMs", NETWORK);
    CheckSimulatedTime(config.adapterSwitchStepMs, "adapterSwitchStepMs", NETWORK);
    CheckSimulatedTime(config.userAnswerDelayMs, "userAnswerDelayMs", NETWORK);
    return config;
}

}  // namespace

SimulatedBluetoothNetwork::SimulatedBluetoothNetwork(SimulatedBluetoothConfig config)
    : mCore(std::make_shared<detail::SimulatedBluetoothCore>(Checked(config))) {}

// The explicit shutdown is needed because a strong reference handed to a plugin can keep the core
// alive after this one is gone.
SimulatedBluetoothNetwork::~SimulatedBluetoothNetwork() { mCore->Shutdown(); }

SimulatedBluetoothNetwork::DeviceId SimulatedBluetoothNetwork::AddDevice(std::string name, PluginRegistry& registry,
                                                                         DeviceOptions options) {
    const DeviceId device =
        mCore->AddDevice(std::move(name), options.hasAdapter, options.adapterOn, options.hidesOwnAddress);
    // Captured weakly: a strong reference in the factory would keep the core alive as long as the
    // registry keeps the factory.
    std::weak_ptr<detail::SimulatedBluetoothCore> network = mCore;
    registry.Register(std::string(BluetoothPlugin::CLASS_NAME), [network, device]() -> std::unique_ptr<Plugin> {
        std::shared_ptr<detail::SimulatedBluetoothCore> core = network.lock();
        // The token is 0 in two cases: the core is destroyed and lock() gave null, or it still
        // exists but has been shut down.
        const std::uint64_t token = core ? core->NewPluginToken() : 0;
        if (token == 0) return nullptr;  // the network is gone
        return std::make_unique<SimulatedBluetooth>(std::move(core), device, token);
    });
    return device;
}

std::string SimulatedBluetoothNetwork::DeviceAddress(DeviceId device) const { return mCore->DeviceAddress(device); }
void SimulatedBluetoothNetwork::Pair(DeviceId a, DeviceId b) { mCore->Pair(a, b); }
void SimulatedBluetoothNetwork::CutOff(DeviceId device) { mCore->CutOff(device); }
void SimulatedBluetoothNetwork::Restore(DeviceId device) { mCore->Restore(device); }

void SimulatedBluetoothNetwork::SetAdapterEnabled(DeviceId device, bool enabled) {
    mCore->SetAdapterEnabled(device, enabled);
}

void SimulatedBluetoothNetwork::SetUserAnswers(DeviceId device, bool acceptEnable, bool acceptDiscoverable) {
    mCore->SetUserAnswers(device, acceptEnable, acceptDiscoverable);
}

SimulatedBluetoothTraffic SimulatedBluetoothNetwork::Traffic() const { return mCore->Traffic(); }
void SimulatedBluetoothNetwork::AdvanceTime(std::chrono::microseconds step) { mCore->AdvanceTime(step); }

}  // namespace gsd
