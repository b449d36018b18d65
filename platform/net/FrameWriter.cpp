/*
 * Keeps encoded frames in one buffer, with mSent marking how much of its front the socket has
 * taken. Queue checks and appends; FlushTo sends from mSent on and may stop in the middle of a
 * frame, which the next call continues.
 */
#include "platform/net/FrameWriter.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

#include "platform/ui/UiUtf8.h"

namespace gsd {

std::string FrameWriter::Encode(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string frame;
    frame.reserve(FrameReader::HEADER_BYTES + text.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((length >> shift) & 0xffu));
    frame.append(text);
    return frame;
}

FrameWriter::Queued FrameWriter::Queue(std::string_view text) {
    if (text.size() > mMaxFrameBytes) return Queued::TooLong;
    if (!Utf8IsWellFormed(text)) return Queued::NotUtf8;
    // The header counts too: a 10-byte text needs 14 bytes of room.
    if (PendingBytes() + FrameReader::HEADER_BYTES + text.size() > mMaxQueuedBytes) return Queued::QueueFull;
    // What was written already goes once it is the larger part, so the buffer never only grows.
    if (mSent > 0 && mSent >= mBuffer.size() / 2) {
        // With 1000 bytes buffered this happens from 500 sent; at 400 the unsent rest stays where
        // it is.
        mBuffer.erase(0, mSent);
        mSent = 0;
    }
    mBuffer += Encode(text);
    return Queued::Ok;
}

FrameWriter::Flushed FrameWriter::FlushTo(int socket) {
    while (HasPending()) {
        // The flags make a closed peer an EPIPE error instead of a SIGPIPE signal, and keep the
        // call from waiting even on a blocking socket.
        const ssize_t written = ::send(socket, mBuffer.data() + mSent, PendingBytes(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Flushed::Pending;
            mError = errno;
            return Flushed::Failed;
        }
        mSent += static_cast<std::size_t>(written);
    }
    mBuffer.clear();
    mSent = 0;
    return Flushed::Done;
}

}  // namespace gsd
