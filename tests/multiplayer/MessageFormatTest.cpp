/*
 * Checks the wire text of match messages by building it, reading it back, refusing malformed input
 * and watching what devices really send. One table of examples feeds both the building and the
 * reading test, so the two directions are held to the same layout. The header tests set up a
 * single device, send one message and look at the first packet its network recorded. The fixture
 * near the end plays a handshake, a ping, a fleet and a shot between three linked devices and
 * compares the recorded packets. Wherever a device writes a header, its architecture and role have
 * to be set first, because they decide which keys appear.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/ReceivedMessage.h"
#include "tests/multiplayer/MatchFixture.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"

namespace gsd::test {
namespace {

using Technology = MultiplayerMatch::Technology;
using Architecture = MultiplayerMatch::CommunicationArchitecture;
using Role = MultiplayerMatch::CommunicationRole;

struct WireExample {
    const char* name;
    // Holds the header keys as well, since BuildMessage writes just the pairs it is given. It is a
    // list and not a map because keys may repeat and their order is the order on the wire.
    MessagePairs pairs;
    const char* text;
};

// One example of every kind of message, as hosts (H1), clients (C1, C2) and online peers (P1, P2)
// write them.
const std::vector<WireExample>& WireExamples() {
    // Built once at the first call and shared by the tests that loop over it. Order differs
    // between kinds: a confirmation puts "_t" before "_i", the others start with "_i". In the
    // participants info, "pi", "pn" and "plmi" repeat as a group for each participant.
    static const std::vector<WireExample> examples = {
        {"confirmation", {{"_t", "0"}, {"_i", "7"}, {"_mt", "C1"}}, "<m><_t>0</_t><_i>7</_i><_mt>C1</_mt></m>"},
        {"hello client to host",
         {{"_i", "0"}, {"_t", "1"}, {"_mf", "C1"}, {"pi", "C1"}, {"pn", "Anna"}, {"plmi", "0"}, {"ypi", "H1"},
          {"_mt", "H1"}},
         "<m><_i>0</_i><_t>1</_t><_mf>C1</_mf><pi>C1</pi><pn>Anna</pn><plmi>0</plmi><ypi>H1</ypi><_mt>H1</_mt></m>"},
        {"hello host to client",
         {{"_i", "0"}, {"_t", "1"}, {"pi", "H1"}, {"pn", "Tom"}, {"plmi", "3"}, {"ypi", "C1"}, {"_mt", "C1"}},
         "<m><_i>0</_i><_t>1</_t><pi>H1</pi><pn>Tom</pn><plmi>3</plmi><ypi>C1</ypi><_mt>C1</_mt></m>"},
        {"bye from a client", {{"_i", "9"}, {"_t", "2"}, {"_mf", "C1"}}, "<m><_i>9</_i><_t>2</_t><_mf>C1</_mf></m>"},
        {"ping from the host", {{"_i", "0"}, {"_t", "3"}}, "<m><_i>0</_i><_t>3</_t></m>"},
        {"ping answer from a client", {{"_i", "0"}, {"_t", "4"}, {"_mf", "C1"}},
         "<m><_i>0</_i><_t>4</_t><_mf>C1</_mf></m>"},
        {"participant connected", {{"_i", "5"}, {"_t", "5"}, {"pi", "C2"}, {"pn", "Ben"}, {"plmi", "2"}},
         "<m><_i>5</_i><_t>5</_t><pi>C2</pi><pn>Ben</pn><plmi>2</plmi></m>"},
        {"participant ready", {{"_i", "9"}, {"_t", "6"}, {"pi", "P1"}}, "<m><_i>9</_i><_t>6</_t><pi>P1</pi></m>"},
        {"participant disconnected", {{"_i", "6"}, {"_t", "7"}, {"pi", "C2"}}, "<m><_i>6</_i><_t>7</_t><pi>C2</pi></m>"},
        {"selected player", {{"_i", "3"}, {"_t", "8"}, {"pi", "P1"}, {"pspi", "0"}},
         "<m><_i>3</_i><_t>8</_t><pi>P1</pi><pspi>0</pspi></m>"},
        {"selected player conflict", {{"_i", "4"}, {"_t", "9"}, {"pi", "P2"}, {"pspi", "1"}},
         "<m><_i>4</_i><_t>9</_t><pi>P2</pi><pspi>1</pspi></m>"},
        {"participant name", {{"_i", "1"}, {"_t", "10"}, {"pi", "P1"}, {"pn", "Anna"}},
         "<m><_i>1</_i><_t>10</_t><pi>P1</pi><pn>Anna</pn></m>"},
        {"participants info",
         {{"_i", "0"}, {"_t", "13"}, {"pi", "C1"}, {"pn", "Anna"}, {"plmi", "4"}, {"pi", "C2"}, {"pn", "Ben"},
          {"plmi", "0"}, {"_mt", "C2"}},
         "<m><_i>0</_i><_t>13</_t><pi>C1</pi><pn>Anna</pn><plmi>4</plmi><pi>C2</pi><pn>Ben</pn><plmi>0</plmi>"
         "<_mt>C2</_mt></m>"},
        {"host starts match", {{"_i", "1"}, {"_t", "14"}}, "<m><_i>1</_i><_t>14</_t></m>"},
        {"rematch request", {{"_i", "12"}, {"_t", "16"}, {"pi", "P1"}}, "<m><_i>12</_i><_t>16</_t><pi>P1</pi></m>"},
        {"chat", {{"_i", "5"}, {"_t", "17"}, {"chm", "[Anna]: hi"}}, "<m><_i>5</_i><_t>17</_t><chm>[Anna]: hi</chm></m>"},
        {"app version", {{"_i", "2"}, {"_t", "18"}, {"pi", "P1"}, {"a", "com.varnel.gridstrikeduels"}, {"av", "1.5"}},
         "<m><_i>2</_i><_t>18</_t><pi>P1</pi><a>com.varnel.gridstrikeduels</a><av>1.5</av></m>"},
        {"ships placement", {{"_i", "3"}, {"_t", "31"}, {"spsd", "1;0;0;1"}, {"spsd", "2;2;5;0"}},
         "<m><_i>3</_i><_t>31</_t><spsd>1;0;0;1</spsd><spsd>2;2;5;0</spsd></m>"},
        {"shot", {{"_i", "4"}, {"_t", "32"}, {"sr", "3"}, {"sc", "7"}}, "<m><_i>4</_i><_t>32</_t><sr>3</sr><sc>7</sc></m>"},
        {"game variant", {{"_i", "0"}, {"_t", "33"}, {"_mt", "C2"}}, "<m><_i>0</_i><_t>33</_t><_mt>C2</_mt></m>"},
    };
    return examples;
}

// The comparison is exact, so an added space, an XML declaration or a changed order of pairs would
// fail here.
TEST(MessageFormat, WireExamplesAreBuiltExactly) {
    for (const WireExample& example : WireExamples())
        EXPECT_EQ(MultiplayerCommunication::BuildMessage(example.pairs), example.text) << example.name;
}

// Reading a text back gives every pair again: repeated keys in order, single keys as the first.
TEST(MessageFormat, WireExamplesAreReadBackExactly) {
    for (const WireExample& example : WireExamples()) {
        SCOPED_TRACE(example.name);
        MessageReading reading = ReceivedMessage::Read(example.text, true);
        // Stops the test before the empty optional is dereferenced below, and shows the first
        // reading error if there is one.
        ASSERT_TRUE(reading.message) << (reading.errors.empty() ? "" : reading.errors.front());
        const ReceivedMessage& message = *reading.message;
        // A repeated key is checked once per occurrence, each time against its full list. For "pi"
        // in the participants info the expected list is C1, C2 and the first value is C1.
        for (const MessagePair& pair : example.pairs) {
            std::vector<std::string> expected;
            for (const MessagePair& p : example.pairs)
                if (p.key == pair.key) expected.push_back(p.value);
            // These are views, so they are copied into strings for the comparison while the
            // reading is still alive.
            const std::vector<std::string_view> all = message.All(pair.key.c_str());
            EXPECT_EQ(std::vector<std::string>(all.begin(), all.end()), expected) << pair.key;
            EXPECT_EQ(message.First(pair.key.c_str()), expected.front()) << pair.key;
        }
        // The parsed numbers are turned back into text and must match the raw values. This works
        // because the examples have no leading zeros or plus signs.
        EXPECT_EQ(std::to_string(message.Type()), *message.First("_t"));
        EXPECT_EQ(std::to_string(message.Id()), *message.First("_i"));
    }
}

TEST(MessageFormat, ValuesSurviveTheWireUnchanged) {
    // Each value is hard for XML in its own way: markup characters, a carriage return that a
    // parser would normally fold into the line feed, blanks that could be trimmed, the end mark of
    // a CDATA section, text that looks like an entity, and control characters.
    const std::vector<std::string> values = {
        "a<b>&c\"d'e",  "line\r\nbreak\ttab", " ", "  padded  ", "Ånna ⚓ 名前", "]]>", "&amp; stays &amp;", "\x01\x1f",
    };
    for (const std::string& value : values) {
        const std::string text = MultiplayerCommunication::BuildMessage({{"_i", "1"}, {"_t", "17"}, {"chm", value}});
        // A line feed appears in the text exactly when the value has one, so the writer may
        // neither add line breaks for layout nor replace the value's own line feed by an escape.
        EXPECT_EQ(text.find('\n') == std::string::npos, value.find('\n') == std::string::npos) << "no added line breaks";
        MessageReading reading = ReceivedMessage::Read(text, true);
        ASSERT_TRUE(reading.message) << text;
        EXPECT_EQ(reading.message->First("chm"), value) << text;
    }
}

// The chat line already contains an entity. Building escapes its ampersand, turning "&apos;" into
// "&amp;apos;", and reading undoes that one level only, so the line comes back still escaped.
TEST(MessageFormat, EscapedChatLineIsEscapedOnceMoreOnTheWire) {
    const std::string text = MultiplayerCommunication::BuildMessage({{"_i", "5"}, {"_t", "17"}, {"chm", "it&apos;s"}});
    EXPECT_EQ(text, "<m><_i>5</_i><_t>17</_t><chm>it&amp;apos;s</chm></m>");
    // The temporary reading lives until the whole comparison is done, so what First refers to
    // still exists.
    EXPECT_EQ(ReceivedMessage::Read(text, true).message->First("chm"), "it&apos;s");
}

TEST(MessageFormat, EmptyValueIsAnElementWithoutText) {
    const std::string text = MultiplayerCommunication::BuildMessage({{"_i", "0"}, {"_t", "10"}, {"pn", ""}});
    EXPECT_EQ(text, "<m><_i>0</_i><_t>10</_t><pn></pn></m>");
    MessageReading reading = ReceivedMessage::Read(text, true);
    // A key that is present but empty gives an empty text, while a key that is absent gives no
    // value. Code that reads messages can tell the two apart.
    EXPECT_EQ(reading.message->First("pn"), "");
    EXPECT_EQ(reading.message->First("pi"), std::nullopt);
}

// The ships share one key, so their order in the document is all that separates them, and All has
// to return them in that order.
TEST(MessageFormat, FleetOfSixShipsKeepsItsOrder) {
    MessagePairs pairs = {{"_i", "3"}, {"_t", "31"}};
    const std::vector<std::string> ships = {"1;0;0;1", "2;2;5;0", "3;4;2;1", "4;6;0;1", "5;9;3;1", "6;0;9;0"};
    for (const std::string& ship : ships) pairs.push_back({"spsd", ship});
    // The reading is kept in a variable because the views taken from it on the next line need it
    // alive.
    const MessageReading reading = ReceivedMessage::Read(MultiplayerCommunication::BuildMessage(pairs), true);
    const std::vector<std::string_view> read = reading.message->All("spsd");
    EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), ships);
}

// Entities of a document type are never expanded, so a peer cannot make a small text huge.
TEST(MessageFormat, DocumentTypeEntitiesAreNotExpanded) {
    // Expanding would turn "&b;" into ten times ten letters. The message is accepted all the same,
    // with the reference left as its three characters.
    const std::string text =
        "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<m><_i>1</_i><_t>17</_t><chm>&b;</chm></m>";
    MessageReading reading = ReceivedMessage::Read(text, true);
    ASSERT_TRUE(reading.message);
    EXPECT_EQ(reading.message->First("chm"), "&b;");
}

struct RefusedText {
    const char* name;
    // A std::string and not a character pointer, because one case holds a NUL in the middle and
    // others are put together at run time.
    std::string text;
    // Passed to Read as the switch that demands an "_i" key.
    bool withId;
    // The reports are expected in this order and number.
    std::vector<std::string> errors;  // a trailing "*" matches any rest
};

// Builds well-formed text, so a refusal is due to the nesting and not to a missing end tag. Depth
// 1 gives "<sr><x></x></sr>". At depth 9000 the text has 63037 bytes, still under the 65536 limit,
// so the length check does not answer first.
std::string Nested(int depth) {
    std::string text = "<m><_i>1</_i><_t>32</_t><sr>";
    for (int i = 0; i < depth; ++i) text += "<x>";
    for (int i = 0; i < depth; ++i) text += "</x>";
    return text + "</sr></m>";
}

// Leaves the root and each inner element open. At depth 20000 the text has 24 + 60000 bytes, again
// under the length limit, so the refusal comes from parsing.
std::string Unclosed(int depth) {
    std::string text = "<m><_i>1</_i><_t>32</_t>";
    for (int i = 0; i < depth; ++i) text += "<x>";
    return text;
}

TEST(MessageFormat, UntrustedTextsAreRefusedWithTheirReport) {
    // The reports show how far reading got. Text that cannot be loaded gives one load report; text
    // without an "m" root gives "root-null" and the undefined type together; with a proper root, a
    // bad type or a bad id gives a single report of its own.
    const std::vector<RefusedText> cases = {
        {"not well-formed", "<m><_i>1</_i><_t>32</_t>", true, {"load-xml-exception-*"}},
        {"not XML at all", "hello", true, {"root-null", "messageType-not-defined"}},
        {"empty", "", true, {"root-null", "messageType-not-defined"}},
        {"foreign root", "<x><_i>1</_i><_t>32</_t></x>", true, {"root-null", "messageType-not-defined"}},
        {"two roots", "<m><_i>1</_i><_t>32</_t></m><m/>", true, {"load-xml-exception-more than one root element"}},
        {"no type", "<m><_i>1</_i></m>", true, {"messageType-parse-error"}},
        {"type not a number", "<m><_i>1</_i><_t>3x</_t></m>", true, {"messageType-parse-error"}},
        {"type with spaces", "<m><_i>1</_i><_t> 32</_t></m>", true, {"messageType-parse-error"}},
        {"type out of range", "<m><_i>1</_i><_t>99999999999</_t></m>", true, {"messageType-parse-error"}},
        {"type -1", "<m><_i>1</_i><_t>-1</_t></m>", true, {"messageType-not-defined"}},
        {"no id", "<m><_t>32</_t></m>", true, {"messageId-parse-error"}},
        {"id not a number", "<m><_i>x</_i><_t>32</_t></m>", true, {"messageId-parse-error"}},
        {"id above 2147483647", "<m><_i>2147483648</_i><_t>32</_t></m>", true, {"messageId-parse-error"}},
        {"oversized", "<m><_i>1</_i><_t>17</_t><chm>" + std::string(70000, 'x') + "</chm></m>", true,
         {"load-xml-exception-text longer than 65536 bytes"}},
        {"nested key", Nested(1), true, {"load-xml-exception-element nested in a key"}},
        {"deep nesting", Nested(9000), true, {"load-xml-exception-element nested in a key"}},
        {"deep unclosed nesting", Unclosed(20000), true, {"load-xml-exception-*"}},
        {"NUL inside", std::string("<m><_i>1</_i><_t>32\0</_t></m>", 30), true,
         {"load-xml-exception-text contains a NUL character"}},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageReading reading = ReceivedMessage::Read(c.text, c.withId);
        EXPECT_FALSE(reading.message);
        // Stops here on a different count, because the loop below indexes the reading's errors by
        // the expected positions.
        ASSERT_EQ(reading.errors.size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            const std::string& expected = c.errors[i];
            // With a trailing star only the part before it has to match, which leaves the parser's
            // own wording open: "load-xml-exception-*" accepts whatever follows the last hyphen.
            if (expected.ends_with('*'))
                EXPECT_TRUE(reading.errors[i].starts_with(expected.substr(0, expected.size() - 1))) << reading.errors[i];
            else
                EXPECT_EQ(reading.errors[i], expected);
        }
    }
}

// Only -1 stands for no type; every other number is read, whether this build knows it or not.
TEST(MessageFormat, TypesWithoutMeaningAreRead) {
    // The last two numbers are the limits of a 32-bit integer. The lowest is written as a
    // subtraction because 2147483648 on its own does not fit an int.
    for (int type : {15, 19, 25, 30, 35, -2, 2147483647, -2147483647 - 1}) {
        const MessageReading reading =
            ReceivedMessage::Read("<m><_i>3</_i><_t>" + std::to_string(type) + "</_t></m>", true);
        ASSERT_TRUE(reading.message) << type;
        EXPECT_EQ(reading.message->Type(), type);
        EXPECT_EQ(reading.message->Id(), 3);
    }
}

// With the switch off, a text without "_i" is accepted and its id is 0. With the switch on, a
// missing "_i" is refused as "messageId-parse-error", as the table of refused texts shows.
TEST(MessageFormat, WithoutTheReliableSwitchNoIdIsRead) {
    const MessageReading reading = ReceivedMessage::Read("<m><_t>32</_t><sr>1</sr></m>", false);
    ASSERT_TRUE(reading.message);
    EXPECT_EQ(reading.message->Id(), 0);
}

TEST(MessageFormat, ParseInt32AcceptsOnlyWholeDecimalIntegers) {
    EXPECT_EQ(ParseInt32("0"), 0);
    EXPECT_EQ(ParseInt32("-2147483648"), -2147483648LL);
    EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
    // Signs alone, a leading plus, blanks, fractions, hexadecimal and a number one above the limit
    // all give no value. The last entry is a full-width digit one, which is not an ASCII digit.
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.0", "0x10", "2147483648", "１"})
        EXPECT_EQ(ParseInt32(bad), std::nullopt) << bad;
}

TEST(MessageFormat, BytesAreTheUtf8OfTheText) {
    const std::string text = "<m><_i>1</_i><_t>17</_t><chm>Ånna ⚓</chm></m>";
    const std::vector<std::uint8_t> bytes = MultiplayerCommunication::GetBytes(text);
    // The string already holds UTF-8, so one byte is expected for each char and nothing is added
    // at either end.
    EXPECT_EQ(bytes.size(), text.size());
    // 0xEF is the first byte of the UTF-8 byte-order mark, while the text itself starts with "<".
    EXPECT_NE(bytes.front(), 0xEF) << "no byte-order mark";
    EXPECT_EQ(MultiplayerCommunication::GetString(bytes), text);
}

TEST(MessageFormat, InvalidUtf8BytesBecomeReplacementCharacters) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // The UTF-8 form of U+FFFD, the replacement character.
    const std::string R = "\xEF\xBF\xBD";
    // A sequence that begins correctly but is cut short gives one replacement: E2 9A before "x"
    // gives R and keeps the "x". Where the second byte can never follow the first, as in ED A0 80,
    // each byte is replaced separately. The last case is a valid four-byte character and stays
    // unchanged.
    const std::vector<Case> cases = {
        {{'a', 0xFF, 'b'}, "a" + R + "b"},
        {{0xC3}, R},                                  // cut short
        {{0xC0, 0xAF}, R + R},                        // overlong
        {{0xED, 0xA0, 0x80}, R + R + R},              // surrogate
        {{0xE2, 0x9A, 'x'}, R + "x"},                 // cut short before an ASCII byte
        {{0xF4, 0x90, 0x80, 0x80}, R + R + R + R},    // above U+10FFFF
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(MultiplayerCommunication::GetString(c.bytes), c.text);
}

// The header a device writes depends on the match: numbered or not, and "_mf" only from a client
// of a host; a text to one participant of a host's match ends with "_mt".
struct HeaderCase {
    const char* name;
    Technology technology;
    Architecture architecture;
    Role role;
    // Decides the call under test. In the cases below a text to all is numbered and gets "_i" 1
    // from a new device, while a text to one participant gets 0.
    bool toAll;
    int type;
    // Written after the header keys and before a closing "_mt".
    MessagePairs payload;
    const char* text;
};

class MessageHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MessageHeader, IsWrittenAsTheMatchRequires) {
    const HeaderCase& c = GetParam();
    TestNetwork network;
    const bool host = c.role == Role::Server;
    // The own id follows the role first: any device with the server role is H1, even online.
    // Otherwise it is P1 online and C1 as a client.
    Device device(network, host ? "H1" : (c.technology == Technology::Online ? "P1" : "C1"),
                  host ? "Tom" : "Anna", c.technology);
    device.match.architecture = c.architecture;
    device.match.role = c.role;
    // Adds the possible addressees of all cases, so the choice of receiver below finds a
    // participant in each of them.
    for (const char* id : {"H1", "C2", "P2"}) device.match.AddParticipant(id, id);
    device.Do([&](MultiplayerCommunication& mc) {
        if (c.toAll)
            mc.SendMessageToAll(c.type, c.payload);
        else
            mc.SendMessage(host ? "C2" : (c.technology == Technology::Online ? "P2" : "H1"), c.type, c.payload);
    });
    // Guards the front call on the next line, which needs at least one packet.
    ASSERT_FALSE(network.sent.empty());
    // A text to all may be recorded once per receiver; the first record is the one compared.
    EXPECT_EQ(network.sent.front().text, c.text);
    EXPECT_TRUE(device.errors.reports.empty());
}

// The inviting online player has the server role but a peer-to-peer match, and its text carries
// the same header as that of any other online player, so the role alone does not shape the header.
// The case to one online participant ends without "_mt" for the same reason.
INSTANTIATE_TEST_SUITE_P(
    MessageFormat, MessageHeader,
    ::testing::Values(
        HeaderCase{"client hello", Technology::Bluetooth, Architecture::ClientServer, Role::Client, false, 1,
                   {{"pi", "C1"}, {"pn", "Anna"}, {"plmi", "0"}, {"ypi", "H1"}},
                   "<m><_i>0</_i><_t>1</_t><_mf>C1</_mf><pi>C1</pi><pn>Anna</pn><plmi>0</plmi><ypi>H1</ypi>"
                   "<_mt>H1</_mt></m>"},
        HeaderCase{"host game variant", Technology::Wifi, Architecture::ClientServer, Role::Server, false, 33, {},
                   "<m><_i>0</_i><_t>33</_t><_mt>C2</_mt></m>"},
        HeaderCase{"first numbered from the host", Technology::Bluetooth, Architecture::ClientServer, Role::Server,
                   true, 14, {}, "<m><_i>1</_i><_t>14</_t></m>"},
        HeaderCase{"first numbered from a client", Technology::Wifi, Architecture::ClientServer, Role::Client, true,
                   6, {{"pi", "C1"}}, "<m><_i>1</_i><_t>6</_t><_mf>C1</_mf><pi>C1</pi></m>"},
        HeaderCase{"first numbered online", Technology::Online, Architecture::PeerToPeer, Role::None, true, 10,
                   {{"pi", "P1"}, {"pn", "Anna"}}, "<m><_i>1</_i><_t>10</_t><pi>P1</pi><pn>Anna</pn></m>"},
        HeaderCase{"inviting player online", Technology::Online, Architecture::PeerToPeer, Role::Server, true, 32,
                   {{"sr", "3"}, {"sc", "7"}}, "<m><_i>1</_i><_t>32</_t><sr>3</sr><sc>7</sc></m>"},
        HeaderCase{"to one online has no addressee", Technology::Online, Architecture::PeerToPeer, Role::None, false,
                   18, {{"pi", "P1"}, {"a", "com.varnel.gridstrikeduels"}, {"av", "1.5"}},
                   "<m><_i>0</_i><_t>18</_t><pi>P1</pi><a>com.varnel.gridstrikeduels</a><av>1.5</av></m>"}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) {
        // GoogleTest wants names of letters, digits and underscores, so "client hello" becomes
        // "client_hello". Names that differ only in their punctuation would collide. The cast is
        // needed because isalnum is undefined for negative char values.
        std::string name = param.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The texts the match itself sends, as a Bluetooth host H1 (Tom) with clients C1 (Anna) and C2
// (Ben) writes them. Counters depend on the course of the handshake, so a numbered text's "_i"
// and every "plmi" are compared as "#".
class SentWireText : public MatchFixture {
protected:
    // The id pattern needs a first digit from 1 to 9, so "<_i>12</_i>" becomes "<_i>#</_i>" but
    // "<_i>0</_i>" stays. The comparison thus still tells numbered from unnumbered texts. A "plmi"
    // is masked whatever its number, zero included.
    static std::string Masked(const std::string& text) {
        // Static, so the patterns are compiled once and not for each text.
        static const std::regex id("<_i>[1-9][0-9]*</_i>");
        static const std::regex last("<plmi>[0-9]+</plmi>");
        return std::regex_replace(std::regex_replace(text, id, "<_i>#</_i>"), last, "<plmi>#</plmi>");
    }
    // The first text of that type from one device to another.
    std::string Sent(const std::string& from, const std::string& to, int type) const {
        // Goes through the packets in recorded order, so later repeats such as further pings do
        // not matter. If none fits, the returned "(none)" equals no expected text and the
        // comparison shows which message was never sent.
        for (const Packet& packet : network.carrier.sent)
            if (packet.from == from && packet.to == to && packet.Type() == type) return packet.text;
        return "(none)";
    }
};

TEST_F(SentWireText, HandshakeAndGameTextsHaveTheirWireLayout) {
    MatchDevice& host = Add("H1", "Tom");
    Host(host);
    // Anna's handshake gets its frames before Ben is added. The order matters: only then does the
    // host list her in the participants info for C2 and announce C2 to C1.
    MatchDevice& anna = Add("C1", "Anna");
    Connect(host, anna);
    Frames(30);
    MatchDevice& ben = Add("C2", "Ben");
    Connect(host, ben);
    Frames(30);
    // Started by hand so that a ping and its answer, types 3 and 4, are among the recorded packets
    // after the following frames.
    host.Do([&] { host.communication->StartPingConnectionCheck(); });
    Frames(5);
    StartMatch(host);
    // Runs in Anna's scene, so the placement and the shot are written with a client's header.
    anna.Do([&] {
        anna.game->DeployRandomShipsPosition();
        anna.match->SendShipsPlacement(anna.game->ships);
        anna.match->ShotOnPosition(3, 7);
    });
    Frames(10);

    // The ships are placed at random, so the expected fleet text is built from the actual ships,
    // each as id, row, column and orientation, in the order of the game's list.
    std::string fleet;
    for (const Ship& ship : anna.game->ships)
        fleet += "<spsd>" + std::to_string(ship.id) + ";" + std::to_string(ship.row) + ";" + std::to_string(ship.col) +
                 ";" + std::to_string(ship.orientation) + "</spsd>";
    struct Expected {
        const char* from;
        const char* to;
        int type;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {"C2", "H1", 1, "<m><_i>0</_i><_t>1</_t><_mf>C2</_mf><pi>C2</pi><pn>Ben</pn><plmi>#</plmi><ypi>H1</ypi>"
                        "<_mt>H1</_mt></m>"},
        {"H1", "C2", 1, "<m><_i>0</_i><_t>1</_t><pi>H1</pi><pn>Tom</pn><plmi>#</plmi><ypi>C2</ypi><_mt>C2</_mt></m>"},
        {"H1", "C2", 13, "<m><_i>0</_i><_t>13</_t><pi>C1</pi><pn>Anna</pn><plmi>#</plmi><pi>C2</pi><pn>Ben</pn>"
                         "<plmi>#</plmi><_mt>C2</_mt></m>"},
        {"H1", "C2", 33, "<m><_i>0</_i><_t>33</_t><gv>0</gv><_mt>C2</_mt></m>"},  // the host's variant
        {"H1", "C2", 34, "<m><_i>0</_i><_t>34</_t><_mt>C2</_mt></m>"},
        {"H1", "C2", 18, "<m><_i>0</_i><_t>18</_t><pi>H1</pi><a>com.example.gridstrike</a><av>1.4</av>"
                         "<_mt>C2</_mt></m>"},
        {"C2", "H1", 18, "<m><_i>0</_i><_t>18</_t><_mf>C2</_mf><pi>C2</pi><a>com.example.gridstrike</a><av>1.4</av>"
                         "<_mt>H1</_mt></m>"},
        {"H1", "C1", 5, "<m><_i>#</_i><_t>5</_t><pi>C2</pi><pn>Ben</pn><plmi>#</plmi></m>"},
        {"H1", "C1", 3, "<m><_i>0</_i><_t>3</_t></m>"},
        {"C1", "H1", 4, "<m><_i>0</_i><_t>4</_t><_mf>C1</_mf></m>"},
        {"H1", "C2", 14, "<m><_i>#</_i><_t>14</_t></m>"},
        {"C1", "H1", 31, "<m><_i>#</_i><_t>31</_t><_mf>C1</_mf>" + fleet + "</m>"},
        {"C1", "H1", 32, "<m><_i>#</_i><_t>32</_t><_mf>C1</_mf><sr>3</sr><sc>7</sc></m>"},
    };
    // Only the sent text is masked; the expected texts already contain "#" where a counter would
    // stand.
    for (const Expected& e : expected)
        EXPECT_EQ(Masked(Sent(e.from, e.to, e.type)), e.text) << e.from << " to " << e.to << ", type " << e.type;
    // An empty fleet would make the expected and the sent placement agree without testing any
    // ship, so the number is checked too.
    EXPECT_EQ(anna.game->ships.size(), 6u);
}

// PrepareMessage returns the header pairs without sending anything, so no participants or links
// are needed. The last check shows that unnumbered messages leave the counter at zero.
TEST(MessageFormat, UnnumberedHeadersOfPingAndAnswer) {
    TestNetwork network;
    Device host(network, "H1", "Tom", Technology::Wifi);
    host.match.architecture = Architecture::ClientServer;
    host.match.role = Role::Server;
    Device client(network, "C1", "Anna", Technology::Wifi);
    client.match.architecture = Architecture::ClientServer;
    client.match.role = Role::Client;
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(host.communication->PrepareMessage(3, false)),
              "<m><_i>0</_i><_t>3</_t></m>");
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(client.communication->PrepareMessage(4, false)),
              "<m><_i>0</_i><_t>4</_t><_mf>C1</_mf></m>");
    EXPECT_EQ(host.communication->LastMessageId(), 0u);
}

// The ids run 1, 0, 2: the unnumbered message in between shows 0 and uses up no number. After
// Clear the next numbered message is 1 again.
TEST(MessageFormat, CounterCountsNumberedMessagesAndRestartsWhenCleared) {
    TestNetwork network;
    Device device(network, "P1", "Anna");
    MultiplayerCommunication& mc = *device.communication;
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(mc.PrepareMessage(32, true)), "<m><_i>1</_i><_t>32</_t></m>");
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(mc.PrepareMessage(32, false)), "<m><_i>0</_i><_t>32</_t></m>");
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(mc.PrepareMessage(32, true)), "<m><_i>2</_i><_t>32</_t></m>");
    mc.Clear();
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(mc.PrepareMessage(32, true)), "<m><_i>1</_i><_t>32</_t></m>");
    // With the reliable switch off, "_i" is left out altogether, even though a numbered message is
    // asked for. A receiver must read such a text with the switch off as well.
    mc.SetReliable(false);
    EXPECT_EQ(MultiplayerCommunication::BuildMessage(mc.PrepareMessage(32, true)), "<m><_t>32</_t></m>");
}

}  // namespace
}  // namespace gsd::test
