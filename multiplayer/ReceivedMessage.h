#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace gsd {

struct MessageReading;

// A text received from a peer, read as a message: its type, its id and its keys. The text is
// untrusted; reading never fails in any other way than by returning the report tags.
class ReceivedMessage {
public:
    // Parses the text and reads its type and, with `withId`, its id (else the id is 0). A text
    // longer than MultiplayerMessage::MAX_TEXT_LENGTH is refused unparsed.
    static MessageReading Read(std::string_view text, bool withId);

    ReceivedMessage(ReceivedMessage&&) noexcept;
    ReceivedMessage& operator=(ReceivedMessage&&) noexcept;
    ~ReceivedMessage();

    int Type() const { return mType; }
    int Id() const { return mId; }

    // The text of the first key element of that name; nothing when there is none. The view lives
    // as long as this message.
    std::optional<std::string_view> First(const char* key) const;
    // The texts of every key element of that name, in document order.
    std::vector<std::string_view> All(const char* key) const;

private:
    ReceivedMessage(std::unique_ptr<pugi::xml_document> document, int type, int id);
    pugi::xml_node Root() const;

    std::unique_ptr<pugi::xml_document> mDocument;
    int mType;
    int mId;
};

struct MessageReading {
    std::optional<ReceivedMessage> message;
    std::vector<std::string> errors;  // report tags, in order, when there is no message
};

// A whole decimal 32-bit integer ("-" allowed, nothing else around it); nothing when it is not one.
std::optional<int> ParseInt32(std::string_view text);

}  // namespace gsd
