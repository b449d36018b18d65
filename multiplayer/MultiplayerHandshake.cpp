// The handshake: hellos that give every device its id and every participant its name, what the
// host tells a newcomer, and the application version each side sends.

#include <algorithm>

#include "core/GameController.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"
#include "shell/Error.h"

namespace gsd {

namespace {

// Runs the exchange of hellos and what follows from it. A received hello enters at
// ProcessHelloMessage, which filters out repeats, stores the author's message counter, settles the
// own id and takes over the name. The host then goes on to GreetNewcomer, which answers with its
// own hello, the match data and its version, while a client replies with its version only.
// mGreetedParticipants and MyIdChecked remember what is done, so a later hello does not start the
// exchange again.
constexpr const char* SCRIPT = "Multiplayer";
using MessageKeys = MultiplayerMessage;
using Status = MultiplayerParticipant::Status;

}  // namespace

// Needs the own participant; without it the error is reported and the match is left. A missing
// communication object only means that nothing is sent.
void Multiplayer::SendHelloMessage(const std::string& recipientId) {
    if (!mMyParticipant) {
        Error(SCRIPT, "SendHelloMessage", "myParticipant-is-null");
        LeaveMatch();
        return;
    }
    MultiplayerCommunication* communication = GetScene().Find<MultiplayerCommunication>();
    if (!communication) return;
    // The recipient's id goes out twice, as the address and as YOUR_PARTICIPANT_ID, so the other
    // device learns under which id it is known here.
    communication->SendMessage(recipientId, MessageKeys::TYPE_HELLO_MESSAGE,
                               {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id},
                                {MessageKeys::PARTICIPANT_NAME, mMyParticipant->name},
                                {MessageKeys::PARTICIPANT_LAST_MESSAGE_ID, std::to_string(communication->LastMessageId())},
                                {MessageKeys::YOUR_PARTICIPANT_ID, recipientId}});
}

void Multiplayer::SendAppVersionMessage(const std::string& recipientId) {
    if (!mMyParticipant) {
        Error(SCRIPT, "SendAppVersionMessage", "myParticipant-is-null");
        LeaveMatch();
        return;
    }
    // Unlike a missing participant, a missing version does not end the match; the message is just
    // not sent.
    if (mAppInfo.version.empty()) {
        Error(SCRIPT, "SendAppVersionMessage", "app-version-is-null-or-empty", false);
        return;
    }
    MultiplayerCommunication* communication = GetScene().Find<MultiplayerCommunication>();
    if (!communication) return;
    const MessagePairs pairs = {{MessageKeys::PARTICIPANT_ID, mMyParticipant->id},
                                {MessageKeys::APP, mAppInfo.identifier},
                                {MessageKeys::APP_VERSION, mAppInfo.version}};
    // An empty recipient stands for everybody.
    if (recipientId.empty())
        communication->SendMessageToAll(MessageKeys::TYPE_APP_VERSION, pairs);
    else
        communication->SendMessage(recipientId, MessageKeys::TYPE_APP_VERSION, pairs);
}

// Only the host of a client-server match greets, and a text to one participant there ends with
// its addressee ("_mt") already.
void Multiplayer::InformAfterNewConnect(const std::string& participantId) {
    MultiplayerCommunication* communication = GetScene().Find<MultiplayerCommunication>();
    if (!communication) return;
    // The newcomer is in the list by now, so a single entry would tell it about nobody but itself.
    if (mParticipants.size() >= 2) {
        // The same three keys repeat for each participant, so their order is what keeps a group
        // together: three participants give nine pairs.
        MessagePairs list;
        for (const MultiplayerParticipant& participant : mParticipants) {
            list.push_back({MessageKeys::PARTICIPANT_ID, participant.id});
            list.push_back({MessageKeys::PARTICIPANT_NAME, participant.name});
            list.push_back({MessageKeys::PARTICIPANT_LAST_MESSAGE_ID, std::to_string(participant.lastMessageId)});
        }
        communication->SendMessage(participantId, MessageKeys::TYPE_PARTICIPANTS_INFO, list);
    }
    const GameController* game = GetScene().Find<GameController>();
    // Variant 0 is sent when the scene has no GameController.
    communication->SendMessage(participantId, MessageKeys::TYPE_GAME_VARIANT,
                               {{MessageKeys::GAME_VARIANT, std::to_string(game ? game->GameVariant() : 0)}});
    communication->SendMessage(participantId, MessageKeys::TYPE_GAME_RULES, GetGameRulesData());
}

// The peer tells this device its address, which a phone often cannot read itself. An id that is
// empty or already names another participant would make two devices one.
bool Multiplayer::AcceptOwnId(const std::string& yourId) const {
    if (yourId.empty()) return false;
    // With "A" and "B" in the list, "B" is refused and "C" accepted. An empty list accepts any id
    // that is not empty.
    return std::none_of(mParticipants.begin(), mParticipants.end(),
                        [&](const MultiplayerParticipant& p) { return p.id == yourId; });
}

void Multiplayer::ProcessHelloMessage(const std::string& participantId, const std::string& authorId,
                                      const ReceivedMessage& message) {
    const bool clientServer = communicationArchitecture == CommunicationArchitecture::ClientServer;
    if (communicationRole == CommunicationRole::Client) {
        // A client settles its id with one hello; later ones are dropped before they can touch a
        // counter or a name.
        if (MyIdChecked) return;
        const std::optional<std::string> host = HostId();
        // A hello written by someone other than the host is ignored. The test is skipped when the
        // author or the host is not known.
        if (!authorId.empty() && host && *host != authorId) return;
    }
    // The host answers each device's first hello; a repeat (its confirmation was lost) was
    // confirmed again by the delivery layer and needs nothing more.
    const bool host = clientServer && communicationRole == CommunicationRole::Server;
    if (host && std::find(mGreetedParticipants.begin(), mGreetedParticipants.end(), participantId) !=
                    mGreetedParticipants.end())
        return;

    const std::string name(message.First(MessageKeys::PARTICIPANT_NAME).value_or(""));
    // A missing counter is parsed as an empty text. If no number comes out, the match is left
    // before anything has been changed.
    const std::optional<int> lastMessageId =
        ParseInt32(message.First(MessageKeys::PARTICIPANT_LAST_MESSAGE_ID).value_or(""));
    if (!lastMessageId) {
        Error("MultiplayerCommunication", "ProcessReceivedMessage", "hello-message-last-message-id-parse-error");
        LeaveMatch();
        return;
    }
    MultiplayerParticipant* author = GetParticipant(authorId);
    if (!author || !mMyParticipant) return;
    // Has to be stored before GreetNewcomer runs, which passes this counter on to the other
    // participants.
    author->lastMessageId = *lastMessageId;

    const std::string yourId(message.First(MessageKeys::YOUR_PARTICIPANT_ID).value_or(""));
    // If the own id is "x" and the hello says "y", "y" is taken over, provided no hello was
    // processed before and no other participant has it. In the other cases the own id stays, the
    // mismatch is reported and the handshake goes on.
    if (yourId != mMyParticipant->id) {
        if (MyIdChecked)
            Error("MultiplayerMessageProcessing", "ProcessReceivedMessage",
                  "participantConnected-myId-already-checked-and-still-not-equals");
        else if (AcceptOwnId(yourId))
            mMyParticipant->id = yourId;
        else
            Error("MultiplayerMessageProcessing", "ProcessReceivedMessage",
                  "hello-message-your-participant-id-invalid;\r\nypi-" + yourId, false);
    }
    // Set whichever branch ran, so the first hello to get this far decides about the own id.
    MyIdChecked = true;

    // The name must be in place before the greeting, because InformAfterNewConnect reads the names
    // from the participant list. Online, the name in the hello is not used.
    if (technology != Technology::Online) SetParticipantName(participantId, name);
    if (host)
        GreetNewcomer(participantId, name);
    else if (clientServer)
        SendAppVersionMessage(participantId);
}

void Multiplayer::GreetNewcomer(const std::string& participantId, const std::string& name) {
    // Recorded before anything is sent, so a repeated hello from this device finds the entry and
    // is not answered again.
    mGreetedParticipants.push_back(participantId);
    SendHelloMessage(participantId);
    InformAfterNewConnect(participantId);
    SendAppVersionMessage(participantId);
    const MultiplayerParticipant* newcomer = GetParticipant(participantId);
    // With one participant connected there is nobody else to tell about the newcomer. The lookup
    // supplies the counter that ProcessHelloMessage has just stored.
    if (mConnectedParticipantsCount >= 2 && newcomer)
        if (auto* communication = GetScene().Find<MultiplayerCommunication>())
            communication->SendMessageToAll(
                MessageKeys::TYPE_PARTICIPANT_CONNECTED,
                {{MessageKeys::PARTICIPANT_ID, participantId},
                 {MessageKeys::PARTICIPANT_NAME, name},
                 {MessageKeys::PARTICIPANT_LAST_MESSAGE_ID, std::to_string(newcomer->lastMessageId)}});
    // Comes last, so a lobby that now asks AreAllParticipantsGreeted finds the newcomer counted.
    // There may be no lobby to tell.
    if (MatchLobby* lobby = FindMatchLobby(GetScene(), technology)) lobby->HostParticipantGreeted();
}

// Participants that are not in status Connected do not hold up the result: with "A" greeted and
// "B" not, it is false while "B" is connected and true otherwise. An empty list gives true.
bool Multiplayer::AreAllParticipantsGreeted() const {
    return std::all_of(mParticipants.begin(), mParticipants.end(), [&](const MultiplayerParticipant& p) {
        return p.status != Status::Connected ||
               std::find(mGreetedParticipants.begin(), mGreetedParticipants.end(), p.id) != mGreetedParticipants.end();
    });
}

}  // namespace gsd
