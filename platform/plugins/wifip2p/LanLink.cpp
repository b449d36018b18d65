/*
 * Carries one TCP link: it frames what goes out, and turns what comes in into a hello, messages or
 * a broken rule. The constructor queues this device's hello, so it goes ahead of any message. The
 * owner polls with PollEvents, calls Read or Flush when the socket is ready, and uses Deadline and
 * Expired for the two time limits. Faults are returned and not acted on here; closing the link is
 * up to the owner.
 */
#include "platform/plugins/wifip2p/LanLink.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace gsd {

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 16 * 1024;
// 256 KiB for one Read; the rest stays in the socket for the next wake.
constexpr std::size_t MAX_BYTES_PER_READ = 16 * READ_CHUNK_BYTES;

}  // namespace

LanLink::LanLink(UniqueFd socket, const lan::Hello& own, const Limits& limits, Clock::time_point now)
    : mSocket(std::move(socket)),
      mWriter(limits.maxQueuedBytes),
      mLimits(limits),
      mHelloDeadline(now + limits.helloTimeout) {
    mWriter.Queue(lan::HelloText(own));
    mWriter.FlushTo(mSocket.Get());
}

// A socket with room is writable nearly all the time, so asking for POLLOUT with nothing to write
// would make poll return at once.
short LanLink::PollEvents() const { return static_cast<short>(POLLIN | (mWriter.HasPending() ? POLLOUT : 0)); }

LanLink::Input LanLink::Read(Clock::time_point now) {
    Input input;
    char chunk[READ_CHUNK_BYTES];
    std::vector<std::string> frames;
    for (std::size_t total = 0; total < MAX_BYTES_PER_READ && !input.fault && !input.ended;) {
        const ssize_t got = ::recv(mSocket.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) continue;
            input.ended = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
        if (got == 0) {
            input.ended = true;
            break;
        }
        total += static_cast<std::size_t>(got);
        frames.clear();
        // Frames completed ahead of a framing fault are still returned, so they are handled first,
        // and a fault found in one of them takes precedence.
        const FrameReader::Fault fault = mReader.Feed({chunk, static_cast<std::size_t>(got)}, frames);
        for (const std::string& text : frames) {
            const lan::LinkFrame frame = lan::ParseLinkFrame(text);
            if (frame.kind == lan::LinkFrame::Kind::Bad) {
                input.fault = frame.fault;
            } else if (frame.kind == lan::LinkFrame::Kind::Hello) {
                if (mHelloReceived) {
                    input.fault = "hello-repeated";
                } else {
                    mHelloReceived = true;
                    input.hello = frame.hello;
                }
            } else if (!mHelloReceived) {
                input.fault = "hello-missing";
            } else {
                input.messages.emplace_back(frame.message);
            }
            if (input.fault) break;
        }
        if (!input.fault && fault != FrameReader::Fault::None) input.fault = FrameFaultTag(fault);
    }
    // A deadline already set is not moved by more bytes, so a peer cannot stretch a frame by
    // sending a little at a time.
    if (!mReader.MidFrame()) {
        mFrameDeadline.reset();
    } else if (!mFrameDeadline) {
        mFrameDeadline = now + mLimits.frameTimeout;
    }
    return input;
}

const char* LanLink::Expired(Clock::time_point now) const {
    if (!mHelloReceived && now >= mHelloDeadline) return "hello-not-received-in-time";
    if (mFrameDeadline && now >= *mFrameDeadline) return "frame-incomplete";
    return nullptr;
}

std::optional<LanLink::Clock::time_point> LanLink::Deadline() const {
    if (!mHelloReceived) return mHelloDeadline;
    return mFrameDeadline;
}

LanLink::Sent LanLink::Send(std::string_view message) {
    switch (mWriter.Queue(lan::MessageText(message))) {
        case FrameWriter::Queued::Ok: break;
        case FrameWriter::Queued::TooLong: return Sent::TooLong;
        case FrameWriter::Queued::NotUtf8: return Sent::NotUtf8;
        case FrameWriter::Queued::QueueFull: return Sent::QueueFull;
    }
    // Ok means the frame was queued and the socket has not failed; part of it may still wait for
    // POLLOUT.
    return Flush() ? Sent::Ok : Sent::Failed;
}

bool LanLink::Flush() { return mWriter.FlushTo(mSocket.Get()) != FrameWriter::Flushed::Failed; }

UniqueFd LanLink::Finish() {
    // Must come before the shutdown, after which nothing more can be written. The link has no
    // socket afterwards and must not be used again.
    mWriter.FlushTo(mSocket.Get());
    ::shutdown(mSocket.Get(), SHUT_WR);
    return std::move(mSocket);
}

}  // namespace gsd
