/*
 * Parses a peer's text with pugixml and offers its keys as views into the parsed document. Read is
 * the one way to get a message: it checks the length and characters, then the XML, then the flat
 * shape, then the type and optionally the id, and stops at the first failure with its report tags.
 * First and All can therefore rely on a proper root element.
 */
#include "multiplayer/ReceivedMessage.h"

#include <pugixml.hpp>

#include <charconv>

#include "multiplayer/MultiplayerMessage.h"

namespace gsd {

namespace {

// No DTD handling (pugixml never expands entities of one), no line-end rewriting, and a value
// made of spaces stays a value.
constexpr unsigned int PARSE_OPTIONS = pugi::parse_escapes | pugi::parse_cdata | pugi::parse_ws_pcdata;

const std::string LOAD_FAILED = "load-xml-exception-";

MessageReading Refused(std::vector<std::string> errors) { return {std::nullopt, std::move(errors)}; }

// The message is a flat list of keys below one root; anything else is not ours.
std::optional<std::string> ShapeFault(const pugi::xml_document& document) {
    // The parser accepts several top-level elements, but document_element gives just the first, so
    // a second one would go unnoticed without this count.
    int roots = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) ++roots;
    if (roots > 1) return "more than one root element";
    // Two levels are enough: deeper nesting cannot exist without an element at the second level,
    // which is already refused.
    for (pugi::xml_node key = document.document_element().first_child(); key; key = key.next_sibling())
        for (pugi::xml_node inner = key.first_child(); inner; inner = inner.next_sibling())
            if (inner.type() == pugi::node_element) return "element nested in a key";
    return std::nullopt;
}

// A missing key and a text that is no integer look the same to the caller, which reports one tag
// for both.
std::optional<int> ReadInt(const pugi::xml_node& root, const char* key) {
    const pugi::xml_node element = root.child(key);
    if (!element) return std::nullopt;
    return ParseInt32(element.child_value());
}

}  // namespace

std::optional<int> ParseInt32(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // The range and the end are both checked: "-12" gives -12, "12a" stops before the end, and
    // "2147483648" is out of range. An empty text, a leading space and a plus sign are refused
    // too.
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

MessageReading ReceivedMessage::Read(std::string_view text, bool withId) {
    constexpr std::size_t MAX_LENGTH = MultiplayerMessage::MAX_TEXT_LENGTH;
    if (text.size() > MAX_LENGTH)
        return Refused({LOAD_FAILED + "text longer than " + std::to_string(MAX_LENGTH) + " bytes"});
    // pugixml hands out values as zero-terminated strings, so a NUL inside one would cut it short.
    if (text.find('\0') != std::string_view::npos) return Refused({LOAD_FAILED + "text contains a NUL character"});

    // Held on the heap so that moving the message moves just the pointer, and views already taken
    // stay valid.
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed =
        document->load_buffer(text.data(), text.size(), PARSE_OPTIONS, pugi::encoding_utf8);
    const pugi::xml_node root = document->document_element();
    // Tested before the general parse failure because a text without a root element is itself a
    // failed parse, yet has its own tags. The root's name counts only after a successful parse.
    if (parsed.status == pugi::status_no_document_element ||
        (parsed && std::string_view(root.name()) != MultiplayerMessage::MESSAGE))
        return Refused({"root-null", "messageType-not-defined"});
    if (!parsed) return Refused({LOAD_FAILED + parsed.description()});
    if (auto fault = ShapeFault(*document)) return Refused({LOAD_FAILED + *fault});

    const std::optional<int> type = ReadInt(root, MultiplayerMessage::MESSAGE_TYPE);
    if (!type) return Refused({"messageType-parse-error"});
    // A readable number can still be the "not defined" type; refusing it here keeps it from
    // reaching the callers' handlers.
    if (*type == MultiplayerMessage::TYPE_NOT_DEFINED) return Refused({"messageType-not-defined"});

    int id = 0;
    if (withId) {
        const std::optional<int> readId = ReadInt(root, MultiplayerMessage::MESSAGE_ID);
        if (!readId) return Refused({"messageId-parse-error"});
        id = *readId;
    }
    return {ReceivedMessage(std::move(document), *type, id), {}};
}

ReceivedMessage::ReceivedMessage(std::unique_ptr<pugi::xml_document> document, int type, int id)
    : mDocument(std::move(document)), mType(type), mId(id) {}

// Defaulted here because the header only declares xml_document, and destroying the pointer needs
// the complete type. A moved-from message has no document, so its keys must not be read.
ReceivedMessage::ReceivedMessage(ReceivedMessage&&) noexcept = default;
ReceivedMessage& ReceivedMessage::operator=(ReceivedMessage&&) noexcept = default;
ReceivedMessage::~ReceivedMessage() = default;

pugi::xml_node ReceivedMessage::Root() const { return mDocument->document_element(); }

std::optional<std::string_view> ReceivedMessage::First(const char* key) const {
    const pugi::xml_node element = Root().child(key);
    if (!element) return std::nullopt;
    return std::string_view(element.child_value());
}

std::vector<std::string_view> ReceivedMessage::All(const char* key) const {
    std::vector<std::string_view> values;
    // An empty element adds an empty view, which keeps parallel lists of keys aligned by index.
    for (pugi::xml_node element = Root().child(key); element; element = element.next_sibling(key))
        values.emplace_back(element.child_value());
    return values;
}

}  // namespace gsd
