#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gsd {

// Cuts a byte stream into frames: a 4-byte big-endian length, then that many bytes of UTF-8 text.
// It knows nothing of sockets: whatever carries the stream (TCP, RFCOMM) hands it the bytes it read.
// It holds at most one unfinished frame, never more bytes than the longest frame allowed.
class FrameReader {
public:
    static constexpr std::size_t HEADER_BYTES = 4;
    static constexpr std::size_t MAX_FRAME_BYTES = 64 * 1024;

    enum class Fault { None, TooLong, NotUtf8 };

    explicit FrameReader(std::size_t maxFrameBytes = MAX_FRAME_BYTES) : mMaxFrameBytes(maxFrameBytes) {}

    // Appends each frame that `bytes` completes to `frames`, in stream order. At the first bad frame
    // it stops: the stream cannot be trusted past it, so every later call returns the same fault.
    Fault Feed(std::string_view bytes, std::vector<std::string>& frames);

    // Some bytes of a frame (of its length or of its text) have arrived, not all of them.
    bool MidFrame() const { return mHeaderFill > 0; }
    Fault fault() const { return mFault; }

private:
    std::size_t mMaxFrameBytes;
    unsigned char mHeader[HEADER_BYTES] = {};
    std::size_t mHeaderFill = 0;
    std::size_t mLength = 0;
    std::string mText;
    Fault mFault = Fault::None;
};

// The words of a fault in reports.
const char* FrameFaultTag(FrameReader::Fault fault);

}  // namespace gsd
