// Feeds what a peer controls on the local network, the bytes of a link and of a datagram, through
// the frame reader and the protocol's parsers.
//
// Input: one byte choosing how many bytes each read brings (1 to 256), then the stream a peer sends
// on a link. The same stream cut in one read must give the same frames and the same fault; each
// frame must be within the limit and well-formed UTF-8; whatever parses as a hello, a message or a
// discovery datagram must encode back to the very bytes it came from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/FrameReader.h"
#include "platform/plugins/wifip2p/LanProtocol.h"
#include "platform/ui/UiUtf8.h"

namespace {

using namespace gsd;

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

FrameReader::Fault Read(std::string_view stream, std::size_t chunk, std::vector<std::string>& frames) {
    FrameReader reader;
    FrameReader::Fault fault = FrameReader::Fault::None;
    for (std::size_t at = 0; at < stream.size(); at += chunk) fault = reader.Feed(stream.substr(at, chunk), frames);
    return fault;
}

void CheckFrame(const std::string& text) {
    Require(text.size() <= FrameReader::MAX_FRAME_BYTES);
    Require(Utf8IsWellFormed(text));
    const lan::LinkFrame frame = lan::ParseLinkFrame(text);
    switch (frame.kind) {
        case lan::LinkFrame::Kind::Hello: Require(lan::HelloText(frame.hello) == text); break;
        case lan::LinkFrame::Kind::Message: Require(lan::MessageText(frame.message) == text); break;
        case lan::LinkFrame::Kind::Bad: Require(frame.fault != nullptr); break;
    }
}

void CheckDatagram(std::string_view datagram) {
    if (const auto answer = lan::ParseAnswer(datagram)) {
        Require(lan::IsValidDeviceName(answer->name));
        Require(lan::EncodeAnswer(*answer) == datagram);
    }
    if (const auto searchId = lan::ParseQuery(datagram)) {
        std::string query = lan::EncodeQuery(*searchId);
        query[4] = datagram[4];  // a query of any version is taken
        Require(query == datagram);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> frames;
    const FrameReader::Fault fault = Read(stream, chunk, frames);
    std::vector<std::string> whole;
    Require(Read(stream, stream.size() + 1, whole) == fault);
    Require(whole == frames);
    for (const std::string& frame : frames) CheckFrame(frame);

    CheckDatagram(stream);
    return 0;
}
