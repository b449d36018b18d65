#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/FrameReader.h"

namespace gsd {

// Queues frames for one stream (a 4-byte big-endian length, then the UTF-8 text) and writes them
// as the stream takes them. Works on any connected stream socket (TCP, RFCOMM, a socket pair).
class FrameWriter {
public:
    enum class Queued { Ok, TooLong, NotUtf8, QueueFull };
    enum class Flushed { Done, Pending, Failed };

    // `maxQueuedBytes` bounds what waits for a peer that reads slowly or not at all.
    explicit FrameWriter(std::size_t maxQueuedBytes, std::size_t maxFrameBytes = FrameReader::MAX_FRAME_BYTES)
        : mMaxQueuedBytes(maxQueuedBytes), mMaxFrameBytes(maxFrameBytes) {}

    // The bytes of one frame, whatever its length.
    static std::string Encode(std::string_view text);

    // Nothing is queued unless the answer is Ok.
    Queued Queue(std::string_view text);

    // Writes without blocking as much as the socket takes. Failed keeps errno in error().
    Flushed FlushTo(int socket);

    bool HasPending() const { return mSent < mBuffer.size(); }
    std::size_t PendingBytes() const { return mBuffer.size() - mSent; }
    int error() const { return mError; }

private:
    std::size_t mMaxQueuedBytes;
    std::size_t mMaxFrameBytes;
    std::string mBuffer;
    std::size_t mSent = 0;
    int mError = 0;
};

}  // namespace gsd
