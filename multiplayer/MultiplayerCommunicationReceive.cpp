// The receiving side: hand-over from the transports' threads, the per-frame step and the
// processing of one received text.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "multiplayer/GameMessageDispatcher.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"
#include "shell/Error.h"

namespace gsd {

namespace {

constexpr const char* SCRIPT = "MultiplayerCommunication";
constexpr const char* PROCESS = "ProcessReceivedMessage";
// What a phone reports when it may not read its own address; it names nobody.
constexpr const char* UNKNOWN_ADDRESS = "02:00:00:00:00:00";

using State = MultiplayerMatch::State;
using Status = MultiplayerParticipant::Status;
using Technology = MultiplayerMatch::Technology;

}  // namespace

// What waits is bounded: a device that floods is declared gone, and what it sent is dropped.
void MultiplayerCommunication::OnMessageReceived(const std::string& participantId, const std::string& message) {
    bool flooded = false;
    {
        const std::lock_guard lock(mMessagesMutex);
        if (std::find(mFlooders.begin(), mFlooders.end(), participantId) != mFlooders.end()) return;
        flooded = Floods(participantId, message);
        if (flooded) {
            mFlooders.push_back(participantId);
            std::erase_if(mMessages, [&](const ReceivedText& m) { return m.participantId == participantId; });
        } else {
            mMessages.push_back({participantId, message});
        }
    }
    // The report, the record and the wake-up belong to the frame thread, whichever thread this is.
    if (flooded) {
        GetScene().Queue().Post([this, participantId] { OnFlood(participantId); });
        return;
    }
    GetScene().Queue().Post([this, participantId, message] {
        AddLastMessage("received", participantId, message);
        SetEnabled(true);
    });
}

bool MultiplayerCommunication::Floods(const std::string& participantId, const std::string& message) const {
    std::size_t count = 1;
    std::size_t bytes = message.size();
    for (const ReceivedText& waiting : mMessages) {
        if (waiting.participantId != participantId) continue;
        ++count;
        bytes += waiting.text.size();
    }
    return count > RECEIVED_LIMIT || bytes > RECEIVED_BYTES_LIMIT;
}

void MultiplayerCommunication::OnFlood(const std::string& participantId) {
    Error(SCRIPT, "OnMessageReceived", "received-messages-flood;\r\nparticipantId-" + participantId);
    if (MessageTransport* transport = Transport("OnMessageReceived")) transport->OnPeerLeft(participantId);
}

std::optional<MultiplayerCommunication::ReceivedText> MultiplayerCommunication::TakeReceivedMessage() {
    const std::lock_guard lock(mMessagesMutex);
    if (mMessages.empty()) return std::nullopt;
    ReceivedText first = std::move(mMessages.front());
    mMessages.erase(mMessages.begin());
    return first;
}

void MultiplayerCommunication::Update() {
    const State state = MatchState();
    if (state == State::StandBy || state == State::LeavingMatch) {
        SetEnabled(false);
        return;
    }
    // Taken out before it is processed, so whatever the processing removes cannot shift it.
    if (std::optional<ReceivedText> received = TakeReceivedMessage()) {
        ProcessReceivedMessage(received->participantId, received->text);
        return;
    }
    // While a ping check runs, the confirmation time-out waits.
    if (mPingCountdown.Active()) {
        mPingCountdown.Update(GetScene().DeltaTime());
        if (mPingCountdown.Finished()) OnPingTimeout();
        return;
    }
    if (mTimeoutCountdown.Active()) {
        mTimeoutCountdown.Update(GetScene().DeltaTime());
        if (mTimeoutCountdown.Finished()) {
            mTimeoutCountdown.Stop();
            OnTimeout();
        }
        return;
    }
    // Nothing in flight, yet texts wait: an exchange ended without releasing them (a held-back
    // text that was not relayed after all, or whose sender has left).
    if (IdleWithQueuedTexts()) {
        if (IsServer())
            CheckServerMessageQueue();
        else
            CheckSendMessageQueue();
        return;
    }
    SetEnabled(false);
}

void MultiplayerCommunication::ProcessReceivedMessage(const std::string& participantId, const std::string& message) {
    MultiplayerMatch* match = Match();
    if (!match || !match->MyParticipant()) {
        Error(SCRIPT, PROCESS, "my-participant-null;\r\nparticipantId-" + participantId + ";message-" + message);
        return;
    }
    const std::string myId = match->MyParticipant()->id;
    const State state = match->GetState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, PROCESS, "multiplayer-state-stand-by");
        return;
    }

    MessageReading reading = ReceivedMessage::Read(message, mReliable);
    if (!reading.message) {
        for (const std::string& tag : reading.errors) Error(SCRIPT, PROCESS, tag);
        return;
    }
    const ReceivedMessage& received = *reading.message;
    const int type = received.Type();
    const int id = received.Id();

    const MultiplayerParticipant* sender = match->GetParticipant(participantId);
    if (!sender || sender->status == Status::Disconnected) return;

    if (Confirming() && type == MultiplayerMessage::TYPE_MESSAGE_CONFIRMATION) {
        ProcessConfirmation(participantId, myId, received, message);
        return;
    }
    if (type == MultiplayerMessage::TYPE_PING_MESSAGE_CONFIRMATION) {
        OnPingAnswered(participantId);
        return;
    }
    if (type == MultiplayerMessage::TYPE_PING_MESSAGE) {
        AnswerPing(participantId);
        return;
    }
    // Only a client hears texts relayed for others, so only there may a text name another author;
    // anywhere else the author is the device it came from, whatever the text claims.
    std::string author = participantId;
    if (match->GetCommunicationArchitecture() == MultiplayerMatch::CommunicationArchitecture::ClientServer &&
        match->GetCommunicationRole() == MultiplayerMatch::CommunicationRole::Client) {
        const std::optional<std::string_view> from = received.First(MultiplayerMessage::MESSAGE_FROM);
        if (from && *from != UNKNOWN_ADDRESS) author = std::string(*from);
    }
    // Not processed yet, but confirmed for its author: the host waits for exactly that confirmation
    // before it completes a relay, and sends this device nothing else meanwhile.
    if (!match->IsMyIdChecked() && type != MultiplayerMessage::TYPE_HELLO_MESSAGE) {
        if (Confirming()) ConfirmMessage(participantId, author, id);
        return;
    }
    // On the host, texts that arrive while a relay is in flight wait for it, unconfirmed.
    if (IsServer() && !mServerForwardConfirmed) {
        HoldBackForServer(participantId, message);
        return;
    }

    const std::optional<std::string_view> addressee = received.First(MultiplayerMessage::MESSAGE_TO);
    // The host of a match of several clients relays their texts instead of confirming them here.
    const RelayStep relay = RelayIfNeeded(participantId, received, message);
    if (relay == RelayStep::HeldBack) return;
    if (relay == RelayStep::NotRelayed && Confirming() && type != MultiplayerMessage::TYPE_BYE_MESSAGE)
        ConfirmMessage(participantId, author, id);

    if (!match->GetParticipant(author)) {
        if (type == MultiplayerMessage::TYPE_HELLO_MESSAGE || type == MultiplayerMessage::TYPE_APP_VERSION ||
            type == MultiplayerMessage::TYPE_GAME_VARIANT)
            return;
        Error(SCRIPT, PROCESS,
              "addressee-participant-null;\r\naddresseeId-" + author + ";participantId-" + participantId +
                  ";message-" + message);
        match->LeaveMatch();
        return;
    }

    if (type == MultiplayerMessage::TYPE_BYE_MESSAGE) {
        if (match->GetTechnology() == Technology::Online)
            match->OnParticipantDisconnected(participantId);
        else if (MessageTransport* transport = Transport(PROCESS))
            transport->OnPeerLeft(participantId);
        return;
    }
    if (type == MultiplayerMessage::TYPE_HELLO_MESSAGE) {
        match->ProcessHelloMessage(participantId, author, received);
        return;
    }
    if (!addressee || *addressee == myId) {
        ProcessGameMessage(author, received, message);
        return;
    }
    // Addressed to someone else: only the author's numbering moves on.
    if (mReliable && id != 0) match->GetParticipant(author)->lastMessageId = id;
}

void MultiplayerCommunication::ProcessGameMessage(const std::string& author, const ReceivedMessage& message,
                                                  const std::string& text) {
    const int id = message.Id();
    if (mReliable) {
        MultiplayerParticipant& participant = *Match()->GetParticipant(author);
        // A repeat of one already processed. An older one than the last can come after newer texts
        // (a copy the host held back while it relayed): processing it would take the numbering back
        // and hold every later text of its author for good.
        if (id > 0 && id <= participant.lastMessageId) return;
        const std::int64_t expected = std::int64_t{participant.lastMessageId} + 1;
        if (message.Type() != MultiplayerMessage::TYPE_PARTICIPANT_CONNECTED && expected < id) {
            // A repeat of a text already waiting adds nothing; kept, it would wait for ever, as its
            // id is behind once the first copy is released.
            const bool held =
                std::any_of(mReceivedMessageQueue.begin(), mReceivedMessageQueue.end(),
                            [&](const HeldBackMessage& m) { return m.participantId == author && m.id == id; });
            if (held) return;
            if (mReceivedMessageQueue.size() >= HELD_BACK_LIMIT) {
                Error(SCRIPT, PROCESS, "received-message-queue-full;\r\nparticipantId-" + author);
                return;
            }
            mReceivedMessageQueue.push_back({author, text, id});
            return;
        }
        if (id > 0) participant.lastMessageId = id;
    }
    Dispatch(author, text);
    if (mReliable) CheckReceivedMessageQueue(author);
}

// Releases the held-back texts of a participant that are now next in turn, one after the other.
void MultiplayerCommunication::CheckReceivedMessageQueue(const std::string& participantId) {
    for (bool released = true; released;) {
        released = false;
        for (auto it = mReceivedMessageQueue.begin(); it != mReceivedMessageQueue.end(); ++it) {
            if (it->participantId != participantId) continue;
            MultiplayerParticipant* participant = Match() ? Match()->GetParticipant(participantId) : nullptr;
            if (!participant) {
                Error(SCRIPT, "CheckReceivedMessageQueue", "participant-null");
                if (MultiplayerMatch* match = Match()) match->LeaveMatch();
                return;
            }
            if (std::int64_t{it->id} != std::int64_t{participant->lastMessageId} + 1) continue;
            participant->lastMessageId = it->id;
            const std::string text = std::move(it->text);
            mReceivedMessageQueue.erase(it);
            Dispatch(participantId, text);
            released = true;
            break;
        }
    }
}

void MultiplayerCommunication::ProcessConfirmation(const std::string& participantId, const std::string& myId,
                                                   const ReceivedMessage& confirmation, const std::string& text) {
    const std::optional<std::string_view> to = confirmation.First(MultiplayerMessage::MESSAGE_TO);
    if (!to) {
        Error(SCRIPT, PROCESS, "messageConfirmation-messsage-to-null");
        return;
    }
    if (mIsServerForward) {
        ProcessForwardConfirmation(participantId, confirmation, *to, text);
        return;
    }
    const int id = confirmation.Id();
    if (*to != myId && id != 0) {
        // It confirms a text relayed earlier, of which none is in flight; a late one for the last
        // relay is no fault.
        if (*to == mServerForwardConfirmationTo && id == mServerForwardConfirmationMessageId) return;
        Error(SCRIPT, PROCESS,
              "messageConfirmation-wrong-participantId;\r\nparticipantId-" + participantId + ";confirmationTo-" +
                  std::string(*to) + ";messageId-" + std::to_string(id));
        return;
    }
    // A late confirmation of an earlier text (one that was repeated) leaves the text in flight as it is.
    if (mLastMessageConfirmed || (mLastMessageSentId && *mLastMessageSentId != id)) return;

    if (!IsClientServerHost()) {
        mLastMessageConfirmed = true;
    } else if (mLastMessageRecipient) {
        if (*mLastMessageRecipient == participantId)
            mLastMessageConfirmed = true;
        else
            Error(SCRIPT, PROCESS, "unknown-message-confirmation");
    } else {
        if (std::find(mLastMessageConfirmedBy.begin(), mLastMessageConfirmedBy.end(), participantId) ==
            mLastMessageConfirmedBy.end())
            mLastMessageConfirmedBy.push_back(participantId);
        mLastMessageConfirmed = AllConnectedConfirmed();
    }
    if (mLastMessageConfirmed) OnMessageConfirmed();
}

void MultiplayerCommunication::Dispatch(const std::string& author, const std::string& message) {
    auto* dispatcher = GetScene().Find<GameMessageDispatcher>();
    if (!dispatcher) return;
    std::optional<std::string> outer = std::exchange(mDispatchedAuthor, author);
    dispatcher->ProcessMessage(message);
    mDispatchedAuthor = std::move(outer);
}

}  // namespace gsd
