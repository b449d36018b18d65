// The host's relay of client texts to the other clients, its held-back queue, and the ping check.

#include <algorithm>

#include "multiplayer/ConnectionProblemDialog.h"
#include "multiplayer/HostConnectionInfoPanel.h"
#include "multiplayer/MessageTransport.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"
#include "shell/Error.h"

namespace gsd {

namespace {

// Passes a client's text on to the other connected clients and, when confirmations are in use,
// allows one such relay in flight at a time. The author gets its confirmation when no connected
// recipient still owes one; until then further client texts wait in mServerMessageQueue. A
// time-out sends the same text again to those still missing, and the end of a relay hands one
// waiting text back to OnMessageReceived. The ping check keeps its own recipients, answers and
// countdown, and reports peers that stay silent to the transport as gone.
constexpr const char* SCRIPT = "MultiplayerCommunication";
constexpr const char* PROCESS = "ProcessReceivedMessage";

using State = MultiplayerMatch::State;
using Status = MultiplayerParticipant::Status;

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Serves the error texts, where an absent value reads "null" and so stays distinct from an empty
// one.
std::string OrNull(const std::optional<std::string>& text) { return text.value_or("null"); }

}  // namespace

// A device in the server role names itself. Any other takes the first entry of the participant
// list as the host, so the order of that list matters here. There is no id without a match,
// without an own participant on the server, or with an empty list.
std::optional<std::string> MultiplayerCommunication::HostId() const {
    MultiplayerMatch* match = Match();
    if (!match) return std::nullopt;
    if (match->GetCommunicationRole() == MultiplayerMatch::CommunicationRole::Server) {
        const MultiplayerParticipant* me = match->MyParticipant();
        return me ? std::optional<std::string>(me->id) : std::nullopt;
    }
    if (!match->Participants().empty()) return match->Participants().front().id;
    return std::nullopt;
}

// Holds when neither an own text nor a relay awaits confirmation although something is queued.
// Update then releases a text itself, as no confirmation is due that would do it. Without
// confirmations the result is false whatever the queues hold.
bool MultiplayerCommunication::IdleWithQueuedTexts() const {
    return Confirming() && mLastMessageConfirmed && mServerForwardConfirmed &&
           (!mMessageQueue.empty() || !mServerMessageQueue.empty());
}

// --- relay

MultiplayerCommunication::RelayStep MultiplayerCommunication::RelayIfNeeded(const std::string& participantId,
                                                                            const ReceivedMessage& message,
                                                                            const std::string& text) {
    // The result steers ProcessReceivedMessage: NotRelayed lets the host confirm the text itself
    // where one is due, HeldBack ends the processing with the text unconfirmed, and Relayed lets
    // the host process the text while the confirmation waits for the recipients.
    const MultiplayerMatch* match = Match();
    const int type = message.Type();
    if (!IsClientServerHost() || match->ConnectedParticipantsCount() <= 1 ||
        type == MultiplayerMessage::TYPE_HELLO_MESSAGE || type == MultiplayerMessage::TYPE_BYE_MESSAGE)
        return RelayStep::NotRelayed;
    // The others believe the author a relayed text names, so it must be the client that sent it.
    const std::optional<std::string_view> from = message.First(MultiplayerMessage::MESSAGE_FROM);
    if (!from || *from != participantId) {
        Error(SCRIPT, PROCESS,
              "server-forward-author-mismatch;\r\nparticipantId-" + participantId + ";message-" + text, false);
        return RelayStep::NotRelayed;
    }
    // An own text of the host in flight blocks a relay just as another relay does. The caller has
    // already held back texts that arrive during a relay, so here it is mostly the own text that
    // counts.
    if (Confirming() && !(mLastMessageConfirmed && mServerForwardConfirmed)) {
        HoldBackForServer(participantId, text);
        return RelayStep::HeldBack;
    }
    const std::optional<std::string_view> to = message.First(MultiplayerMessage::MESSAGE_TO);
    ServerMessageForward(participantId, to ? std::optional<std::string>(*to) : std::nullopt, message.Id(), text);
    return RelayStep::Relayed;
}

// The checks come before any relay field is written, so a refused text leaves no half-started
// relay behind for which later texts would have to wait.
void MultiplayerCommunication::ServerMessageForward(const std::string& fromParticipantId,
                                                    const std::optional<std::string>& recipientId, int messageId,
                                                    const std::string& message) {
    constexpr const char* METHOD = "ServerMessageForward";
    if (message.empty()) {
        Error(SCRIPT, METHOD,
              "message-is-null-or-empty;\r\nfromParticipantId: " + fromParticipantId +
                  ", recipientId: " + OrNull(recipientId) + ", messageId: " + std::to_string(messageId));
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, METHOD, "multiplayer-state-stand-by", false);
        return;
    }
    if (fromParticipantId.empty()) {
        Error(SCRIPT, METHOD, "participantId-is-null-or-empty;\r\nparticipantId: " + fromParticipantId, false);
        return;
    }
    const MultiplayerParticipant* author = Match()->GetParticipant(fromParticipantId);
    if (!author) {
        Error(SCRIPT, METHOD, "participant-is-null;\r\nparticipantId: " + fromParticipantId, false);
        return;
    }
    if (author->status == Status::Disconnected) return;

    // The addressee does not narrow this list; it appears only in the record and the error texts.
    // Clients not addressed need the text too, because its id moves the author's numbering on for
    // them. If A writes to B while C is also connected, both B and C are sent the text.
    std::vector<std::string> recipients;
    for (const MultiplayerParticipant& participant : Match()->Participants())
        if (participant.status == Status::Connected && participant.id != fromParticipantId)
            recipients.push_back(participant.id);
    // Without confirmations there is nothing to wait for, so no relay stays in flight.
    if (Confirming()) {
        mIsServerForward = true;
        // The list is fixed for the whole relay: a participant who connects later is not waited
        // for and gets no repeat.
        mServerForwardRecipients = recipients;
        mServerForwardMessage = message;
        mServerForwardConfirmed = false;
        // Author and id together identify the relay, since every device numbers its own texts:
        // text 7 of A and text 7 of B are different texts.
        mServerForwardConfirmationTo = fromParticipantId;
        mServerForwardConfirmationMessageId = messageId;
        // Names left from the previous relay would count as confirmations of this one and end it
        // too early.
        mServerForwardConfirmedBy.clear();
    }
    AddLastMessage("send-forward",
                   "from:{" + fromParticipantId + "};to:{" + recipientId.value_or("") + "};messageId:{" +
                       std::to_string(messageId) + "}",
                   message);
    if (MessageTransport* transport = Transport(METHOD)) transport->SendTo(recipients, message, mReliable);
    if (Confirming()) StartTimeout();
}

// Counts a confirmation if it names the author and id in flight and is the first from one of the
// recipients. With text 7 of A relayed to B and C, B's confirmation of A's 7 counts once; a second
// copy, or one for A's 6, changes nothing, and the relay still waits for C.
void MultiplayerCommunication::ProcessForwardConfirmation(const std::string& participantId,
                                                          const ReceivedMessage& confirmation, std::string_view to,
                                                          const std::string& text) {
    // A late confirmation of an own text of the host, or of an earlier relay: under delays and
    // repeats these arrive, and they say nothing about the relay in flight.
    const MultiplayerParticipant* me = Match()->MyParticipant();
    if (me && to == me->id) return;
    if (to != mServerForwardConfirmationTo) {
        Error(SCRIPT, PROCESS,
              "messageConfirmation-server-forward-wrong-participantId;\r\nparticipantId-" + participantId +
                  ";serverForwardConfirmationTo-" + OrNull(mServerForwardConfirmationTo) + ";message-" + text,
              false);
        return;
    }
    if (confirmation.Id() != mServerForwardConfirmationMessageId) return;
    if (!Holds(mServerForwardRecipients, participantId) || Holds(mServerForwardConfirmedBy, participantId)) return;
    mServerForwardConfirmedBy.push_back(participantId);
    CompleteServerForwardIfConfirmed();
}

// Ends the relay once no connected recipient is missing, and returns whether it did. Recipients
// who have disconnected or are no longer in the match are not waited for, and an empty recipient
// list counts as complete.
bool MultiplayerCommunication::CompleteServerForwardIfConfirmed() {
    if (!mIsServerForward) return false;
    MultiplayerMatch* match = Match();
    for (const std::string& id : mServerForwardRecipients) {
        const MultiplayerParticipant* recipient = match ? match->GetParticipant(id) : nullptr;
        if (recipient && recipient->status == Status::Connected && !Holds(mServerForwardConfirmedBy, id)) return false;
    }
    mServerForwardConfirmed = true;
    mIsServerForward = false;
    // Left running, the countdown would make Update report a time-out for a relay that has already
    // ended.
    mTimeoutCountdown.Stop();
    // An author who has left is owed nothing.
    const std::string author = mServerForwardConfirmationTo.value_or("");
    const MultiplayerParticipant* participant = match ? match->GetParticipant(author) : nullptr;
    // The confirmation carries the author's own message id. Coming only now, it tells the author
    // that the recipients still connected have the text, not merely that the host received it.
    if (participant && participant->status == Status::Connected)
        ConfirmMessage(author, author, mServerForwardConfirmationMessageId);
    if (auto* dialog = GetScene().Find<ConnectionProblemDialog>(); dialog && dialog->IsConnectionProblemDialogActive())
        dialog->HideConnectionProblemDialog();
    // Held-back client texts take precedence: the host's own queue gets its turn only when none is
    // left.
    CheckServerMessageQueue();
    return true;
}

void MultiplayerCommunication::OnServerForwardTimeout() {
    // A recipient may have disconnected since the last confirmation, so the relay can be complete
    // without another one arriving.
    if (CompleteServerForwardIfConfirmed()) return;
    std::string names;
    for (const std::string& id : mServerForwardRecipients) {
        if (Holds(mServerForwardConfirmedBy, id)) continue;
        // A recipient missing from the match altogether ends the match, whereas one that is merely
        // disconnected is skipped and not named in the dialog.
        const MultiplayerParticipant* recipient = Match()->GetParticipant(id);
        if (!recipient) {
            Error(SCRIPT, "Update", "server-forward-participant-null;\r\nid-" + id);
            Match()->LeaveMatch();
            return;
        }
        if (recipient->status != Status::Connected) continue;
        if (!names.empty()) names += ", ";
        names += recipient->name;
    }
    if (names.empty()) {
        Error(SCRIPT, "Update", "server-participant-not-found");
        return;
    }
    if (auto* dialog = GetScene().Find<ConnectionProblemDialog>())
        dialog->ShowConnectionProblemDialog("There is a connection problem with <b>" + names +
                                            "</b>.\nWaiting for response...");
    ServerMessageForwardRepeat();
}

// The text goes on to the recipients still waiting for it even when its author has left, so that
// every device that stays sees it and the relay ends.
void MultiplayerCommunication::ServerMessageForwardRepeat() {
    constexpr const char* METHOD = "ServerMessageForwardRepeat";
    if (!mServerForwardMessage || mServerForwardMessage->empty()) {
        Error(SCRIPT, METHOD, "server-forward-message-is-null-or-empty", false);
        return;
    }
    const State state = MatchState();
    if (state == State::LeavingMatch) return;
    if (state == State::StandBy) {
        Error(SCRIPT, METHOD, "multiplayer-state-stand-by", false);
        return;
    }
    std::vector<std::string> repeatTo;
    for (const std::string& id : mServerForwardRecipients) {
        const MultiplayerParticipant* recipient = Match()->GetParticipant(id);
        if (!recipient) {
            Error(SCRIPT, METHOD, "participant-null;\r\nid-" + id + ";message-" + *mServerForwardMessage);
            Match()->LeaveMatch();
            return;
        }
        if (recipient->status == Status::Connected && !Holds(mServerForwardConfirmedBy, id)) repeatTo.push_back(id);
    }
    // The stored text goes out unchanged, with its original id, so a recipient whose confirmation
    // was lost recognises the repeat by its number and does not process it twice.
    if (MessageTransport* transport = Transport(METHOD)) transport->SendTo(repeatTo, *mServerForwardMessage, mReliable);
    // Update stops the countdown before it reports the time-out, so without a new start this
    // repeat would have no deadline of its own.
    if (Confirming()) StartTimeout();
}

// A repeat of a text already held back adds nothing: the held one is confirmed to its author in
// its turn. Kept, each repeat would cost a relay of its own, while the author, waiting, repeats more.
void MultiplayerCommunication::HoldBackForServer(const std::string& participantId, const std::string& text) {
    // Comparing the whole text is enough because a numbered text contains its id: two equal moves
    // numbered 5 and 6 differ and are both kept, while a repeat of 5 matches.
    const bool held = std::any_of(mServerMessageQueue.begin(), mServerMessageQueue.end(), [&](const ReceivedText& t) {
        return t.participantId == participantId && t.text == text;
    });
    if (held) return;
    // A text beyond the limit is dropped without a confirmation, so its author does not take it
    // for delivered.
    if (mServerMessageQueue.size() >= HELD_BACK_LIMIT) {
        Error(SCRIPT, PROCESS, "server-message-queue-full;\r\nparticipantId-" + participantId);
        return;
    }
    mServerMessageQueue.push_back({participantId, text});
}

// One held-back text is handed in again, to be processed from the start in a later frame.
void MultiplayerCommunication::CheckServerMessageQueue() {
    if (mServerMessageQueue.empty()) {
        CheckSendMessageQueue();
        return;
    }
    // The entry is moved out before the hand-over, so the references passed on do not point into
    // the queue. The text joins the end of the received ones and goes through all checks again; if
    // another exchange has begun by then, it is held back once more.
    ReceivedText next = std::move(mServerMessageQueue.front());
    mServerMessageQueue.erase(mServerMessageQueue.begin());
    OnMessageReceived(next.participantId, next.text);
}

// --- ping check

// A check asked for while one runs joins it: the peers not heard from are pinged again and keep
// their deadline, or a host that keeps checking would never find a silent one gone.
void MultiplayerCommunication::StartPingConnectionCheck() {
    constexpr const char* METHOD = "StartPingConnectionCheck";
    if (mPingCountdown.Active()) {
        std::vector<std::string> silent;
        for (const std::string& id : mPingMessageRecipients) {
            const MultiplayerParticipant* participant = Match() ? Match()->GetParticipant(id) : nullptr;
            if (participant && participant->status == Status::Connected && !Holds(mPingMessageConfirmedBy, id))
                silent.push_back(id);
        }
        SendPing(METHOD, silent);
        return;
    }
    // OnPingAnswered compares the sizes of these two lists, so entries from an earlier check would
    // falsify the count.
    mPingMessageRecipients.clear();
    mPingMessageConfirmedBy.clear();
    MultiplayerMatch* match = Match();
    const State state = MatchState();
    // The host of a client-server match checks every connected participant; any other device
    // checks just the one HostId returns.
    if (match && IsClientServerHost()) {
        for (const MultiplayerParticipant& participant : match->Participants())
            if (participant.status == Status::Connected) mPingMessageRecipients.push_back(participant.id);
    } else if (const std::optional<std::string> host = HostId()) {
        mPingMessageRecipients.push_back(*host);
    } else if (state == State::Connected || state == State::MatchSetup) {
        Error(SCRIPT, METHOD, "host-id-null");
    }
    if (match) SendPing(METHOD, mPingMessageRecipients);
    if (state == State::Connected)
        if (auto* panel = GetScene().Find<HostConnectionInfoPanel>()) panel->ShowHostConnectionInfoPanel();
    // The countdown starts even if nobody could be pinged; it then runs out with no silent peer to
    // report.
    mPingCountdown.Start();
    // Update disables itself when idle, and it is what advances the countdown.
    SetEnabled(true);
}

void MultiplayerCommunication::SendPing(std::string_view method, const std::vector<std::string>& recipients) {
    if (recipients.empty()) return;
    // A ping takes no number of its own. Receivers handle pings before their numbering, so if a
    // ping used 8 after text 7, text 9 would be held back waiting for an 8 that never counts.
    const std::string ping = BuildMessage(PrepareMessage(MultiplayerMessage::TYPE_PING_MESSAGE, false));
    if (MessageTransport* transport = Transport(method)) transport->SendTo(recipients, ping, mReliable);
}

// ProcessReceivedMessage calls this before the checks for a relay in flight, so a host busy
// relaying still answers and is not mistaken for a silent one. It has also made sure that there is
// a match.
void MultiplayerCommunication::AnswerPing(const std::string& participantId) {
    const std::string answer = BuildMessage(PrepareMessage(MultiplayerMessage::TYPE_PING_MESSAGE_CONFIRMATION, false));
    MessageTransport* transport = FindMessageTransport(GetScene(), Match()->GetTechnology());
    if (!transport) {
        Error(SCRIPT, PROCESS, "ping-message-unknown-game-type");
        return;
    }
    transport->SendTo(participantId, answer, mReliable);
}

// Each pinged participant counts once; an answer to an earlier check, or from someone not
// pinged, does not stand in for a missing one.
void MultiplayerCommunication::OnPingAnswered(const std::string& participantId) {
    if (!mPingCountdown.Active() || !Holds(mPingMessageRecipients, participantId) ||
        Holds(mPingMessageConfirmedBy, participantId))
        return;
    mPingMessageConfirmedBy.push_back(participantId);
    const bool inGame = MatchState() == State::Connected;
    auto* panel = GetScene().Find<HostConnectionInfoPanel>();
    if (inGame && panel)
        if (const MultiplayerParticipant* participant = Match()->GetParticipant(participantId))
            panel->SetHostConnectionInfoPanelParticipantConnected(*participant);
    // The sizes can be compared because only pinged ids enter the answered list, each once: with
    // three pinged, two answers leave the check running and the third ends it.
    if (mPingMessageConfirmedBy.size() < mPingMessageRecipients.size()) return;
    mPingCountdown.Stop();
    if (inGame && panel) panel->HideHostConnectionInfoPanel();
}

void MultiplayerCommunication::OnPingTimeout() {
    mPingCountdown.Stop();
    // The silent ids are copied first, so the loop below does not depend on the ping lists staying
    // unchanged while peers are reported gone.
    const std::vector<std::string> silent = [this] {
        std::vector<std::string> ids;
        for (const std::string& id : mPingMessageRecipients)
            if (!Holds(mPingMessageConfirmedBy, id)) ids.push_back(id);
        return ids;
    }();
    if (!silent.empty()) {
        const MultiplayerMatch* match = Match();
        // Without a transport the error is reported once and nobody is declared gone.
        MessageTransport* transport = match ? FindMessageTransport(GetScene(), match->GetTechnology()) : nullptr;
        if (!transport) Error(SCRIPT, "Update", "ping-countdown-unknown-game-type");
        for (const std::string& id : silent)
            if (transport) transport->OnPeerLeft(id);
    }
    if (MatchState() == State::Connected)
        if (auto* panel = GetScene().Find<HostConnectionInfoPanel>()) panel->HideHostConnectionInfoPanel();
}

}  // namespace gsd
