// The message format: the header of a message, its wire text and its bytes.

#include <pugixml.hpp>

#include "multiplayer/MultiplayerCommunication.h"

namespace gsd {

namespace {

class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : mOut(out) {}
    void write(const void* data, std::size_t size) override { mOut.append(static_cast<const char*>(data), size); }

private:
    std::string& mOut;
};

constexpr unsigned int WRITE_OPTIONS =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags;

constexpr char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";

// How many bytes the UTF-8 sequence starting with `lead` has, and the range its second byte must
// lie in (which rules out overlong forms, surrogates and values above U+10FFFF); 0 for a byte
// that cannot start one.
struct SequenceShape {
    int length;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

SequenceShape ShapeOf(std::uint8_t lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

MessagePairs MultiplayerCommunication::PrepareMessage(int type, bool withMessageId) {
    MessagePairs pairs;
    if (mReliable) {
        if (withMessageId) ++mLastMessageId;
        pairs.push_back({MultiplayerMessage::MESSAGE_ID, withMessageId ? std::to_string(mLastMessageId) : "0"});
    }
    pairs.push_back({MultiplayerMessage::MESSAGE_TYPE, std::to_string(type)});
    // A client's texts reach the others through the host, so they name their author.
    MultiplayerMatch* match = Match();
    if (match && match->GetCommunicationArchitecture() == MultiplayerMatch::CommunicationArchitecture::ClientServer &&
        match->GetCommunicationRole() == MultiplayerMatch::CommunicationRole::Client) {
        if (const MultiplayerParticipant* me = match->MyParticipant())
            pairs.push_back({MultiplayerMessage::MESSAGE_FROM, me->id});
    }
    return pairs;
}

std::string MultiplayerCommunication::BuildMessage(const MessagePairs& args) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(MultiplayerMessage::MESSAGE);
    for (const MessagePair& pair : args) {
        pugi::xml_node element = root.append_child(pair.key.c_str());
        if (!pair.value.empty()) element.append_child(pugi::node_pcdata).set_value(pair.value.c_str());
    }
    std::string text;
    StringWriter writer(text);
    document.save(writer, "", WRITE_OPTIONS, pugi::encoding_utf8);
    return text;
}

std::vector<std::uint8_t> MultiplayerCommunication::GetBytes(std::string_view data) {
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::string MultiplayerCommunication::GetString(std::span<const std::uint8_t> data) {
    std::string text;
    text.reserve(data.size());
    std::size_t i = 0;
    while (i < data.size()) {
        const SequenceShape shape = ShapeOf(data[i]);
        if (shape.length == 1) {
            text += static_cast<char>(data[i++]);
            continue;
        }
        // Take the longest valid beginning of the sequence; an invalid or cut one becomes one
        // replacement character.
        std::size_t taken = 1;
        bool complete = false;
        if (shape.length > 1 && i + 1 < data.size() && data[i + 1] >= shape.secondLow &&
            data[i + 1] <= shape.secondHigh) {
            taken = 2;
            while (taken < static_cast<std::size_t>(shape.length) && i + taken < data.size() &&
                   (data[i + taken] & 0xC0) == 0x80)
                ++taken;
            complete = taken == static_cast<std::size_t>(shape.length);
        }
        if (complete)
            text.append(reinterpret_cast<const char*>(&data[i]), taken);
        else
            text += REPLACEMENT_CHARACTER;
        i += taken;
    }
    return text;
}

}  // namespace gsd
