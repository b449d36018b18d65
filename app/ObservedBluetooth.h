/*
 * Stands in for a Bluetooth plugin by wrapping another one behind the same interface, so callers
 * use it as they would the plain radio. Each method with an inline body hands its arguments
 * straight to the wrapped plugin and returns that plugin's answer unchanged, keeping no copy of
 * any state. Only initialize and the two send methods have no inline forward. The wrapped plugin
 * belongs to this object, while the watch is borrowed.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ObservedWifiP2p.h"
#include "platform/plugins/bluetooth/BluetoothPlugin.h"

namespace gsd {

// A Bluetooth plugin that passes every call and callback through to another one and keeps a
// RadioWatch up to date. The watch must outlive the plugin.
class ObservedBluetooth final : public BluetoothPlugin {
public:
    // Takes sole ownership of the radio, which must not be null: the inline forwards dereference
    // it without a check.
    ObservedBluetooth(std::unique_ptr<BluetoothPlugin> radio, RadioWatch& watch);

    void initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback, const std::string& serviceName,
                    const std::string& serviceUuid) override;
    bool isAvailable() override { return mRadio->isAvailable(); }
    int getState() override { return mRadio->getState(); }
    int getScanMode() override { return mRadio->getScanMode(); }
    bool isDiscovering() override { return mRadio->isDiscovering(); }
    std::string getAddress() override { return mRadio->getAddress(); }
    std::string getName() override { return mRadio->getName(); }
    void requestEnable() override { mRadio->requestEnable(); }
    void requestDiscoverable(int seconds) override { mRadio->requestDiscoverable(seconds); }
    void queryPairedDevices() override { mRadio->queryPairedDevices(); }
    void discoverDevices() override { mRadio->discoverDevices(); }
    void cancelDiscovery() override { mRadio->cancelDiscovery(); }
    void startHost() override { mRadio->startHost(); }
    void stopAcceptingNewConnectionsOnHost() override { mRadio->stopAcceptingNewConnectionsOnHost(); }
    void hostCloseConnection(const std::string& address) override { mRadio->hostCloseConnection(address); }
    void cancelHost() override { mRadio->cancelHost(); }
    void startClient(const std::string& address) override { mRadio->startClient(address); }
    void cancelClient() override { mRadio->cancelClient(); }
    void sendMessageToAll(const std::string& message) override;
    void sendMessage(const std::vector<std::string>& addresses, const std::string& message) override;
    bool doNeedLocationPermission() override { return mRadio->doNeedLocationPermission(); }
    void requestLocationPermission() override { mRadio->requestLocationPermission(); }
    void clear() override { mRadio->clear(); }

private:
    // Set once by the constructor and destroyed with this object.
    std::unique_ptr<BluetoothPlugin> mRadio;
    // Being a reference, it stays bound to the same watch for the plugin's whole life. Sessions
    // are therefore told apart by calling NewSession on that watch, not by giving the plugin
    // another one.
    RadioWatch& mWatch;
};

}  // namespace gsd
