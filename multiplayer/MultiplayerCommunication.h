#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Countdown.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class MessageTransport;
class ReceivedMessage;

// Every multiplayer message passes through here. Sending: numbers messages, keeps one in flight,
// queues the rest, waits for the confirmation and repeats every 5 s meanwhile. Receiving: takes the
// texts the transports hand in, processes one per frame, confirms, drops duplicates, holds back
// texts that arrive ahead of their turn and hands new game messages to the dispatcher.
//
// What it needs from the rest of the scene it finds there when needed, each optional: the match
// (MultiplayerMatch), the transports (MessageTransportFor<technology>), the dispatcher
// (GameMessageDispatcher) and the connection-problem dialog (ConnectionProblemDialog).
class MultiplayerCommunication : public Component {
public:
    static constexpr float MESSAGE_TIMEOUT = 5.0f;
    static constexpr float PING_TIMEOUT = 5.0f;

    static MultiplayerCommunication* Instance() { return CurrentInstance<MultiplayerCommunication>(); }

    ~MultiplayerCommunication() override;

    // A numbered message to every participant.
    void SendMessageToAll(int type, const MessagePairs& data = {});
    // An unnumbered message to one participant.
    void SendMessage(const std::string& participantId, int type, const MessagePairs& data = {});
    // Any thread: a text a transport received from the device `participantId`.
    void OnMessageReceived(const std::string& participantId, const std::string& message);

    void ClearDisconnectedParticipantMessageQueue(const std::string& participantId);
    void Clear();
    std::string GetStatusInformation() const;

    // Pings the peers (the host: every connected client; elsewhere the host) and hands every one
    // that has not answered within 5 s to its transport's disconnect handling.
    void StartPingConnectionCheck();
    // While a game message is being dispatched: the participant that wrote it.
    const std::optional<std::string>& DispatchedAuthor() const { return mDispatchedAuthor; }

    std::uint32_t LastMessageId() const { return mLastMessageId; }
    bool reliable() const { return mReliable; }
    void SetReliable(bool value) { mReliable = value; }
    bool requestMessageConfirmation() const { return mRequestMessageConfirmation; }
    void SetRequestMessageConfirmation(bool value);

    // The message format.
    MessagePairs PrepareMessage(int type, bool withMessageId);
    static std::string BuildMessage(const MessagePairs& args);
    static std::vector<std::uint8_t> GetBytes(std::string_view data);
    static std::string GetString(std::span<const std::uint8_t> data);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // A peer is never more than a few texts ahead; more than this is not a peer playing the game.
    static constexpr std::size_t HELD_BACK_LIMIT = 64;
    // Received texts of one device waiting to be processed, one per frame. A peer keeps one text
    // in flight, so this is only reached by one that floods.
    static constexpr std::size_t RECEIVED_LIMIT = 256;
    static constexpr std::size_t RECEIVED_BYTES_LIMIT = 16 * MultiplayerMessage::MAX_TEXT_LENGTH;

    struct QueuedMessage {
        std::optional<std::string> participantId;  // none: to all
        std::string text;
    };
    struct ReceivedText {
        std::string participantId;
        std::string text;
    };
    struct HeldBackMessage {
        std::string participantId;  // the author
        std::string text;
        int id;
    };
    struct LastMessage {
        std::string kind;
        std::string participantId;
        std::string text;
        std::string time;
    };

    MultiplayerMatch* Match() const;
    MultiplayerMatch::State MatchState() const;
    bool Confirming() const { return mReliable && mRequestMessageConfirmation; }
    bool IsServer() const;
    bool IsClientServerHost() const;
    MessageTransport* Transport(std::string_view method) const;
    // The participant a text to one goes to; null (reported where that is a fault) when none.
    MultiplayerParticipant* Recipient(std::string_view method, const std::string& participantId) const;
    bool AllConnectedConfirmed() const;
    std::vector<const MultiplayerParticipant*> UnconfirmedConnected() const;

    // Sending.
    bool TooLong(std::string_view method, int type, const std::string& text) const;
    void Send(const std::string& message);
    void Send(const std::string& participantId, const std::string& message);
    void PutInFlight(std::optional<std::string> recipient, const std::string& message);
    void StartTimeout();
    void OnTimeout();
    void SendRepeat();
    void ConfirmMessage(const std::string& participantId, const std::string& addresseeId, int messageId);
    void SendConfirmation(const std::string& participantId, const std::string& message);
    void OnMessageConfirmed();
    void CheckSendMessageQueue();
    bool SendsAtOnce() const;
    void Enqueue(QueuedMessage message);

    // Receiving.
    // Whether one more text from that device is too much; with mMessagesMutex held.
    bool Floods(const std::string& participantId, const std::string& message) const;
    void OnFlood(const std::string& participantId);
    std::optional<ReceivedText> TakeReceivedMessage();
    void ProcessReceivedMessage(const std::string& participantId, const std::string& message);
    void ProcessConfirmation(const std::string& participantId, const std::string& myId,
                             const ReceivedMessage& confirmation, const std::string& text);
    void ProcessGameMessage(const std::string& author, const ReceivedMessage& message, const std::string& text);
    void CheckReceivedMessageQueue(const std::string& participantId);
    void Dispatch(const std::string& author, const std::string& message);

    // The host's relay of client texts to the other clients, and the ping check.
    std::optional<std::string> HostId() const;
    // The host's step for a received client text: relayed to the other clients (confirmed to its
    // author once they all have), held back while another exchange is in flight, or not relayed
    // (a single client, or a text that does not name its sender as author) and confirmed as usual.
    enum class RelayStep { NotRelayed, Relayed, HeldBack };
    RelayStep RelayIfNeeded(const std::string& participantId, const ReceivedMessage& message, const std::string& text);
    void ServerMessageForward(const std::string& fromParticipantId, const std::optional<std::string>& recipientId,
                              int messageId, const std::string& message);
    void ServerMessageForwardRepeat();
    void CheckServerMessageQueue();
    // Host: keeps a received text for when no relay or own text is in flight.
    void HoldBackForServer(const std::string& participantId, const std::string& text);
    void ProcessForwardConfirmation(const std::string& participantId, const ReceivedMessage& confirmation,
                                    std::string_view to, const std::string& text);
    // Completes the relay when every recipient still connected has confirmed it.
    bool CompleteServerForwardIfConfirmed();
    void OnServerForwardTimeout();
    void SendPing(std::string_view method, const std::vector<std::string>& recipients);
    void AnswerPing(const std::string& participantId);
    void OnPingAnswered(const std::string& participantId);
    void OnPingTimeout();
    bool IdleWithQueuedTexts() const;

    void AddLastMessage(std::string kind, std::string participantId, std::string message);

    bool mReliable = true;
    bool mRequestMessageConfirmation = true;
    mutable std::mutex mMessagesMutex;
    std::vector<ReceivedText> mMessages;  // guarded by mMessagesMutex
    std::vector<std::string> mFlooders;   // guarded by mMessagesMutex: devices whose texts are dropped
    std::vector<LastMessage> mLastMessages;
    std::optional<std::string> mLastMessage;
    std::uint32_t mLastMessageId = 0;
    std::optional<std::string> mLastMessageRecipient;
    std::vector<std::string> mLastMessageConfirmedBy;
    bool mLastMessageConfirmed = true;
    // The id the text in flight carries; a confirmation for any other id is a late one for an
    // earlier text. None when it cannot be read back.
    std::optional<int> mLastMessageSentId;
    std::vector<QueuedMessage> mMessageQueue;
    std::vector<HeldBackMessage> mReceivedMessageQueue;
    bool mIsServerForward = false;
    std::vector<std::string> mServerForwardRecipients;
    std::optional<std::string> mServerForwardMessage;
    bool mServerForwardConfirmed = true;
    std::optional<std::string> mServerForwardConfirmationTo;
    int mServerForwardConfirmationMessageId = 0;
    std::vector<std::string> mServerForwardConfirmedBy;
    std::vector<ReceivedText> mServerMessageQueue;
    Countdown mTimeoutCountdown{false, MESSAGE_TIMEOUT};
    Countdown mPingCountdown{false, PING_TIMEOUT};
    std::vector<std::string> mPingMessageRecipients;
    std::vector<std::string> mPingMessageConfirmedBy;
    std::optional<std::string> mDispatchedAuthor;
};

}  // namespace gsd
