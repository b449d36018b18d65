/*
 * Applies one message from a peer to the match of the running scene. ProcessMessage parses the
 * text, asks the communication object who wrote it and hands both to a short-lived MessageEffect,
 * whose Apply picks a handler by message type. A handler reads its keys, tests the author with
 * FromHost, FromParticipant or FromOpponent where the type calls for it, and then acts on the
 * match, the lobby or the game. Refusals go through Drop, which reports them; the handler itself
 * has to stop. Scene objects are looked up when needed, and a missing one skips that part of the
 * effect.
 */
#include "multiplayer/MultiplayerMessageProcessing.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"
#include "shell/Error.h"
#include "shell/Prefs.h"
#include "shell/Toast.h"

namespace gsd {

namespace {

constexpr const char* PROCESSING = "MultiplayerMessageProcessing";
constexpr const char* MULTIPLAYER = "Multiplayer";
constexpr const char* METHOD = "ProcessMessage";

using Keys = MultiplayerMessage;
using Technology = MultiplayerMatch::Technology;
using Role = MultiplayerMatch::CommunicationRole;

// A whole decimal number with "." as the decimal point, as the versions of this application are written.
std::optional<double> ParseVersion(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes no leading space, plus sign or exponent. It stops at
    // the first character that does not fit, so the end has to be compared: "1.25" gives 1.25,
    // while "1.2.3" stops at the second point and gives nothing.
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// The parts are views into the text, which has to outlive them. Empty parts are kept: "4;;7" gives
// "4", "" and "7", a trailing separator adds an empty last part, and an empty text gives one empty
// part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The effect of one received message on the match of the running scene.
class MessageEffect {
public:
    MessageEffect(Multiplayer& match, const ReceivedMessage& message, const std::string& text,
                  const std::optional<std::string>& author)
        : mMatch(match), mMessage(message), mText(text), mAuthor(author),
          mGame(match.GetScene().Find<GameController>()) {}

    void Apply() {
        switch (mMessage.Type()) {
            case Keys::TYPE_PARTICIPANT_CONNECTED: ParticipantConnected(); break;
            case Keys::TYPE_PARTICIPANT_READY: ParticipantReady(); break;
            case Keys::TYPE_PARTICIPANT_DISCONNECTED: ParticipantDisconnected(); break;
            case Keys::TYPE_PARTICIPANT_SELECTED_PLAYER_ID: SelectedPlayerId(); break;
            case Keys::TYPE_PARTICIPANT_SELECTED_PLAYER_ID_CONFLICT: SelectedPlayerIdConflict(); break;
            case Keys::TYPE_PARTICIPANT_NAME: ParticipantName(); break;
            case Keys::TYPE_PARTICIPANTS_INFO: ParticipantsInfo(); break;
            case Keys::TYPE_HOST_STARTS_MATCH: HostStartsMatch(); break;
            case Keys::TYPE_HOST_STARTS_GAME: HostStartsGame(); break;
            case Keys::TYPE_REMATCH_REQUEST: RematchRequest(); break;
            case Keys::TYPE_CHAT_MESSAGE: ChatMessage(); break;
            case Keys::TYPE_APP_VERSION: AppVersion(); break;
            case Keys::TYPE_SHIPS_PLACEMENT: ShipsPlacement(); break;
            case Keys::TYPE_SHOT_ON_POSITION: ShotOnPosition(); break;
            case Keys::TYPE_GAME_VARIANT: GameVariant(); break;
            default: break;  // the colours and the rules mean nothing here
        }
    }

private:
    // A missing key and an empty one both come back as "". ParseInt32 refuses "", so number keys
    // need no separate test for absence; handlers that must tell the two apart call First
    // themselves.
    std::string Text(const char* key) const { return std::string(mMessage.First(key).value_or("")); }
    std::string ParticipantId() const { return Text(Keys::PARTICIPANT_ID); }
    bool IsDeviceTechnology() const {
        return mMatch.technology == Technology::Bluetooth || mMatch.technology == Technology::Wifi;
    }
    // Null when the scene has no lobby for this technology, so callers test the result before
    // using it.
    MatchLobby* Lobby() const { return FindMatchLobby(mMatch.GetScene(), mMatch.technology); }
    // Reports and nothing more: the caller has to return by itself. LastMessageId relies on this
    // and carries on with a default after its report.
    void Drop(const char* script, const std::string& tag, bool toast = true) const {
        Error(script, METHOD, tag, toast);
    }

    // A message only the host sends: on a client it must come from the host, and the host itself
    // never receives one.
    bool FromHost() const {
        // The author is compared only in a client-server match and when the delivery layer named
        // one; in other cases the message passes.
        if (mMatch.communicationArchitecture != MultiplayerMatch::CommunicationArchitecture::ClientServer || !mAuthor)
            return true;
        if (mMatch.communicationRole != Role::Server && mMatch.HostId() == *mAuthor) return true;
        Drop(PROCESSING, "message-not-from-host;\r\nauthor-" + *mAuthor + ";message-" + mText, false);
        return false;
    }
    // A message a participant sends about itself names itself in "pi".
    bool FromParticipant(const std::string& participantId) const {
        // Handlers call this before they touch the participant, so that when A is the author, a
        // text whose id is B changes nothing about B.
        if (!mAuthor || *mAuthor == participantId) return true;
        Drop(PROCESSING, "participant-is-not-author;\r\nauthor-" + *mAuthor + ";message-" + mText, false);
        return false;
    }
    // The fleet and the shots of the match come from the other participant holding a slot: a
    // watching client or a stranger moves no ship and fires no shot. The slot numbers themselves
    // are not compared: a rematch hands the first move to the loser by swapping the board's player
    // numbers, not the participants' slots.
    bool FromOpponent(const char* what) const {
        // Without a game there is nothing to protect from a wrong author. ShipsPlacement then
        // still parses its data but places no ship.
        if (!mAuthor || !mGame) return true;
        const MultiplayerParticipant* author = mMatch.GetParticipant(*mAuthor);
        // Slot 0 stands for "no player selected", so a participant who is merely connected fails
        // here just as an unknown author does.
        if (author && author != mMatch.MyParticipant() && author->selectedPlayerId > 0) return true;
        Drop(PROCESSING, std::string(what) + "-not-from-opponent;\r\nauthor-" + *mAuthor, false);
        return false;
    }
    // Toasts are cleared first so that an earlier "is ready" notice does not stay over the
    // starting game.
    void StartGameWhenAllReady() const {
        if (Toast* toast = mMatch.GetScene().Find<Toast>()) toast->Clear();
        if (mGame) mGame->StartGame();
        if (auto* analytics = mMatch.GetScene().Find<AnalyticsPort>())
            analytics->LogEvent(std::string("Multiplayer-") + ToString(mMatch.technology), "action", "StartGame");
    }
    // An unreadable number is reported but does not reject the participant: 0, the value a new
    // MultiplayerParticipant starts with, takes its place.
    int LastMessageId(std::string_view text, const char* tag) const {
        if (const std::optional<int> id = ParseInt32(text)) return *id;
        Drop(PROCESSING, tag);
        return 0;
    }
    // Returns true when the participant is listed afterwards or already was, false for an empty
    // id. It is shared by the news of one newcomer and by the host's full list, which may arrive
    // in either order.
    bool AddParticipant(const std::string& id, const std::string& name, int lastMessageId) const {
        if (id.empty()) {
            Drop(PROCESSING, "participant-id-is-null-or-empty;\r\nmessage-" + mText, false);
            return false;
        }
        // The host's list and its news of a newcomer may both name the same client. The entry
        // already held keeps its numbering, which relayed texts may have moved on since, and takes
        // the later name: the list may have been written before the newcomer's hello named it.
        if (const MultiplayerParticipant* known = mMatch.GetParticipant(id);
            known && known->status == MultiplayerParticipant::Status::Connected) {
            if (known->name != name) mMatch.SetParticipantName(id, name);
            return true;
        }
        // Reached for an unknown id and also for one that is listed as disconnected, so a
        // returning client goes through the same connection steps as a new one.
        if (MatchLobby* lobby = Lobby()) lobby->ClientAddConnectedDevice(name);
        mMatch.OnParticipantConnected(id, name, lastMessageId);
        return true;
    }

    void ParticipantConnected() const {
        // The technology is tested first, so an online match ignores the message silently instead
        // of reporting a wrong author.
        if (mMatch.technology == Technology::Online || !FromHost()) return;
        const std::string id = ParticipantId();
        const std::string name = Text(Keys::PARTICIPANT_NAME);
        const int lastMessageId = LastMessageId(Text(Keys::PARTICIPANT_LAST_MESSAGE_ID),
                                                "ParticipantConnected-last-message-id-parse-error");
        const MultiplayerParticipant* me = mMatch.MyParticipant();
        // Without its own participant this device cannot tell whether the id in the message is its
        // own, so it gives up the match instead of risking listing itself among the others.
        if (!me) {
            Drop(PROCESSING, "ParticipantConnected-my-participant-null;\r\nmessage-" + mText);
            mMatch.LeaveMatch();
            return;
        }
        // The host's news can name this very device, which must not be added as another
        // participant.
        if (me->id != id) AddParticipant(id, name, lastMessageId);
    }

    void ParticipantReady() const {
        const std::string id = ParticipantId();
        if (!FromParticipant(id)) return;
        const MultiplayerParticipant* participant = mMatch.GetParticipant(id);
        if (!participant) return Drop(MULTIPLAYER, "ParticipantReady-participant-null");
        // Readiness counts only after a slot is chosen; otherwise the game could start with a
        // participant who plays no side.
        if (participant->selectedPlayerId == 0) return Drop(PROCESSING, "participant-ready-but-no-selected-player");
        // The name is copied before the match changes, so the toast below does not depend on the
        // pointer after OnParticipantReady.
        const std::string name = participant->name;
        mMatch.OnParticipantReady(id);
        // The message that completes the set starts the game. Until then it only tells the user
        // who is ready.
        if (mMatch.allParticipantsReadyToPlay())
            StartGameWhenAllReady();
        else
            ShowToast(name + " is ready", Toast::DURATION_SHORT);
    }

    void ParticipantDisconnected() const {
        if (mMatch.technology == Technology::Online || !FromHost()) return;
        const std::string id = ParticipantId();
        const MultiplayerParticipant* participant = mMatch.GetParticipant(id);
        // This device's own entry is refused like an unknown one: the host's message removes other
        // participants, not the receiver.
        if (!participant || participant == mMatch.MyParticipant())
            return Drop(PROCESSING, "ParticipantDisconnected-participant-null;\r\nparticipantId-" + id, false);
        // Copied before OnParticipantDisconnected, because the lobby removes its row by name and
        // the participant pointer is not relied on after that call.
        const std::string name = participant->name;
        mMatch.OnParticipantDisconnected(id);
        // The lobby's list of devices is kept in step only while the match is being set up.
        if (mMatch.state == MultiplayerMatch::State::MatchSetup)
            if (MatchLobby* lobby = Lobby()) lobby->ClientRemoveConnectedDevice(name);
    }

    void SelectedPlayerId() const {
        const std::string id = ParticipantId();
        if (!FromParticipant(id)) return;
        const std::optional<int> slot = ParseInt32(Text(Keys::PARTICIPANT_SELECTED_PLAYER_ID));
        if (!slot) return Drop(MULTIPLAYER, "ParticipantSelectedPlayerId-parse-error");
        const MultiplayerParticipant* me = mMatch.MyParticipant();
        // The slot this device already holds wins over the sender's choice. If this device holds
        // 1, a message with 1 is answered as a conflict and not recorded, while a 2 is recorded.
        // The test for a slot above 0 lets two participants both have no selection without a
        // conflict.
        if (*slot > 0 && me && *slot == me->selectedPlayerId) {
            ShowToast("Selected player conflict", Toast::DURATION_SHORT);
            mMatch.ParticipantSelectedPlayerConflict(id, *slot);
        } else {
            mMatch.SetParticipantSelectedPlayer(id, *slot);
        }
    }

    void SelectedPlayerIdConflict() const {
        // The number is parsed to reject a malformed text; its value is not used afterwards.
        const std::optional<int> slot = ParseInt32(Text(Keys::PARTICIPANT_SELECTED_PLAYER_ID));
        if (!slot) return Drop(MULTIPLAYER, "ParticipantSelectedPlayerIdConflict-parse-error");
        const MultiplayerParticipant* me = mMatch.MyParticipant();
        // Here the id names the participant whose choice clashed, not the sender, so
        // FromParticipant does not fit. When it is this device, its selection goes back to 0 and
        // the user has to choose again.
        if (me && ParticipantId() == me->id) {
            ShowToast("Selected player conflict", Toast::DURATION_SHORT);
            mMatch.SetMyParticipantSelectedId(0);
        }
    }

    void ParticipantName() const {
        const std::string id = ParticipantId();
        if (!FromParticipant(id)) return;
        // First is used instead of Text so that a missing name is dropped while an empty one is
        // still passed on.
        const std::optional<std::string_view> name = mMessage.First(Keys::PARTICIPANT_NAME);
        if (!name) return Drop(PROCESSING, "ParticipantName-name-null;\r\nmessage-" + mText, false);
        mMatch.SetParticipantName(id, std::string(*name));
    }

    void ParticipantsInfo() const {
        if (mMatch.technology == Technology::Online || !FromHost()) return;
        const std::vector<std::string_view> ids = mMessage.All(Keys::PARTICIPANT_ID);
        const std::vector<std::string_view> names = mMessage.All(Keys::PARTICIPANT_NAME);
        const std::vector<std::string_view> lastIds = mMessage.All(Keys::PARTICIPANT_LAST_MESSAGE_ID);
        // The three lists are matched by position, so entry i takes its id, name and number from
        // index i. With two ids, two names and one number there is no telling whose number it is,
        // and the whole message is dropped before anyone is added.
        if (ids.size() != names.size() || ids.size() != lastIds.size())
            return Drop(PROCESSING, "ParticipantsInfo-lists-differ;\r\nmessage-" + mText, false);
        const MultiplayerParticipant* me = mMatch.MyParticipant();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The host's list includes this device, which is kept out of the other participants.
            // When its own participant is not known, no entry is skipped.
            if (me && ids[i] == me->id) continue;
            const int lastMessageId = LastMessageId(lastIds[i], "HostParticipantConnected-last-message-id-parse-error");
            AddParticipant(std::string(ids[i]), std::string(names[i]), lastMessageId);
        }
    }

    void HostStartsMatch() const {
        if (!FromHost()) return;
        // Hiding the panel is optional; the match starts whether or not a lobby is found.
        if (MatchLobby* lobby = Lobby()) lobby->HideClientPanel(IsDeviceTechnology());
        mMatch.StartMatch();
    }

    void HostStartsGame() const {
        if (!FromHost()) return;
        // Takes effect only while the setup screen is in the scene; elsewhere the message is
        // ignored without a report.
        if (auto* setup = mMatch.GetScene().Find<MultiplayerGameSetupScreen>()) setup->StartGame();
    }

    void RematchRequest() const {
        const std::string id = ParticipantId();
        if (!FromParticipant(id)) return;
        // A rematch request uses the same ready mark as the start of a game, so the request that
        // completes the set triggers Rematch and earlier ones just show a toast. Unlike
        // ParticipantReady, no selected slot is asked for here.
        mMatch.OnParticipantReady(id);
        const MultiplayerParticipant* participant = mMatch.GetParticipant(id);
        if (mMatch.allParticipantsReadyToPlay()) {
            if (mGame) mGame->Rematch();
        } else if (participant) {
            ShowToast(participant->name + " wants rematch", Toast::DURATION_SHORT);
        } else {
            Drop(MULTIPLAYER, "RematchRequest-participant-null");
        }
    }

    void ChatMessage() const {
        const std::optional<std::string_view> line = mMessage.First(Keys::CHAT_MESSAGE);
        if (!line) return Drop(PROCESSING, "ChatMessage-text-null", false);
        if (auto* chat = mMatch.GetScene().Find<MatchChat>()) chat->AddMessage(std::string(*line));
    }

    void AppVersion() const {
        const ApplicationInfo& app = mMatch.AppInfo();
        // Without a version of its own this device has nothing to compare, so the peer's text is
        // not examined further.
        if (app.version.empty()) return Drop(PROCESSING, "app-version-is-null-or-empty", false);
        const std::string id = ParticipantId();
        if (!FromParticipant(id)) return;
        const MultiplayerParticipant* participant = mMatch.GetParticipant(id);
        if (!participant) return Drop(PROCESSING, "app-version-participant-is-null", false);
        const std::string name = participant->name;
        const bool deviceHost = IsDeviceTechnology() && mMatch.communicationRole == Role::Server;
        // A different application identifier makes the version numbers incomparable: a device host
        // shows the participant with no version, and no panel appears. A text without the key goes
        // on to the version comparison.
        if (const std::optional<std::string_view> other = mMessage.First(Keys::APP); other && *other != app.identifier) {
            if (deviceHost)
                if (MatchLobby* lobby = Lobby()) lobby->HostSetParticipantAppVersion(name, std::nullopt);
            return;
        }
        const std::string version = Text(Keys::APP_VERSION);
        const std::optional<double> peerVersion = ParseVersion(version);
        if (!peerVersion) return Drop(MULTIPLAYER, "app-version-parse-error", false);
        // The lobby gets the version once it is known to be a number, and before the equality
        // test, so that a matching version is shown as well.
        if (deviceHost)
            if (MatchLobby* lobby = Lobby()) lobby->HostSetParticipantAppVersion(name, version);
        if (version == app.version) return;
        const std::optional<double> ownVersion = ParseVersion(app.version);
        if (!ownVersion) return;
        // A newer peer brings up the panel regardless of the stored preference, which silences
        // only the other case. With own version 1.4, a peer at 1.5 shows it with true; a peer at
        // 1.3 shows it with false unless the preference is set.
        if (*peerVersion > *ownVersion)
            mMatch.ShowDifferentAppVersionPanel(name, true);
        else if (!Prefs::Load(Multiplayer::PREF_APP_VERSION_IGNORE_DIALOG, false))
            mMatch.ShowDifferentAppVersionPanel(name, false);
    }

    // The host's variant; a text without one (an older host) leaves the client's as it is.
    void GameVariant() const {
        // The role is tested first, so a device that is not a client ignores the message without a
        // report.
        if (mMatch.communicationRole != Role::Client || !FromHost()) return;
        const std::optional<std::string_view> text = mMessage.First(Keys::GAME_VARIANT);
        if (!text) return;
        const std::optional<int> variant = ParseInt32(*text);
        if (!variant) return Drop(PROCESSING, "GameVariant-parse-error;\r\nmessage-" + mText, false);
        mMatch.OnChangeGameVariant(*variant);
    }

    void ShipsPlacement() const {
        if (!FromOpponent("ShipsPlacement")) return;
        // Ships are handled one by one: a malformed entry is reported and skipped, and the others
        // in the same message are still placed.
        for (const std::string_view data : mMessage.All(Keys::SHIPS_PLACEMENT_SHIP_DATA)) {
            const std::vector<std::string_view> parts = Split(data, ';');
            std::optional<int> values[4];
            // Four numbers are needed and further parts are ignored: "3;4;5;1" and "3;4;5;1;9"
            // both give 3, 4, 5 and 1, while "3;4;5" is refused.
            bool complete = parts.size() >= 4;
            // The loop ends at the first part that is no integer, so the values are dereferenced
            // below only when the four are set.
            for (std::size_t i = 0; complete && i < 4; ++i) complete = (values[i] = ParseInt32(parts[i])).has_value();
            if (!complete) {
                Drop(PROCESSING, "ShipsPlacement-ship-data-parse-error;\r\ndata-" + std::string(data), false);
                continue;
            }
            if (mGame) mGame->MultiplayerSetOpponentShip(*values[0], *values[1], *values[2], *values[3]);
        }
    }

    void ShotOnPosition() const {
        const std::optional<int> row = ParseInt32(Text(Keys::SHOT_ROW));
        if (!row) return Drop(MULTIPLAYER, "ShotOnPosition-row-parse-error");
        const std::optional<int> col = ParseInt32(Text(Keys::SHOT_COLUMN));
        if (!col) return Drop(MULTIPLAYER, "MovePiece-col-parse-error");
        if (!mGame) return;
        // A square is fired at once: a repeat would count its hit twice and could sink a ship
        // that was never hit everywhere; outside a game nothing is fired at.
        if (mGame->gameState != GameController::GameState::Running)
            return Drop(PROCESSING, "ShotOnPosition-game-not-running", false);
        if (!FromOpponent("ShotOnPosition")) return;
        // Contains comes first so that the state is looked up only for a position on the board.
        if (mGame->mySquareState.Contains(*row, *col) &&
            mGame->mySquareState(*row, *col) != GameController::SQUARE_EMPTY)
            return Drop(PROCESSING,
                        "ShotOnPosition-square-already-fired;\r\nrow-" + std::to_string(*row) + ";col-" +
                            std::to_string(*col),
                        false);
        mGame->MultiplayerShotOnPosition(*row, *col);
    }

    // These references point at the arguments of ProcessMessage and its locals, so the object must
    // not outlive that call.
    Multiplayer& mMatch;
    const ReceivedMessage& mMessage;
    const std::string& mText;
    const std::optional<std::string>& mAuthor;
    // Null when the running scene has no game; the handlers test it before use.
    GameController* mGame;
};

}  // namespace

MultiplayerMessageProcessing& MultiplayerMessageProcessing::Instance() {
    // Created on the first call and kept until the program ends, so a scene may hold the reference
    // for its whole life.
    static MultiplayerMessageProcessing instance;
    return instance;
}

void MultiplayerMessageProcessing::ProcessMessage(const std::string& message) {
    Multiplayer* match = Multiplayer::Instance();
    if (!match) return;
    // The id is not asked for: no handler here uses it, and a text without one is still accepted.
    MessageReading reading = ReceivedMessage::Read(message, false);
    if (!reading.message) {
        for (const std::string& tag : reading.errors) Error(PROCESSING, METHOD, tag);
        return;
    }
    // The delivery layer names the participant that wrote the text; a call from elsewhere has none.
    const MultiplayerCommunication* communication = match->GetScene().Find<MultiplayerCommunication>();
    // Without a communication object the author stays unknown, and the author checks then let the
    // message pass.
    const std::optional<std::string> author = communication ? communication->DispatchedAuthor() : std::nullopt;
    // The parsed message is a local that outlives this statement, so the views the handlers take
    // from it stay valid throughout Apply.
    MessageEffect(*match, *reading.message, message, author).Apply();
}

}  // namespace gsd
