/*
 * Observes the texts of a Wi-Fi Direct radio and holds the counting rules of RadioWatch that the
 * other observers rely on too. Sent texts are noted on their way into the wrapped plugin, received
 * ones after the callback wrapper has delivered them. The watch remembers the texts of the current
 * session in two sets, one for each direction, and raises a count depending on whether a text is
 * already there. NewSession has to be called between sessions, or a text that legitimately recurs
 * in the next one is taken for an old one.
 */
#include "app/ObservedWifiP2p.h"

#include <utility>

#include "multiplayer/MultiplayerMessage.h"
#include "multiplayer/ReceivedMessage.h"

namespace gsd {

namespace {

// Passes every callback on, noting each received text once the receiver has taken it.
class ObservedCallback final : public WifiP2pPlugin::Callback {
public:
    // The inner callback must not be null, because each callback is forwarded without a check.
    ObservedCallback(std::shared_ptr<Callback> inner, RadioWatch& watch) : mInner(std::move(inner)), mWatch(watch) {}

    void onInitialized(int wifiState) override { mInner->onInitialized(wifiState); }
    void onInitialized(int wifiState, bool p2pSupported) override { mInner->onInitialized(wifiState, p2pSupported); }
    void onWifiStateChanged(int state, int previousState) override { mInner->onWifiStateChanged(state, previousState); }
    void onStateChanged(int state) override { mInner->onStateChanged(state); }
    void onConnectionChanged(bool isAvailable, bool isConnected) override {
        mInner->onConnectionChanged(isAvailable, isConnected);
    }
    void onPeersChanged() override { mInner->onPeersChanged(); }
    void onThisDeviceChanged(int status, const std::string& name, const std::string& address,
                             bool isGroupOwner) override {
        mInner->onThisDeviceChanged(status, name, address, isGroupOwner);
    }
    void onDiscoveryChanged(int discoveryState) override { mInner->onDiscoveryChanged(discoveryState); }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        mInner->onDeviceFound(address, name);
    }
    void onGroupFormed(bool isGroupOwner, const std::string& hostAddress) override {
        mInner->onGroupFormed(isGroupOwner, hostAddress);
    }
    void onPeerConnected(const std::string& address) override { mInner->onPeerConnected(address); }
    void onPeerDisconnected(const std::string& address) override { mInner->onPeerDisconnected(address); }
    void onConnectedToHost(const std::string& hostAddress, const std::string& localAddress) override {
        mInner->onConnectedToHost(hostAddress, localAddress);
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        // Delivered before it is noted, so a receiver that throws leaves the text uncounted.
        mInner->onMessageReceived(address, message);
        mWatch.NoteHeard(message);
    }
    void onConnectFailed(const std::string& address) override { mInner->onConnectFailed(address); }
    void onFailure(const std::string& action, int reason) override { mInner->onFailure(action, reason); }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        mInner->onError(script, method, message);
    }

private:
    std::shared_ptr<Callback> mInner;
    RadioWatch& mWatch;
};

// Confirmations and pings go out afresh each time with the same text; only the other types are
// ever repeated by a time-out.
bool MayBeRepeated(const std::string& message) {
    const MessageReading reading = ReceivedMessage::Read(message, false);
    // A text that cannot be read as a message is never counted as a repeat, nor remembered.
    if (!reading.message) return false;
    const int type = reading.message->Type();
    return type != MultiplayerMessage::TYPE_MESSAGE_CONFIRMATION && type != MultiplayerMessage::TYPE_PING_MESSAGE &&
           type != MultiplayerMessage::TYPE_PING_MESSAGE_CONFIRMATION;
}

}  // namespace

// Empties both sets but leaves the two counts alone, as they run over all sessions. The sent set
// has no lock and so must be cleared on the thread that sends. The heard set may be filled from
// another thread at that moment and is cleared under its mutex.
void RadioWatch::NewSession() {
    mSent.clear();
    const std::lock_guard lock(mHeardMutex);
    mHeard.clear();
}

void RadioWatch::NoteSent(const std::string& message) {
    // The type is tested first, so confirmations and pings never enter the set. insert reports
    // false in second when the text is already there: the same game text sent three times in one
    // session adds 0, 1 and 1, two repeats in all.
    if (MayBeRepeated(message) && !mSent.insert(message).second) ++mRepeats;
}

void RadioWatch::NoteHeard(const std::string& message) {
    // The lock guards the set, not the count. The count is atomic so that NewTextsHeard can read
    // it from any thread without waiting here. Unlike NoteSent, this takes texts of every type, so
    // a confirmation counts as new the first time it is heard.
    const std::lock_guard lock(mHeardMutex);
    if (mHeard.insert(message).second) ++mNewTextsHeard;
}

ObservedWifiP2p::ObservedWifiP2p(std::unique_ptr<WifiP2pPlugin> radio, RadioWatch& watch)
    : mRadio(std::move(radio)), mWatch(watch) {}

void ObservedWifiP2p::initialize(AndroidActivity* activity, std::shared_ptr<Callback> callback) {
    // The callback is wrapped without a null check, so it must be a real one. From here on the
    // radio reports only to the wrapper.
    mRadio->initialize(activity, std::make_shared<ObservedCallback>(std::move(callback), mWatch));
}

void ObservedWifiP2p::sendMessageToAll(const std::string& message) {
    mWatch.NoteSent(message);
    mRadio->sendMessageToAll(message);
}

void ObservedWifiP2p::sendMessage(const std::vector<std::string>& addresses, const std::string& message) {
    // One call is one note however many addresses it lists: a text for three devices sent in a
    // single call is no repeat.
    mWatch.NoteSent(message);
    mRadio->sendMessage(addresses, message);
}

}  // namespace gsd
