#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/FrameReader.h"
#include "platform/net/FrameWriter.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {

// One connected TCP link of the local-network plugin, either way round. It says this device's hello
// at once, then turns the peer's frames into its hello and its messages and holds the peer to the
// link's rules: the first frame is a hello and no other hello follows, every frame is well formed,
// the hello comes within helloTimeout and a started frame is complete within frameTimeout.
class LanLink {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::chrono::milliseconds helloTimeout;
        std::chrono::milliseconds frameTimeout;
        std::size_t maxQueuedBytes;
    };

    // What one read brought, to be handled in this order.
    struct Input {
        std::optional<lan::Hello> hello;
        std::vector<std::string> messages;
        const char* fault = nullptr;  // a broken rule, as a report tag; nothing is read after it
        bool ended = false;           // the peer closed the link or it broke
    };

    enum class Sent { Ok, TooLong, NotUtf8, QueueFull, Failed };

    LanLink(UniqueFd socket, const lan::Hello& own, const Limits& limits, Clock::time_point now);

    int Fd() const { return mSocket.Get(); }
    // POLLIN, and POLLOUT while frames wait for the socket.
    short PollEvents() const;
    bool HelloReceived() const { return mHelloReceived; }

    // Reads what the socket holds, up to a bounded amount so one busy peer cannot starve the rest.
    Input Read(Clock::time_point now);
    // The rule the clock broke (a report tag), or nullptr.
    const char* Expired(Clock::time_point now) const;
    // When Expired may next say something.
    std::optional<Clock::time_point> Deadline() const;

    Sent Send(std::string_view message);
    // Writes what waits; false when the socket failed.
    bool Flush();

    // Ends this side in good order: writes what it can, sends the end of the stream, and hands over
    // the socket, which the caller keeps a little longer so the peer reads everything first.
    UniqueFd Finish();

private:
    UniqueFd mSocket;
    FrameReader mReader;
    FrameWriter mWriter;
    Limits mLimits;
    bool mHelloReceived = false;
    Clock::time_point mHelloDeadline;
    std::optional<Clock::time_point> mFrameDeadline;
};

}  // namespace gsd
