#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/IoThread.h"
#include "platform/plugins/bluetooth/BluetoothPlugin.h"
#include "platform/plugins/bluetooth/BluezConfig.h"

namespace gsd {

namespace detail {
class BluezNode;
}

// The Bluetooth plugin of a Linux desktop: bluetoothd (BlueZ) over D-Bus.
//
// initialize connects to the bus, finds bluetoothd and its first adapter and registers the game's
// service (an RFCOMM profile under the service UUID and name) within one call time-out; when any of
// that fails, isAvailable is false, the reason goes to the log once, and every other call does
// nothing. The queries answer from what bluetoothd last said. requestEnable and requestDiscoverable
// set the adapter's Powered, DiscoverableTimeout and Discoverable themselves: the game's lobby is
// the dialog. A search runs for discoveryDuration and reports each device once; queryPairedDevices
// reports each paired device once, and a device paired later while the lobby shows them.
//
// Connections come from bluetoothd as sockets (Profile1.NewConnection): a client asks for one with
// Device1.ConnectProfile, a host takes them while it accepts. Each carries the local network's link
// frames (docs/bluetooth-protocol.md): a hello each way first, then the messages. Peers are named
// by the address and name bluetoothd gives their device (the name in their hello when it has none).
//
// One I/O thread per initialize; every callback runs there. Calls post a command and return at
// once. clear() and destruction stop and join the thread.
class BluezBluetooth final : public BluetoothPlugin {
public:
    explicit BluezBluetooth(BluezConfig config);
    ~BluezBluetooth() override;

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback, const std::string& serviceName,
                    const std::string& serviceUuid) override;
    bool isAvailable() override;
    int getState() override;
    int getScanMode() override;
    bool isDiscovering() override;
    std::string getAddress() override;
    std::string getName() override;
    void requestEnable() override;
    void requestDiscoverable(int seconds) override;
    void queryPairedDevices() override;
    void discoverDevices() override;
    void cancelDiscovery() override;
    void startHost() override;
    void stopAcceptingNewConnectionsOnHost() override;
    void hostCloseConnection(const std::string& address) override;
    void cancelHost() override;
    void startClient(const std::string& address) override;
    void cancelClient() override;
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    // Linux asks no location permission for a Bluetooth search.
    bool doNeedLocationPermission() override;
    void requestLocationPermission() override;
    void clear() override;

private:
    const BluezConfig mConfig;
    IoThread<detail::BluezNode> mIo;
};

}  // namespace gsd
