// Lifecycle, the sending side and the status report.

#include "multiplayer/MultiplayerCommunication.h"

#include <algorithm>
#include <charconv>

#include "multiplayer/ConnectionProblemDialog.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/ReceivedMessage.h"
#include "shell/Error.h"

namespace gsd {

namespace {

constexpr const char* SCRIPT = "MultiplayerCommunication";
// AddLastMessage drops the oldest entry once an eleventh is added, so the report shows at most the
// latest ten.
constexpr std::size_t LAST_MESSAGES_KEPT = 10;
// Every error report carries the status, and stored reports wait to be sent: the status shows
// the beginning of each text and of each list.
constexpr std::size_t REPORTED_TEXT_LENGTH = 512;
constexpr std::size_t REPORTED_ENTRIES = 20;

using State = MultiplayerMatch::State;
using Status = MultiplayerParticipant::Status;

std::string Bool(bool value) { return value ? "True" : "False"; }

// Ids joined by ", "; no separator follows an empty beginning.
std::string Join(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) {
        if (!joined.empty()) joined += ", ";
        joined += id;
    }
    return joined;
}

// The beginning of a text, cut between two characters, and how long it is.
std::string Reported(const std::string& text) {
    if (text.size() <= REPORTED_TEXT_LENGTH) return text;
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). If a
    // three-byte character fills bytes 511 to 513, byte 512 is a continuation, the cut moves to
    // 511, where the character starts, and the character is left out whole.
    std::size_t cut = REPORTED_TEXT_LENGTH;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string TwoDecimals(double seconds) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built up to result.ptr. The decimal
    // sign is a dot whatever the locale: 3.14159 gives 3.14.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Undoes the registration made in Awake, so a search of the scene does not find a destroyed
// component.
MultiplayerCommunication::~MultiplayerCommunication() { GetScene().UnregisterInstance(this); }

void MultiplayerCommunication::Awake() { GetScene().RegisterInstance(this); }

// Clear ends by disabling the component, so it starts idle; Enqueue and StartTimeout enable it
// when there is work.
void MultiplayerCommunication::Start() { Clear(); }

// Confirming() needs both this flag and mReliable. With the flag off, SendsAtOnce lets each text
// through and no timeout is started, so the queue and the repeats play no part.
void MultiplayerCommunication::SetRequestMessageConfirmation(bool value) {
    mRequestMessageConfirmation = value;
    SetEnabled(value);
}

MultiplayerMatch* MultiplayerCommunication::Match() const { return GetScene().Find<MultiplayerMatch>(); }

// Without a match there is nothing to send or receive, as when it stands by.
MultiplayerMatch::State MultiplayerCommunication::MatchState() const {
    const MultiplayerMatch* match = Match();
    return match ? match->GetState() : State::StandBy;
}

bool MultiplayerCommunication::IsServer() const {
    const MultiplayerMatch* match = Match();
    return match && match->GetCommunicationRole() == MultiplayerMatch::CommunicationRole::Server;
}

bool MultiplayerCommunication::IsClientServerHost() const {
    const MultiplayerMatch* match = Match();
    // IsServer() is false without a match, so the short circuit protects the dereference behind
    // it.
    return IsServer() &&
           match->GetCommunicationArchitecture() == MultiplayerMatch::CommunicationArchitecture::ClientServer;
}

// Looked up on each call by the technology of the current match, so no transport pointer is kept
// that could outlive its match. A missing one is reported here; callers just test for null.
MessageTransport* MultiplayerCommunication::Transport(std::string_view method) const {
    const MultiplayerMatch* match = Match();
    MessageTransport* transport = match ? FindMessageTransport(GetScene(), match->GetTechnology()) : nullptr;
    if (!transport) Error(SCRIPT, method, "unknown-game-type");
    return transport;
}

// An empty or unknown id is reported, but a known participant who is not Connected gives null
// without a report. Callers then drop the text quietly, since a peer may leave at any moment.
MultiplayerParticipant* MultiplayerCommunication::Recipient(std::string_view method,
                                                           const std::string& participantId) const {
    if (participantId.empty()) {
        Error(SCRIPT, method, "participantId-is-null-or-empty;\r\nparticipantId: " + participantId, false);
        return nullptr;
    }
    MultiplayerParticipant* participant = Match() ? Match()->GetParticipant(participantId) : nullptr;
    if (!participant) {
        Error(SCRIPT, method, "participant-is-null;\r\nparticipantId: " + participantId, false);
        return nullptr;
    }
    return participant->status == Status::Connected ? participant : nullptr;
}

// With A and B connected, C disconnected and A's confirmation in, the result is B alone. The
// pointers lead into the match's own participant list, so use them before anything can change that
// list. Without a match the result is empty.
std::vector<const MultiplayerParticipant*> MultiplayerCommunication::UnconfirmedConnected() const {
    std::vector<const MultiplayerParticipant*> waiting;
    if (const MultiplayerMatch* match = Match())
        for (const MultiplayerParticipant& participant : match->Participants())
            if (participant.status == Status::Connected &&
                std::find(mLastMessageConfirmedBy.begin(), mLastMessageConfirmedBy.end(), participant.id) ==
                    mLastMessageConfirmedBy.end())
                waiting.push_back(&participant);
    return waiting;
}

// Every participant still connected has confirmed; one that confirmed and left does not stand in
// for one that has not.
bool MultiplayerCommunication::AllConnectedConfirmed() const { return UnconfirmedConnected().empty(); }

// The message gets its number when it is built, before it is known whether it goes out now or
// waits in the queue. Queued texts therefore already carry their final numbers and have to leave
// in queue order.
void MultiplayerCommunication::SendMessageToAll(int type, const MessagePairs& data) {
    MessagePairs pairs = PrepareMessage(type, true);
    pairs.insert(pairs.end(), data.begin(), data.end());
    const std::string text = BuildMessage(pairs);

    const State state = MatchState();
    // While the match is being left, texts are dropped without a report; sending in stand-by
    // counts as an error. The other sending methods make the same distinction.
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "SendMessageToAll", "multiplayer-state-stand-by;\r\nmessage: " + text);
        return;
    }
    if (TooLong("SendMessageToAll", type, text)) {
        if (mReliable) --mLastMessageId;  // no peer sees the number, so the next text takes it
        return;
    }
    if (SendsAtOnce())
        Send(text);
    else
        Enqueue({std::nullopt, text});
}

// Takes no new message number, which is why a text refused as too long has nothing to give back
// here, unlike in SendMessageToAll. In a client-server match the text also names its addressee.
void MultiplayerCommunication::SendMessage(const std::string& participantId, int type, const MessagePairs& data) {
    MessagePairs pairs = PrepareMessage(type, false);
    pairs.insert(pairs.end(), data.begin(), data.end());
    const MultiplayerMatch* match = Match();
    if (match && match->GetCommunicationArchitecture() == MultiplayerMatch::CommunicationArchitecture::ClientServer)
        pairs.push_back({MultiplayerMessage::MESSAGE_TO, participantId});
    const std::string text = BuildMessage(pairs);

    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "SendMessage", "multiplayer-state-stand-by;\r\nmessage: " + text);
        return;
    }
    if (TooLong("SendMessage", type, text)) return;
    // Checked before queueing, so a text for someone already gone does not enter the queue. Send
    // checks again, because the participant may leave while the text waits.
    if (!Recipient("SendMessage", participantId)) return;
    if (SendsAtOnce())
        Send(participantId, text);
    else
        Enqueue({participantId, text});
}

// A receiver refuses a longer text unread, so it would never be confirmed and the texts behind it
// would wait for ever.
bool MultiplayerCommunication::TooLong(std::string_view method, int type, const std::string& text) const {
    // The length is in bytes, and a text of exactly the maximum still passes. The report gives
    // type and length instead of the text itself.
    if (text.size() <= MultiplayerMessage::MAX_TEXT_LENGTH) return false;
    Error(SCRIPT, method,
          "message-too-long;\r\ntype: " + std::to_string(type) + ", length: " + std::to_string(text.size()));
    return true;
}

void MultiplayerCommunication::Send(const std::string& message) {
    if (message.empty()) {
        Error(SCRIPT, "Send", "message-to-all-is-null-or-empty");
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "Send", "message-to-all-multiplayer-state-stand-by", false);
        return;
    }
    // The list belongs to one text to all. Names left over from the previous one would count as
    // confirmations of this one, and SendRepeat would skip those participants.
    mLastMessageConfirmedBy.clear();
    // The bookkeeping is complete before the transport gets the text, so a confirmation finds the
    // text it belongs to.
    PutInFlight(std::nullopt, message);
    AddLastMessage("send", "", message);
    // Without a transport the text still counts as in flight, and while confirmations are on the
    // timeout leads to another attempt.
    if (MessageTransport* transport = Transport("Send-all")) transport->SendToAll(message, mReliable);
    if (Confirming()) StartTimeout();
}

void MultiplayerCommunication::Send(const std::string& participantId, const std::string& message) {
    if (message.empty()) {
        Error(SCRIPT, "Send", "message-is-null-or-empty;\r\nparticipantId: " + participantId);
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "Send", "multiplayer-state-stand-by", false);
        return;
    }
    // Has to come before PutInFlight: a text for somebody no longer connected would become the one
    // in flight with nobody to confirm it, and the queue would stand still until the timeout.
    if (!Recipient("Send", participantId)) return;
    PutInFlight(participantId, message);
    AddLastMessage("send", participantId, message);
    if (MessageTransport* transport = Transport("Send-participant")) transport->SendTo(participantId, message, mReliable);
    if (Confirming()) StartTimeout();
}

// The text's own id is kept to tell its confirmation from a late one for an earlier text.
void MultiplayerCommunication::PutInFlight(std::optional<std::string> recipient, const std::string& message) {
    mLastMessageRecipient = std::move(recipient);
    // False means that a text is in flight. It is set even when confirmations are off; SendsAtOnce
    // does not look at it then.
    mLastMessageConfirmed = false;
    mLastMessage = message;
    // The id is read back from the text because mLastMessageId may be ahead of it: with text 1 in
    // flight and texts 2 and 3 queued, the counter already stands at 3.
    const MessageReading reading = ReceivedMessage::Read(message, mReliable);
    mLastMessageSentId = reading.message ? std::optional<int>(reading.message->Id()) : std::nullopt;
}

// Clear leaves the component disabled, so starting the countdown also has to enable it.
void MultiplayerCommunication::StartTimeout() {
    mTimeoutCountdown.Start();
    SetEnabled(true);
}

// A relay in progress has its own timeout handling and goes first. Otherwise the dialog is shown
// and the text repeated; SendRepeat starts the countdown again, so this recurs every 5 s until the
// confirmation arrives. The host can name the participants it waits for, a client shows a general
// text.
void MultiplayerCommunication::OnTimeout() {
    if (IsServer() && mIsServerForward) {
        OnServerForwardTimeout();
        return;
    }
    std::string text = "There is a connection problem.\nWaiting for response...";
    if (IsServer()) {
        std::string names;
        if (mLastMessageRecipient) {
            // Match() cannot be null here, because IsServer() has just found one.
            const MultiplayerParticipant* recipient = Match()->GetParticipant(*mLastMessageRecipient);
            // A recipient who has left will not confirm any more. The text is treated as confirmed
            // so that the queues move on; the flag must be set before OnMessageConfirmed, which
            // relies on it.
            if (!recipient || recipient->status == Status::Disconnected) {
                mLastMessageConfirmed = true;
                mLastMessageRecipient.reset();
                OnMessageConfirmed();
                return;
            }
            names = recipient->name;
        } else {
            const std::vector<const MultiplayerParticipant*> waiting = UnconfirmedConnected();
            // The participants still outstanding have all left since the text was sent, so nothing
            // remains to wait for and the exchange is closed as if confirmed.
            if (waiting.empty()) {
                mLastMessageConfirmed = true;
                OnMessageConfirmed();
                return;
            }
            for (const MultiplayerParticipant* participant : waiting) {
                if (!names.empty()) names += ", ";
                names += participant->name;
            }
        }
        text = "There is a connection problem with <b>" + names + "</b>.\nWaiting for response...";
    }
    if (auto* dialog = GetScene().Find<ConnectionProblemDialog>()) dialog->ShowConnectionProblemDialog(text);
    SendRepeat();
}

// Sends the same text with the same id again. A text to one participant goes through Send once
// more; a text to all goes just to those who have not confirmed yet.
void MultiplayerCommunication::SendRepeat() {
    if (!mLastMessage || mLastMessage->empty()) {
        Error(SCRIPT, "SendRepeat", "last-message-is-null-or-empty", false);
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "SendRepeat", "multiplayer-state-stand-by", false);
        return;
    }
    if (mLastMessageRecipient) {
        // The state is not stand-by, and MatchState reports stand-by when there is no match, so
        // Match() is not null here.
        const MultiplayerParticipant* recipient = Match()->GetParticipant(*mLastMessageRecipient);
        if (!recipient) {
            Error(SCRIPT, "SendRepeat", "participant-is-null", false);
            return;
        }
        if (recipient->status == Status::Disconnected) return;
        // Copied because Send takes references and PutInFlight overwrites both members while Send
        // is still using its arguments.
        const std::string recipientId = *mLastMessageRecipient;
        const std::string message = *mLastMessage;
        Send(recipientId, message);
        return;
    }
    // Only the host collects confirmations per participant; elsewhere nobody is in the list.
    std::vector<std::string> ids;
    // Does not go through Send, which would empty mLastMessageConfirmedBy and forget who has
    // answered. With A, B and C connected and A confirmed, the repeat goes to B and C.
    for (const MultiplayerParticipant* participant : UnconfirmedConnected()) ids.push_back(participant->id);
    if (!ids.empty())
        if (MessageTransport* transport = Transport("SendRepeat")) transport->SendTo(ids, *mLastMessage, mReliable);
    if (Confirming()) StartTimeout();
}

// Builds a text of type 0 that carries the id of the confirmed message, which the sender compares
// with the id it has in flight. The device it is sent to and the addressee named inside are
// separate arguments and may differ.
void MultiplayerCommunication::ConfirmMessage(const std::string& participantId, const std::string& addresseeId,
                                              int messageId) {
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "ConfirmMessage",
              "multiplayer-state-stand-by;\r\nparticipantId: " + participantId + "\r\naddresseeId: " + addresseeId +
                  "\r\nmessageId: " + std::to_string(messageId));
        return;
    }
    if (!Recipient("ConfirmMessage", participantId)) return;
    SendConfirmation(participantId, BuildMessage({{MultiplayerMessage::MESSAGE_TYPE, "0"},
                                                  {MultiplayerMessage::MESSAGE_ID, std::to_string(messageId)},
                                                  {MultiplayerMessage::MESSAGE_TO, addresseeId}}));
}

// Goes straight to the transport, past the queue and without PutInFlight or a countdown. It can
// therefore be sent while an own text is in flight, and it is not repeated by itself.
void MultiplayerCommunication::SendConfirmation(const std::string& participantId, const std::string& message) {
    if (message.empty()) {
        Error(SCRIPT, "SendConfirmation", "message-is-null-or-empty;\r\nparticipantId: " + participantId, false);
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, "SendConfirmation", "multiplayer-state-stand-by", false);
        return;
    }
    if (!Recipient("SendConfirmation", participantId)) return;
    AddLastMessage("send-confirmation", participantId, message);
    if (MessageTransport* transport = Transport("SendConfirmation"))
        transport->SendTo(participantId, message, mReliable);
}

// Expects mLastMessageConfirmed to have been set to true by the caller; otherwise the queue check
// at the end finds a text still in flight and sends nothing.
void MultiplayerCommunication::OnMessageConfirmed() {
    mTimeoutCountdown.Stop();
    if (auto* dialog = GetScene().Find<ConnectionProblemDialog>(); dialog && dialog->IsConnectionProblemDialogActive())
        dialog->HideConnectionProblemDialog();
    // On the host, texts held back during the exchange get their turn before the own queue.
    if (IsServer())
        CheckServerMessageQueue();
    else
        CheckSendMessageQueue();
}

// Nothing in flight is not enough: a text queued before, waiting while the host releases a
// held-back text, goes first, or numbered texts would arrive out of their order.
bool MultiplayerCommunication::SendsAtOnce() const {
    return !Confirming() || (mLastMessageConfirmed && mServerForwardConfirmed && mMessageQueue.empty());
}

void MultiplayerCommunication::Enqueue(QueuedMessage message) {
    mMessageQueue.push_back(std::move(message));
    SetEnabled(true);  // with nothing in flight, the per-frame step sends it
}

// One queued text goes out per confirmation; entries for participants who have left are dropped
// on the way, so they cannot stall the texts behind them.
void MultiplayerCommunication::CheckSendMessageQueue() {
    // Send clears mLastMessageConfirmed through PutInFlight, and that ends the loop after one
    // text. If Send returns early the flag stays true and the next entry gets its turn.
    while (!mMessageQueue.empty() && mLastMessageConfirmed && mServerForwardConfirmed) {
        // A copy, since the entry is erased before its text is sent.
        QueuedMessage next = mMessageQueue.front();
        if (!next.participantId) {
            mMessageQueue.erase(mMessageQueue.begin());
            Send(next.text);
            continue;
        }
        const MultiplayerParticipant* participant = Match() ? Match()->GetParticipant(*next.participantId) : nullptr;
        // An id the match does not know at all ends the match, whereas a participant who has
        // merely disconnected costs just the one text. The entry is still at the front here, so
        // the return is needed to keep the loop from meeting it again.
        if (!participant) {
            Error(SCRIPT, "CheckSendMessageQueue", "participant-null");
            if (MultiplayerMatch* match = Match()) match->LeaveMatch();
            return;
        }
        mMessageQueue.erase(mMessageQueue.begin());
        if (participant->status == Status::Connected) Send(*next.participantId, next.text);
    }
}

void MultiplayerCommunication::ClearDisconnectedParticipantMessageQueue(const std::string& participantId) {
    if (participantId.empty()) {
        Error(SCRIPT, "ClearDisconnectedParticipantMessageQueue", "participantId-is-empty-or-null");
        return;
    }
    // Taken off the relay's recipients, so the completion check at the end no longer waits for
    // this participant.
    if (mIsServerForward) std::erase(mServerForwardRecipients, participantId);
    std::erase_if(mServerMessageQueue, [&](const ReceivedText& m) { return m.participantId == participantId; });
    // Texts to all have no participantId, and an empty optional does not equal any string, so they
    // stay in the queue.
    std::erase_if(mMessageQueue, [&](const QueuedMessage& m) { return m.participantId == participantId; });
    std::erase_if(mReceivedMessageQueue, [&](const HeldBackMessage& m) { return m.participantId == participantId; });
    {
        // Transports add to these lists from other threads. The lock covers just the two erasures
        // and is released before OnMessageConfirmed, which may send.
        const std::lock_guard lock(mMessagesMutex);
        std::erase_if(mMessages, [&](const ReceivedText& m) { return m.participantId == participantId; });
        std::erase(mFlooders, participantId);  // gone now; should it come back, it starts afresh
    }
    // Applies to a text sent to this participant alone. A text to all has no recipient and does
    // not match; on the host, OnTimeout closes it if no connected participant is left to confirm.
    if (mTimeoutCountdown.Active() && mLastMessageRecipient == participantId) {
        mTimeoutCountdown.Stop();
        mLastMessageConfirmed = true;
        mLastMessageRecipient.reset();
        // With nobody connected any more, the exchange is closed but the queues are not continued.
        if (Match() && Match()->ConnectedParticipantsCount() > 0) OnMessageConfirmed();
    }
    // The leaver may have been the last recipient the relay waited for.
    CompleteServerForwardIfConfirmed();
}

// Returns to the state with nothing in flight: numbering starts at 0, both countdowns stop and
// both confirmed flags are true, so the next text can leave at once. The reliability and
// confirmation settings are kept.
void MultiplayerCommunication::Clear() {
    mLastMessage.reset();
    mLastMessageId = 0;
    mLastMessageConfirmed = true;
    mLastMessageSentId.reset();
    mLastMessages.clear();
    mMessageQueue.clear();
    mReceivedMessageQueue.clear();
    mLastMessageConfirmedBy.clear();
    mServerForwardRecipients.clear();
    mServerForwardConfirmedBy.clear();
    mServerMessageQueue.clear();
    mPingMessageRecipients.clear();
    mPingMessageConfirmedBy.clear();
    mServerForwardConfirmed = true;
    mIsServerForward = false;
    mTimeoutCountdown.Stop();
    mPingCountdown.Stop();
    {
        const std::lock_guard lock(mMessagesMutex);
        mFlooders.clear();
    }
    SetEnabled(false);
}

// Texts are stored in full and shortened when the status is written. The time is the scene's real
// time in seconds.
void MultiplayerCommunication::AddLastMessage(std::string kind, std::string participantId, std::string message) {
    mLastMessages.push_back(
        {std::move(kind), std::move(participantId), std::move(message), TwoDecimals(GetScene().RealTime())});
    if (mLastMessages.size() > LAST_MESSAGES_KEPT) mLastMessages.erase(mLastMessages.begin());
}

// Locks mMessagesMutex, which is not recursive. Code that holds the mutex must not call this, nor
// report an error, since error reports carry this status.
std::string MultiplayerCommunication::GetStatusInformation() const {
    std::vector<std::string> lines = {
        "reliable: " + Bool(mReliable),
        "requestMessageConfirmation: " + Bool(mRequestMessageConfirmation),
        "timeoutCountdownActive: " + Bool(mTimeoutCountdown.Active()),
        "pingCountdownActive: " + Bool(mPingCountdown.Active()),
        "---",
        "lastMessageId: " + std::to_string(mLastMessageId),
        "lastMessageRecipient: " + mLastMessageRecipient.value_or("null"),
        "lastMessageConfirmed: " + Bool(mLastMessageConfirmed),
        "lastMessageConfirmedBy: " + Join(mLastMessageConfirmedBy),
        "lastMessage: " + Reported(mLastMessage.value_or("null")),
    };
    if (IsServer()) {
        lines.insert(lines.end(), {"---", "isServerForward: " + Bool(mIsServerForward)});
        if (mIsServerForward)
            lines.insert(lines.end(),
                         {"serverMessageConfirmingMyMessage: False",
                          "serverForwardConfirmed: " + Bool(mServerForwardConfirmed),
                          "serverForwardConfirmationTo: " + mServerForwardConfirmationTo.value_or("null"),
                          "serverForwardConfirmationMessageId: " + std::to_string(mServerForwardConfirmationMessageId),
                          "serverForwardRecipients: " + Join(mServerForwardRecipients),
                          "serverForwardConfirmedBy: " + Join(mServerForwardConfirmedBy),
                          "serverForwardMessage: " + Reported(mServerForwardMessage.value_or("null"))});
    }
    if (mPingCountdown.Active())
        lines.insert(lines.end(), {"", "pingMessageRecipients: " + Join(mPingMessageRecipients),
                                   "pingMessageConfirmedBy: " + Join(mPingMessageConfirmedBy)});
    if (!mLastMessages.empty()) {
        lines.insert(lines.end(), {"", "Last messages:"});
        // Index 0 is the oldest entry, as new ones are added at the end.
        for (std::size_t i = 0; i < mLastMessages.size(); ++i) {
            const LastMessage& m = mLastMessages[i];
            lines.push_back("[" + std::to_string(i) + "][" + m.kind + "][" + m.participantId + "][" +
                            Reported(m.text) + "][" + m.time + "]");
        }
    }
    // Shared by the four queues, whose entry types differ but all have a text; participantOf
    // supplies the name. An empty queue gets no heading, and one of 25 entries shows 20 and then
    // "... 5 more".
    const auto addList = [&lines](const char* heading, const auto& entries, const auto& participantOf) {
        if (entries.empty()) return;
        lines.insert(lines.end(), {"", heading});
        const std::size_t shown = std::min(entries.size(), REPORTED_ENTRIES);
        for (std::size_t i = 0; i < shown; ++i)
            lines.push_back("[" + std::to_string(i) + "][" + participantOf(entries[i]) + "]: " +
                            Reported(entries[i].text));
        if (shown < entries.size()) lines.push_back("... " + std::to_string(entries.size() - shown) + " more");
    };
    {
        const std::lock_guard lock(mMessagesMutex);
        addList("Received messages to process:", mMessages, [](const ReceivedText& m) { return m.participantId; });
    }
    // A text to all appears with empty brackets, as in "[0][]: ".
    addList("Messages to send queue:", mMessageQueue,
            [](const QueuedMessage& m) { return m.participantId.value_or(""); });
    addList("Received message queue:", mReceivedMessageQueue,
            [](const HeldBackMessage& m) { return m.participantId; });
    addList("Server message queue:", mServerMessageQueue, [](const ReceivedText& m) { return m.participantId; });
    std::string status;
    for (std::size_t i = 0; i < lines.size(); ++i) status += (i ? "\n" : "") + lines[i];
    return status;
}

}  // namespace gsd
