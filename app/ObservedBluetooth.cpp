/*
 * Puts a RadioWatch beside a Bluetooth radio without changing what either side of the radio sees.
 * Outgoing texts are noted on their way into the wrapped radio; incoming ones are noted by a
 * callback wrapper that initialize places between the radio and the caller's callback. Both
 * directions report to the same watch, and every other event is only forwarded.
 */
#include "app/ObservedBluetooth.h"

#include <utility>

namespace gsd {

namespace {

// Passes every callback on, noting each received text once the receiver has taken it.
class ObservedCallback final : public BluetoothPlugin::Callback {
public:
    ObservedCallback(std::shared_ptr<Callback> inner, RadioWatch& watch) : mInner(std::move(inner)), mWatch(watch) {}

    void onStateChanged(int state, int previousState) override { mInner->onStateChanged(state, previousState); }
    void onScanModeChanged(int scanMode, int previousScanMode) override {
        mInner->onScanModeChanged(scanMode, previousScanMode);
    }
    void onConnectionStateChanged(int state, int previousState) override {
        mInner->onConnectionStateChanged(state, previousState);
    }
    void onDiscoveryStarted() override { mInner->onDiscoveryStarted(); }
    void onDiscoveryFinished() override { mInner->onDiscoveryFinished(); }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        mInner->onDeviceFound(address, name);
    }
    void onQueryPairedDevice(const std::string& address, const std::string& name) override {
        mInner->onQueryPairedDevice(address, name);
    }
    void onDeviceConnected(const std::string& address, const std::string& name) override {
        mInner->onDeviceConnected(address, name);
    }
    void onDeviceDisconnected(const std::string& address) override { mInner->onDeviceDisconnected(address); }
    void onConnectedToHost(const std::string& address, const std::string& name) override {
        mInner->onConnectedToHost(address, name);
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        mInner->onMessageReceived(address, message);
        // Whatever the receiver sends through ObservedBluetooth while handling this text is noted
        // before the text itself; if the receiver throws, the text is not noted.
        mWatch.NoteHeard(message);
    }
    void onConnectFailed(const std::string& address) override { mInner->onConnectFailed(address); }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        mInner->onError(script, method, message);
    }

private:
    std::shared_ptr<Callback> mInner;
    // Borrowed, not owned: the watch must outlive every shared reference to this wrapper.
    RadioWatch& mWatch;
};

}  // namespace

ObservedBluetooth::ObservedBluetooth(std::unique_ptr<BluetoothPlugin> radio, RadioWatch& watch)
    : mRadio(std::move(radio)), mWatch(watch) {}

void ObservedBluetooth::initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback,
                                   const std::string& serviceName, const std::string& serviceUuid) {
    // The wrapper forwards without a null check, so callback must point to a receiver.
    mRadio->initialize(activity, std::make_shared<ObservedCallback>(std::move(callback), mWatch), serviceName,
                       serviceUuid);
}

void ObservedBluetooth::sendMessageToAll(const std::string& message) {
    // Noted first, so the watch already has the text should the radio deliver it during the call.
    mWatch.NoteSent(message);
    mRadio->sendMessageToAll(message);
}

void ObservedBluetooth::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    // One note per call, not per address: a text for three devices is noted once, and so is one
    // with an empty list.
    mWatch.NoteSent(message);
    mRadio->sendMessage(addresses, message);
}

}  // namespace gsd
