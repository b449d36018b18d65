#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gsd {

// The key names and type numbers of the messages two devices exchange. Building and reading the
// texts is done by MultiplayerCommunication and ReceivedMessage.
class MultiplayerMessage {
public:
    MultiplayerMessage() = default;

    // The longest text, in bytes, a device sends or reads. No message of the game comes near it.
    static constexpr std::size_t MAX_TEXT_LENGTH = 65536;

    static constexpr const char* MESSAGE = "m";
    static constexpr const char* MESSAGE_ID = "_i";
    static constexpr const char* MESSAGE_TYPE = "_t";
    static constexpr const char* MESSAGE_FROM = "_mf";
    static constexpr const char* MESSAGE_TO = "_mt";
    static constexpr const char* PARTICIPANT_ID = "pi";
    static constexpr const char* PARTICIPANT_NAME = "pn";
    static constexpr const char* PARTICIPANT_SELECTED_PLAYER_ID = "pspi";
    static constexpr const char* PARTICIPANT_COLOR_INDEX = "pci";
    static constexpr const char* PARTICIPANT_LAST_MESSAGE_ID = "plmi";
    static constexpr const char* YOUR_PARTICIPANT_ID = "ypi";
    static constexpr const char* CHAT_MESSAGE = "chm";
    static constexpr const char* APP = "a";
    static constexpr const char* APP_VERSION = "av";
    static constexpr const char* SHIPS_PLACEMENT_SHIP_DATA = "spsd";
    static constexpr const char* SHOT_ROW = "sr";
    static constexpr const char* SHOT_COLUMN = "sc";
    // Shared with the maker's other games; no message of this one carries them.
    static constexpr const char* GAME_VARIANT = "gv";
    static constexpr const char* GAME_RULES_PLAYERS_TURN_ALTERNATION = "grpta";
    static constexpr const char* GAME_RULES_MULTIPLE_PIECE_CAPTURE = "grmpc";
    static constexpr const char* GAME_RULES_PASSING_PIECES_CAPTURE_FORFEITURE = "grppcf";

    static constexpr int TYPE_MESSAGE_CONFIRMATION = 0;
    static constexpr int TYPE_HELLO_MESSAGE = 1;
    static constexpr int TYPE_BYE_MESSAGE = 2;
    static constexpr int TYPE_PING_MESSAGE = 3;
    static constexpr int TYPE_PING_MESSAGE_CONFIRMATION = 4;
    static constexpr int TYPE_PARTICIPANT_CONNECTED = 5;
    static constexpr int TYPE_PARTICIPANT_READY = 6;
    static constexpr int TYPE_PARTICIPANT_DISCONNECTED = 7;
    static constexpr int TYPE_PARTICIPANT_SELECTED_PLAYER_ID = 8;
    static constexpr int TYPE_PARTICIPANT_SELECTED_PLAYER_ID_CONFLICT = 9;
    static constexpr int TYPE_PARTICIPANT_NAME = 10;
    static constexpr int TYPE_PARTICIPANT_COLOR = 11;
    static constexpr int TYPE_PARTICIPANT_COLOR_CONFLICT = 12;
    static constexpr int TYPE_PARTICIPANTS_INFO = 13;
    static constexpr int TYPE_HOST_STARTS_MATCH = 14;
    static constexpr int TYPE_HOST_STARTS_GAME = 15;
    static constexpr int TYPE_REMATCH_REQUEST = 16;
    static constexpr int TYPE_CHAT_MESSAGE = 17;
    static constexpr int TYPE_APP_VERSION = 18;
    static constexpr int TYPE_SHIPS_PLACEMENT = 31;
    static constexpr int TYPE_SHOT_ON_POSITION = 32;
    static constexpr int TYPE_GAME_VARIANT = 33;
    static constexpr int TYPE_GAME_RULES = 34;
    // The one number that stands for no type. Types 19 to 30 and every other number mean nothing,
    // yet their texts are delivered and confirmed like any other: a newer peer may send them.
    static constexpr int TYPE_NOT_DEFINED = -1;
};

// One [key, value] pair of a message under construction; the list order is the wire order and keys
// may repeat.
struct MessagePair {
    std::string key;
    std::string value;

    friend bool operator==(const MessagePair&, const MessagePair&) = default;
};
using MessagePairs = std::vector<MessagePair>;

}  // namespace gsd
