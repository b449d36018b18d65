#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothConfig.h"
#include "platform/plugins/bluetooth/SimulatedBluetoothCore.h"

namespace gsd {

// An in-process Bluetooth network for tests and soak runs: one per run, one device per scene. Its
// time stands still but for AdvanceTime, which runs every callback due by then on the calling
// thread, in time order, so that scenes stepped with fixed frame times and the radio run on one
// clock. Every callback comes later than the call that caused it.
//
// Devices are named by addresses "00:1B:DC:00:00:01", "00:1B:DC:00:00:02", ... in the order
// added. A device with its adapter on is connectable (scan mode 21); requestDiscoverable(s) makes
// it discoverable (23) for s seconds once its user accepts (the answer is onScanModeChanged either
// way), and requestEnable switches an adapter that is off on, once its user accepts (nothing is said
// when the user declines). discoverDevices reports every discoverable device in range after
// discoveryDelayMs and ends after discoveryDurationMs; queryPairedDevices reports the devices paired
// with this one, in or out of range.
//
// Connections: startClient(address) reaches a device in range that hosts (startHost), still accepts
// and is at least connectable; the client gets onConnectedToHost and the host onDeviceConnected,
// each with the other's address and name, and the two are paired from then on. Otherwise the client
// gets onConnectFailed. Texts keep their order per direction unless keepOrder is off.
//
// A side that closes a link itself (hostCloseConnection, cancelHost, cancelClient, clear) hears
// nothing of it; the other side first gets the texts already sent to it, then onDeviceDisconnected,
// as with a stream socket closed in good order. A link the radio loses (CutOff, the adapter
// switched off) reports a read failure through onError and onDeviceDisconnected on both sides and
// loses its texts in flight.
class SimulatedBluetoothNetwork {
public:
    using DeviceId = int;

    // Throws std::invalid_argument for a probability outside [0, 1] or a negative time.
    explicit SimulatedBluetoothNetwork(SimulatedBluetoothConfig config = {});
    // Drops every text in flight; no callback runs afterwards. Plugins that outlive the network do
    // nothing.
    ~SimulatedBluetoothNetwork();
    SimulatedBluetoothNetwork(const SimulatedBluetoothNetwork&) = delete;
    SimulatedBluetoothNetwork& operator=(const SimulatedBluetoothNetwork&) = delete;

    struct DeviceOptions {
        bool hasAdapter = true;
        bool adapterOn = true;
        // getAddress answers the placeholder 02:00:00:00:00:00, as Android does to applications;
        // the others still see the device under its own address.
        bool hidesOwnAddress = false;
    };

    // Adds a device in range and registers the Bluetooth plugin class in that device's registry:
    // every plugin object the registry makes is this device's radio.
    DeviceId AddDevice(std::string name, PluginRegistry& registry, DeviceOptions options);
    DeviceId AddDevice(std::string name, PluginRegistry& registry) { return AddDevice(std::move(name), registry, {}); }

    // The methods below throw std::invalid_argument for a device not added.
    std::string DeviceAddress(DeviceId device) const;
    void Pair(DeviceId a, DeviceId b);
    // Takes the device out of range: its links are lost and nobody reaches it, until Restore.
    void CutOff(DeviceId device);
    void Restore(DeviceId device);
    // The user switching the adapter off or on. Off loses the device's links as CutOff does.
    void SetAdapterEnabled(DeviceId device, bool enabled);
    // How the device's user answers the requests to switch Bluetooth on and to be visible.
    void SetUserAnswers(DeviceId device, bool acceptEnable, bool acceptDiscoverable);

    SimulatedBluetoothTraffic Traffic() const;

    // Moves the network's time on by `step`, running every callback due by then. Throws
    // std::logic_error when called from one of its callbacks.
    void AdvanceTime(std::chrono::microseconds step);

private:
    std::shared_ptr<detail::SimulatedBluetoothCore> mCore;
};

}  // namespace gsd
