/*
 * Counts the texts of an online room as they pass between the game and the real service client.
 * Outgoing bytes are turned into text and noted before the wrapped client gets them. Incoming ones
 * come back through a listener wrapper that setListener puts between the client and the game's own
 * listener. Both directions end in the same RadioWatch, which decides what counts as a repeat or
 * as new.
 */
#include "app/ObservedGameServiceClient.h"

#include <utility>

#include "multiplayer/MultiplayerCommunication.h"

namespace gsd {

namespace {

// Passes every callback on, noting each received text once the receiver has taken it.
class ObservedListener final : public GameServiceClient::Listener {
public:
    // The inner listener must not be null, since every callback dereferences it. setListener keeps
    // to this by never wrapping a null one.
    ObservedListener(std::shared_ptr<Listener> inner, RadioWatch& watch) : mInner(std::move(inner)), mWatch(watch) {}

    void onSignInCompleted(bool success, const std::string& reason) override {
        mInner->onSignInCompleted(success, reason);
    }
    void onCredentialsNeeded() override { mInner->onCredentialsNeeded(); }
    void onSignedOut(bool connectionLost) override { mInner->onSignedOut(connectionLost); }
    void onInvitationReceived(const GameServiceClient::Invitation& invitation, bool shouldAutoAccept) override {
        mInner->onInvitationReceived(invitation, shouldAutoAccept);
    }
    void onRoomSetupProgress(float percent) override { mInner->onRoomSetupProgress(percent); }
    void onRoomConnected(bool success) override { mInner->onRoomConnected(success); }
    void onLeftRoom() override { mInner->onLeftRoom(); }
    void onParticipantLeft(const GameServiceClient::Participant& participant) override {
        mInner->onParticipantLeft(participant);
    }
    void onPeersConnected(const std::vector<std::string>& participantIds) override {
        mInner->onPeersConnected(participantIds);
    }
    void onPeersDisconnected(const std::vector<std::string>& participantIds) override {
        mInner->onPeersDisconnected(participantIds);
    }
    void onRealTimeMessageReceived(bool isReliable, const std::string& senderId,
                                   const std::vector<std::uint8_t>& data) override {
        // The receiver runs first, so whatever it sends in answer is noted before this text is. If
        // it throws, the text is not counted, and if it starts a new session on the watch, the
        // text falls into that new session.
        mInner->onRealTimeMessageReceived(isReliable, senderId, data);
        mWatch.NoteHeard(MultiplayerCommunication::GetString(data));
    }

private:
    // Shared ownership keeps the game's listener alive for as long as this wrapper exists.
    std::shared_ptr<Listener> mInner;
    RadioWatch& mWatch;
};

}  // namespace

ObservedGameServiceClient::ObservedGameServiceClient(std::unique_ptr<GameServiceClient> client, RadioWatch& watch)
    : mClient(std::move(client)), mWatch(watch) {}

void ObservedGameServiceClient::setListener(std::shared_ptr<Listener> listener) {
    // A null listener is passed on as null, so that the wrapped client sees it as such and not as
    // a wrapper around nothing. Each call makes a new wrapper, but what the watch has gathered
    // stays, because it lives outside the wrapper.
    mClient->setListener(listener ? std::make_shared<ObservedListener>(std::move(listener), mWatch) : nullptr);
}

void ObservedGameServiceClient::sendMessageToAll(bool reliable, const std::vector<std::uint8_t>& data) {
    // Noted whether the text is sent reliably or not, and before the client has had a chance to
    // fail.
    mWatch.NoteSent(MultiplayerCommunication::GetString(data));
    mClient->sendMessageToAll(reliable, data);
}

void ObservedGameServiceClient::sendMessage(bool reliable, const std::string& participantId,
                                            const std::vector<std::uint8_t>& data) {
    // The participant is not part of what is noted. A game text sent to two participants in turn
    // reaches the watch twice, and the second time adds one to the repeats.
    mWatch.NoteSent(MultiplayerCommunication::GetString(data));
    mClient->sendMessage(reliable, participantId, data);
}

}  // namespace gsd
