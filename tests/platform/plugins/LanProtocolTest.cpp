/*
 * Pins down the bytes of the LAN protocol in both directions. Discovery datagrams are encoded,
 * compared byte by byte and parsed back, then damaged at single offsets to see them refused. The
 * frames of a TCP link get the same treatment, with a named fault for each bad text. The last case
 * covers the rules for addresses and device names that both kinds of message carry.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/FrameWriter.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd::lan {
namespace {

const DeviceAddress kAddress = *DeviceAddress::Parse("02:5e:c1:00:9a:7f");

// The cast lets values above 127, such as 0xc1, stand as single bytes whether char is signed or
// not.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int byte : bytes) out.push_back(static_cast<char>(byte));
    return out;
}

TEST(LanProtocolTest, DatagramsHaveTheDocumentedBytes) {
    // After the magic come version 1 and kind 1, then the search id with its highest byte first.
    EXPECT_EQ(EncodeQuery(0x0102030405060708u), "GSDL" + Bytes({1, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string answer = EncodeAnswer({0x0102030405060708u, kAddress, 28363, "Ann"});
    // Kind 2 follows the id with six address bytes, the port with its high byte first (28363 is
    // 0x6ecb) and the length of the name in bytes.
    EXPECT_EQ(answer, "GSDL" + Bytes({1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0x02, 0x5e, 0xc1, 0x00, 0x9a, 0x7f, 0x6e, 0xcb, 3}) +
                          "Ann");

    EXPECT_EQ(ParseQuery(EncodeQuery(42)), 42u);
    const std::optional<DiscoveryAnswer> parsed = ParseAnswer(answer);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->searchId, 0x0102030405060708u);
    EXPECT_EQ(parsed->address, kAddress);
    EXPECT_EQ(parsed->tcpPort, 28363);
    EXPECT_EQ(parsed->name, "Ann");
}

TEST(LanProtocolTest, ForeignAndMalformedDatagramsAreNotTakenForDiscovery) {
    const std::string query = EncodeQuery(7);
    const std::string answer = EncodeAnswer({7, kAddress, 28363, "Ann"});
    // The datagram is taken by value, so the original stays whole for the next case. The offsets
    // are: 4 version, 5 kind, 6 to 13 search id, 14 to 19 address, 20 and 21 port, 22 name length,
    // 23 onwards the name.
    auto with = [](std::string datagram, std::size_t at, int byte) {
        datagram[at] = static_cast<char>(byte);
        return datagram;
    };
    struct Case {
        const char* name;
        std::string datagram;
    };
    const Case queries[] = {
        {"empty", ""},
        {"another magic", with(query, 0, 'X')},
        {"an answer", answer},
        {"one byte short", query.substr(0, query.size() - 1)},
        {"one byte long", query + "x"},
        {"an unknown kind", with(query, 5, 3)},
    };
    for (const Case& c : queries) EXPECT_FALSE(ParseQuery(c.datagram)) << c.name;
    // A newer searcher's query is still a query: the answer says which version this side speaks.
    EXPECT_EQ(ParseQuery(with(query, 4, 9)), 7u);

    // Unlike a query, an answer of another version is refused. The length byte must match the rest
    // exactly: 2 or 4 before the three bytes of "Ann" both fail.
    const Case answers[] = {
        {"a query", query},
        {"another magic", with(answer, 1, 'X')},
        {"another version", with(answer, 4, 2)},
        {"port 0", with(with(answer, 20, 0), 21, 0)},
        {"the name longer than said", with(answer, 22, 2)},
        {"the name shorter than said", with(answer, 22, 4)},
        {"no name", with(answer, 22, 0).substr(0, ANSWER_HEADER_BYTES)},
        {"a control character in the name", with(answer, 24, '\n')},
        {"a name that is not UTF-8", with(answer, 24, 0xff)},
        {"past the cap", answer.substr(0, 22) + Bytes({255}) + std::string(MAX_DATAGRAM_BYTES, 'a')},
    };
    for (const Case& c : answers) EXPECT_FALSE(ParseAnswer(c.datagram)) << c.name;
}

TEST(LanProtocolTest, LinkFramesAreTheHelloOrAMessage) {
    const LinkFrame hello = ParseLinkFrame(HelloText({kAddress, "Ann's PC"}));
    EXPECT_EQ(HelloText({kAddress, "Ann's PC"}), "H1\n02:5e:c1:00:9a:7f\nAnn's PC");
    // The prefix counts the text without itself: 3 bytes for "H1" and its line break, 17 for the
    // address, 1 for the next break and 3 for the name make 24, or 0x18.
    EXPECT_EQ(FrameWriter::Encode(HelloText({kAddress, "Ann"})), Bytes({0, 0, 0, 0x18}) + "H1\n02:5e:c1:00:9a:7f\nAnn");
    ASSERT_EQ(hello.kind, LinkFrame::Kind::Hello);
    EXPECT_EQ(hello.hello.address, kAddress);
    EXPECT_EQ(hello.hello.name, "Ann's PC");

    const std::string text = MessageText("<m _i=\"1\"/>");
    const LinkFrame message = ParseLinkFrame(text);
    ASSERT_EQ(message.kind, LinkFrame::Kind::Message);
    EXPECT_EQ(message.message, "<m _i=\"1\"/>");
    // The letter alone is already a message; it is not refused for lack of a body.
    EXPECT_EQ(ParseLinkFrame("M").kind, LinkFrame::Kind::Message);

    struct Case {
        const char* text;
        const char* fault;
    };
    // A clean "H2" is an unsupported version, while "H01" is malformed. Addresses must be in lower
    // case with colons, and a name must follow without a further line break.
    const Case bad[] = {
        {"", "frame-empty"},
        {"X1", "frame-unknown-kind"},
        {"m lower case", "frame-unknown-kind"},
        {"H2\n02:5e:c1:00:9a:7f\nAnn", "hello-version-unsupported"},
        {"H01\n02:5e:c1:00:9a:7f\nAnn", "hello-malformed"},
        {"H1", "hello-malformed"},
        {"H1\n02:5E:C1:00:9A:7F\nAnn", "hello-malformed"},
        {"H1\n02-5e-c1-00-9a-7f\nAnn", "hello-malformed"},
        {"H1\n02:5e:c1:00:9a:7f", "hello-malformed"},
        {"H1\n02:5e:c1:00:9a:7f\n", "hello-malformed"},
        {"H1\n02:5e:c1:00:9a:7f\nAnn\nBob", "hello-malformed"},
    };
    for (const Case& c : bad) {
        const LinkFrame frame = ParseLinkFrame(c.text);
        EXPECT_EQ(frame.kind, LinkFrame::Kind::Bad) << c.text;
        EXPECT_STREQ(frame.fault, c.fault) << c.text;
    }
}

TEST(LanProtocolTest, AddressesAreLinkAddressesAndNamesAreCutOnCharacters) {
    const DeviceAddress first = DeviceAddress::Random();
    EXPECT_EQ(first.bytes()[0] & 0x03, 0x02) << "locally administered, unicast";
    EXPECT_NE(first, DeviceAddress::Random());
    EXPECT_EQ(DeviceAddress::Parse(first.ToString()), first);
    // The last entry has the right length of 17 characters but its colons in the wrong places, so
    // counting characters is not enough.
    for (const char* bad : {"", "02:5e:c1:00:9a", "02:5e:c1:00:9a:7f:", "02:5e:c1:00:9a:7g", "025e:c1:00:9a:7f0"})
        EXPECT_FALSE(DeviceAddress::Parse(bad)) << bad;

    EXPECT_EQ(DeviceNameFrom("desk\ttop\x01", "fallback"), "desktop");
    // Neither byte survives, and an empty result is replaced by the fallback.
    EXPECT_EQ(DeviceNameFrom("\x7f\xff", "fallback"), "fallback");
    // The last letter takes two bytes in UTF-8, so the name is one byte over the limit. Cutting at
    // the limit would leave half a letter; the whole letter has to go.
    const std::string cut = DeviceNameFrom(std::string(MAX_NAME_BYTES - 1, 'a') + "é", "fallback");
    EXPECT_EQ(cut, std::string(MAX_NAME_BYTES - 1, 'a'));
    EXPECT_TRUE(IsValidDeviceName(cut));
    EXPECT_FALSE(IsValidDeviceName(std::string(MAX_NAME_BYTES + 1, 'a')));
}

}  // namespace
}  // namespace gsd::lan
