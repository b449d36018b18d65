#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/SimulatedWifiConfig.h"
#include "platform/plugins/wifip2p/SimulatedWifiCore.h"

namespace gsd {

// An in-process Wi-Fi Direct network for tests and soak runs: one per run, one device per scene.
// Every callback comes from the network's delivery thread, later than the call that caused it.
//
// Devices are named by device addresses "02:00:00:00:00:01", "02:00:00:00:00:02", ... in the order
// added. A device sees every other device whose plugin is initialised, whose Wi-Fi is on and that is
// in range; discoverPeers reports them after discoveryDelayMs and stops after discoveryDurationMs.
//
// Groups: createGroup makes the caller the owner. connect(address) joins the caller to the peer's
// group when the peer owns one, the peer to the caller's when the caller owns one, and otherwise
// forms a new group owned by the peer (the device asked). Group n of the network has owner address
// "192.168.<49+n>.1" (reported by onGroupFormed to every member) and gives its members .2, .3, ...
// in joining order; each change of members reaches the owner as onGroupFormed again.
//
// Connections: startHost(port) listens; startClient(ownerAddress, port) from a member connects,
// waiting up to connectTimeoutMs for the host to start listening (onConnectFailed otherwise). The
// client then gets onConnectedToHost(ownerAddress, itsGroupAddress) and the host onPeerConnected
// with that same group address. Texts keep their order per direction unless keepOrder is off.
//
// A side that closes a link itself (hostCloseConnection, disconnect, clear, restartWifi) hears
// nothing of it; the other side first gets the texts already sent to it, then onPeerDisconnected,
// as with a stream socket closed in good order. A link the radio loses (CutOff, Wi-Fi switched off
// by the user, the group's owner gone) tells both sides and loses its texts in flight.
class SimulatedWifiNetwork {
public:
    using DeviceId = int;

    // Throws std::invalid_argument for a probability outside [0, 1] or a negative time.
    explicit SimulatedWifiNetwork(SimulatedWifiConfig config = {});
    // Drops every text in flight and joins the delivery thread; no callback runs afterwards. Plugins
    // that outlive the network do nothing.
    ~SimulatedWifiNetwork();
    SimulatedWifiNetwork(const SimulatedWifiNetwork&) = delete;
    SimulatedWifiNetwork& operator=(const SimulatedWifiNetwork&) = delete;

    // Adds a device (Wi-Fi on, in range) and registers the Wi-Fi Direct plugin class in that
    // device's registry: every plugin object the registry makes is this device's radio.
    DeviceId AddDevice(std::string name, PluginRegistry& registry);

    // The methods below throw std::invalid_argument for a device not added.
    std::string DeviceAddress(DeviceId device) const;
    std::string DeviceName(DeviceId device) const;

    // Takes the device out of range: its group and links break, both sides of every link get
    // onPeerDisconnected, and nobody sees it, until Restore. Then it can search and connect again.
    void CutOff(DeviceId device);
    void Restore(DeviceId device);

    // The user switching Wi-Fi off or on (ignored while a switch is under way). Off ends the
    // device's group and links as CutOff does.
    void SetWifiEnabled(DeviceId device, bool enabled);

    SimulatedWifiTraffic Traffic() const;

    // With steppedClock: moves the network's time on by `step` and returns once every callback due
    // by then has run (on the delivery thread, in time order). Throws std::logic_error on a network
    // that keeps the steady clock, or when called from one of its callbacks.
    void AdvanceTime(std::chrono::microseconds step);

private:
    std::shared_ptr<detail::SimulatedWifiCore> mCore;
    std::thread mDeliveries;
};

}  // namespace gsd
