#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The bytes that the local-network plugin puts on the wire: discovery datagrams and the texts of
// link frames. docs/lan-protocol.md describes them for other implementations.
namespace gsd::lan {

inline constexpr int PROTOCOL_VERSION = 1;
inline constexpr std::size_t MAX_DATAGRAM_BYTES = 512;
inline constexpr std::size_t MAX_NAME_BYTES = 100;
inline constexpr std::size_t QUERY_BYTES = 14;
inline constexpr std::size_t ANSWER_HEADER_BYTES = 23;  // an answer without its name
inline constexpr const char* FALLBACK_DEVICE_NAME = "Grid Strike Duels";

// A device's stable address: 48 bits, written like a link address ("02:5e:c1:00:9a:7f").
class DeviceAddress {
public:
    using Bytes = std::array<std::uint8_t, 6>;

    DeviceAddress() = default;
    explicit DeviceAddress(const Bytes& bytes) : mBytes(bytes) {}

    // A locally administered unicast address, as a made-up link address must be.
    static DeviceAddress Random();
    // Exactly six pairs of lower-case hex digits joined by ':'.
    static std::optional<DeviceAddress> Parse(std::string_view text);

    std::string ToString() const;
    const Bytes& bytes() const { return mBytes; }
    bool operator==(const DeviceAddress&) const = default;

private:
    Bytes mBytes{};
};

// 1 to MAX_NAME_BYTES bytes of well-formed UTF-8 without control characters.
bool IsValidDeviceName(std::string_view name);
// The longest valid name that `raw` gives: bad bytes and control characters dropped, cut to
// MAX_NAME_BYTES on a character boundary; `fallback` when nothing is left.
std::string DeviceNameFrom(std::string_view raw, std::string_view fallback);

struct DiscoveryAnswer {
    std::uint64_t searchId = 0;
    DeviceAddress address;
    std::uint16_t tcpPort = 0;
    std::string name;
};

std::string EncodeQuery(std::uint64_t searchId);
// The search id of a query of any protocol version; nothing for any other datagram.
std::optional<std::uint64_t> ParseQuery(std::string_view datagram);
// `answer.name` must be a valid device name.
std::string EncodeAnswer(const DiscoveryAnswer& answer);
// Nothing for a datagram that is not a well-formed answer of this protocol version.
std::optional<DiscoveryAnswer> ParseAnswer(std::string_view datagram);

// The first frame each way on a link.
struct Hello {
    DeviceAddress address;
    std::string name;
};

std::string HelloText(const Hello& hello);
std::string MessageText(std::string_view message);

// What the text of one frame is.
struct LinkFrame {
    enum class Kind { Hello, Message, Bad };
    Kind kind = Kind::Bad;
    Hello hello;                  // Kind::Hello
    std::string_view message;     // Kind::Message: a view into the parsed text
    const char* fault = nullptr;  // Kind::Bad: the report tag
};

LinkFrame ParseLinkFrame(std::string_view text);

}  // namespace gsd::lan
