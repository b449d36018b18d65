/*
 * Converts discovery datagrams and link-frame texts to bytes and back, keeping no state between
 * calls. Queries and answers begin with the same 14-byte header: magic, version, kind and search
 * id; an answer then adds address, port and a length-prefixed name. Link frames are text led by a
 * one-letter kind. The parsers check sizes before reading at fixed offsets, and they turn down bad
 * input with an empty optional or, for link frames, a fault tag.
 */
#include "platform/plugins/wifip2p/LanProtocol.h"

#include <random>

#include "platform/ui/UiUtf8.h"

namespace gsd::lan {

namespace {

constexpr std::string_view MAGIC = "GSDL";
constexpr std::uint8_t KIND_QUERY = 0x01;
constexpr std::uint8_t KIND_ANSWER = 0x02;
constexpr char FRAME_HELLO = 'H';
constexpr char FRAME_MESSAGE = 'M';

constexpr char HEX_DIGITS[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Newline counts as a control character, so a valid name cannot add a line to a hello. Codes 0x80
// to 0x9f pass.
bool IsControl(char32_t code) { return code < 0x20 || code == 0x7f; }

// Where char is signed, 0xff would widen to a negative number and spoil the ors in GetBigEndian;
// the cast keeps the value within 0 to 255. Nothing checks `at`, so callers test the size first.
std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

// Writes the low `bytes` bytes, highest first: port 8080 (0x1f90) in two bytes goes out as 1f 90.
void PutBigEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

std::uint64_t GetBigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | Byte(bytes, at + static_cast<std::size_t>(i));
    return value;
}

std::string Header(std::uint8_t kind, std::uint64_t searchId) {
    std::string out(MAGIC);
    out.push_back(static_cast<char>(PROTOCOL_VERSION));
    out.push_back(static_cast<char>(kind));
    PutBigEndian(out, searchId, 8);
    return out;
}

// The size test must come first, since byte 5 is read afterwards. The version in byte 4 is not
// compared here, which lets ParseQuery take any version; ParseAnswer tests it separately.
bool HasHeader(std::string_view datagram, std::uint8_t kind) {
    return datagram.size() >= QUERY_BYTES && datagram.substr(0, MAGIC.size()) == MAGIC && Byte(datagram, 5) == kind;
}

LinkFrame Bad(const char* fault) {
    LinkFrame frame;
    frame.fault = fault;
    return frame;
}

}  // namespace

DeviceAddress DeviceAddress::Random() {
    std::random_device source;
    Bytes bytes;
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(source() & 0xffu);
    // Sets the locally administered bit and clears the multicast bit: 0xff becomes 0xfe, and 0x00
    // becomes 0x02.
    bytes[0] = static_cast<std::uint8_t>((bytes[0] | 0x02u) & ~0x01u);
    return DeviceAddress(bytes);
}

std::optional<DeviceAddress> DeviceAddress::Parse(std::string_view text) {
    // Six pairs and five colons make 17 characters, so every index below stays in range; the last
    // pair sits at 15 and 16.
    if (text.size() != 17) return std::nullopt;
    Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t at = 3 * i;
        if (i > 0 && text[at - 1] != ':') return std::nullopt;
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return DeviceAddress(bytes);
}

std::string DeviceAddress::ToString() const {
    std::string text;
    for (std::uint8_t byte : mBytes) {
        if (!text.empty()) text.push_back(':');
        text.push_back(HEX_DIGITS[byte >> 4]);
        text.push_back(HEX_DIGITS[byte & 0x0f]);
    }
    return text;
}

bool IsValidDeviceName(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME_BYTES || !Utf8IsWellFormed(name)) return false;
    bool control = false;
    Utf8ForEachCodePoint(name, [&control](char32_t code, std::string_view) { control = control || IsControl(code); });
    return !control;
}

std::string DeviceNameFrom(std::string_view raw, std::string_view fallback) {
    std::string name;
    Utf8ForEachCodePoint(raw, [&name](char32_t code, std::string_view bytes) {
        // A code point goes in whole or not at all, so the size limit never splits a UTF-8
        // sequence.
        if (!IsControl(code) && name.size() + bytes.size() <= MAX_NAME_BYTES) name.append(bytes);
    });
    return name.empty() ? std::string(fallback) : name;
}

std::string EncodeQuery(std::uint64_t searchId) { return Header(KIND_QUERY, searchId); }

std::optional<std::uint64_t> ParseQuery(std::string_view datagram) {
    if (datagram.size() != QUERY_BYTES || !HasHeader(datagram, KIND_QUERY)) return std::nullopt;
    return GetBigEndian(datagram, 6, 8);
}

std::string EncodeAnswer(const DiscoveryAnswer& answer) {
    std::string out = Header(KIND_ANSWER, answer.searchId);
    for (std::uint8_t byte : answer.address.bytes()) out.push_back(static_cast<char>(byte));
    PutBigEndian(out, answer.tcpPort, 2);
    // The length has to fit in one byte, which a valid name of at most 100 bytes does. A 300-byte
    // name would be written as 44, and ParseAnswer would refuse the datagram.
    out.push_back(static_cast<char>(answer.name.size()));
    out += answer.name;
    return out;
}

std::optional<DiscoveryAnswer> ParseAnswer(std::string_view datagram) {
    // The lower size bound covers the fixed reads below, the last of which is the name length at
    // byte 22.
    if (datagram.size() < ANSWER_HEADER_BYTES || datagram.size() > MAX_DATAGRAM_BYTES ||
        !HasHeader(datagram, KIND_ANSWER) || Byte(datagram, 4) != PROTOCOL_VERSION)
        return std::nullopt;
    DiscoveryAnswer answer;
    answer.searchId = GetBigEndian(datagram, 6, 8);
    DeviceAddress::Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(datagram, 14 + i);
    answer.address = DeviceAddress(bytes);
    answer.tcpPort = static_cast<std::uint16_t>(GetBigEndian(datagram, 20, 2));
    const std::size_t nameBytes = Byte(datagram, 22);
    // The length byte must account for the whole rest: a 5-byte name needs exactly 28 bytes in
    // total. A zero length gets past this test but fails as an empty name below.
    if (answer.tcpPort == 0 || datagram.size() != ANSWER_HEADER_BYTES + nameBytes) return std::nullopt;
    answer.name = std::string(datagram.substr(ANSWER_HEADER_BYTES));
    if (!IsValidDeviceName(answer.name)) return std::nullopt;
    return answer;
}

std::string HelloText(const Hello& hello) {
    return std::string(1, FRAME_HELLO) + std::to_string(PROTOCOL_VERSION) + "\n" + hello.address.ToString() + "\n" +
           hello.name;
}

std::string MessageText(std::string_view message) { return std::string(1, FRAME_MESSAGE) + std::string(message); }

LinkFrame ParseLinkFrame(std::string_view text) {
    if (text.empty()) return Bad("frame-empty");
    if (text[0] == FRAME_MESSAGE) {
        LinkFrame frame;
        frame.kind = LinkFrame::Kind::Message;
        // This is a view into `text`, so the caller must keep that buffer alive and unchanged
        // while it uses the message. A lone 'M' gives an empty message.
        frame.message = text.substr(1);
        return frame;
    }
    if (text[0] != FRAME_HELLO) return Bad("frame-unknown-kind");

    const std::string_view body = text.substr(1);
    const std::size_t versionEnd = body.find('\n');
    if (versionEnd == std::string_view::npos) return Bad("hello-malformed");
    const std::string_view version = body.substr(0, versionEnd);
    if (version != std::to_string(PROTOCOL_VERSION)) {
        // The version is judged before the other fields, so a peer with another version is
        // reported as such whatever follows. "2" is unsupported, while "01", "0", "x" and an empty
        // version are malformed.
        const bool isNumber = !version.empty() && version.size() <= 9 && version[0] != '0' &&
                              version.find_first_not_of("0123456789") == std::string_view::npos;
        return Bad(isNumber ? "hello-version-unsupported" : "hello-malformed");
    }
    const std::string_view rest = body.substr(versionEnd + 1);
    const std::size_t addressEnd = rest.find('\n');
    if (addressEnd == std::string_view::npos) return Bad("hello-malformed");
    const std::optional<DeviceAddress> address = DeviceAddress::Parse(rest.substr(0, addressEnd));
    // The name is everything after the second newline; a further newline makes it invalid.
    const std::string_view name = rest.substr(addressEnd + 1);
    if (!address || !IsValidDeviceName(name)) return Bad("hello-malformed");
    LinkFrame frame;
    frame.kind = LinkFrame::Kind::Hello;
    frame.hello = Hello{*address, std::string(name)};
    return frame;
}

}  // namespace gsd::lan
