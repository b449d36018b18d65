/*
 * Checks both halves of the framing: FrameWriter turns texts into length-prefixed frames, and
 * FrameReader rebuilds the texts from a byte stream cut at arbitrary places. The reader tests feed
 * encoded bytes directly, while the last test sends them through a socket pair to see the writer's
 * queue fill, drain and fail. Both sides keep the same rules, a maximum length and valid UTF-8,
 * and a reader that has met a fault stays in it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/net/FrameReader.h"
#include "platform/net/FrameWriter.h"
#include "platform/net/UniqueFd.h"

namespace gsd {
namespace {

using Fault = FrameReader::Fault;

// Feeds the stream in pieces and stops at the first fault. The last piece may be shorter, since
// substr cuts the count at the end of the text.
std::vector<std::string> ReadAll(FrameReader& reader, const std::string& stream, std::size_t chunk, Fault& fault) {
    std::vector<std::string> frames;
    fault = Fault::None;
    for (std::size_t at = 0; at < stream.size() && fault == Fault::None; at += chunk)
        fault = reader.Feed(std::string_view(stream).substr(at, chunk), frames);
    return frames;
}

TEST(FramingTest, FramesComeOutWholeHoweverTheStreamIsCut) {
    // The lengths include both extremes, nothing and exactly the maximum. Single-byte pieces split
    // each length field and each multi-byte character, so the reader may judge a text only once it
    // is whole.
    const std::vector<std::string> texts = {"", "M<m _i=\"1\"/>", "Grüße, 世界 🚢", std::string(FrameReader::MAX_FRAME_BYTES, 'x')};
    std::string stream;
    for (const std::string& text : texts) stream += FrameWriter::Encode(text);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        Fault fault;
        EXPECT_EQ(ReadAll(reader, stream, chunk, fault), texts);
        EXPECT_EQ(fault, Fault::None);
        EXPECT_FALSE(reader.MidFrame());
    }
}

TEST(FramingTest, ABadFrameStopsTheStreamForGood) {
    struct Case {
        const char* name;
        std::string bad;
        Fault fault;
    };
    // Encode frames whatever it is given, unlike Queue, which refuses. That is what allows the
    // test to build frames a proper writer would not send.
    const std::string tooLong = FrameWriter::Encode(std::string(FrameReader::MAX_FRAME_BYTES + 1, 'x'));
    const Case cases[] = {
        // Refused from its length alone, before its text is sent.
        {"one byte past the limit", tooLong.substr(0, FrameReader::HEADER_BYTES), Fault::TooLong},
        {"a length of 4 GiB", std::string(4, '\xff'), Fault::TooLong},
        {"a lone continuation byte", FrameWriter::Encode("M\x80"), Fault::NotUtf8},
        {"an overlong slash", FrameWriter::Encode("M\xc0\xaf"), Fault::NotUtf8},
        {"a surrogate", FrameWriter::Encode("M\xed\xa0\x80"), Fault::NotUtf8},
        {"past U+10FFFF", FrameWriter::Encode("M\xf4\x90\x80\x80"), Fault::NotUtf8},
        {"a sequence cut at the frame's end", FrameWriter::Encode("M\xe2\x82"), Fault::NotUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        std::vector<std::string> frames;
        // A good frame comes first in the same call, to show that what was complete before the
        // fault is still delivered.
        EXPECT_EQ(reader.Feed(FrameWriter::Encode("before") + c.bad, frames), c.fault);
        EXPECT_EQ(frames, std::vector<std::string>{"before"});
        // Even a valid frame gets the old fault back and adds nothing: after a bad frame the
        // reader has no reliable place to start again.
        EXPECT_EQ(reader.Feed(FrameWriter::Encode("after"), frames), c.fault);
        EXPECT_EQ(frames.size(), 1u);
    }
}

TEST(FramingTest, MidFrameHoldsFromTheFirstLengthByteToTheLastTextByte) {
    const std::string frame = FrameWriter::Encode("Mhello");
    FrameReader reader;
    std::vector<std::string> frames;
    // Stops one byte short of the end, so the frame is unfinished after each of these bytes, those
    // of the length included.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        reader.Feed(frame.substr(i, 1), frames);
        EXPECT_TRUE(reader.MidFrame()) << "after byte " << i;
    }
    reader.Feed(frame.substr(frame.size() - 1), frames);
    EXPECT_FALSE(reader.MidFrame());
    EXPECT_EQ(frames, std::vector<std::string>{"Mhello"});
}

TEST(FramingTest, TheWriterRefusesWhatThePeerWouldRefuseAndBoundsWhatWaits) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    UniqueFd mine(pair[0]);
    UniqueFd theirs(pair[1]);
    constexpr std::size_t kCap = 256 * 1024;
    FrameWriter writer(kCap);

    EXPECT_EQ(writer.Queue(std::string(FrameReader::MAX_FRAME_BYTES + 1, 'x')), FrameWriter::Queued::TooLong);
    EXPECT_EQ(writer.Queue("M\xff"), FrameWriter::Queued::NotUtf8);
    // A refused text must leave nothing behind in the queue, or the peer would receive part of it.
    EXPECT_FALSE(writer.HasPending());

    // The peer reads nothing: what the socket does not take waits, up to the cap.
    const std::string text(32 * 1024, 'y');
    int queued = 0;
    // The bound of 1000 texts, 32 KiB each, ends the loop if the cap does not work. The text
    // refused with QueueFull is not counted, so queued is the number the peer must receive.
    for (; queued < 1000; ++queued) {
        if (writer.Queue(text) == FrameWriter::Queued::QueueFull) break;
        // The pair is in blocking mode and nobody is reading, so FlushTo must return by itself
        // when the socket is full, or the test would hang here.
        ASSERT_NE(writer.FlushTo(mine.Get()), FrameWriter::Flushed::Failed);
    }
    EXPECT_LT(queued, 1000);
    EXPECT_LE(writer.PendingBytes(), kCap);

    // Once the peer reads, everything arrives as frames, in order.
    FrameReader reader;
    std::vector<std::string> frames;
    char buffer[65536];
    while (frames.size() < static_cast<std::size_t>(queued)) {
        // Flushed again on each round because reading is what makes room for the bytes still
        // waiting in the writer.
        writer.FlushTo(mine.Get());
        const ssize_t got = ::recv(theirs.Get(), buffer, sizeof buffer, 0);
        ASSERT_GT(got, 0);
        ASSERT_EQ(reader.Feed({buffer, static_cast<std::size_t>(got)}, frames), Fault::None);
    }
    EXPECT_EQ(frames, std::vector<std::string>(static_cast<std::size_t>(queued), text));
    EXPECT_FALSE(writer.HasPending());

    theirs.Reset();
    // Queueing does not touch the socket, so it still succeeds after the peer has closed; the
    // failure shows at the flush.
    EXPECT_EQ(writer.Queue("late"), FrameWriter::Queued::Ok);
    EXPECT_EQ(writer.FlushTo(mine.Get()), FrameWriter::Flushed::Failed);
}

}  // namespace
}  // namespace gsd
