/*
 * Carries bytes both ways between connections accepted on loopback and a server, all on one
 * thread. Other threads never touch the connections: they set a flag under mMutex and signal
 * mWake, and Run() acts on the flags at the top of its next pass. Accept() pairs a client with a
 * new connection to the server, and Pump() moves one chunk in one direction.
 */
#include "tests/platform/online/TcpRelay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/net/TcpSocket.h"

namespace gsd {

TcpRelay::TcpRelay(const std::string& serverAddress, std::uint16_t serverPort) : mServerPort(serverPort) {
    const std::optional<std::uint32_t> address = ParseIpv4(serverAddress);
    if (!address) throw std::invalid_argument("the relay needs an IPv4 address: " + serverAddress);
    mServerAddress = *address;
    // Port 0 lets the system pick a free port, which Port() then reports.
    TcpListening listening = ListenTcp(htonl(INADDR_LOOPBACK), 0, 16);
    if (!listening.socket) throw std::runtime_error("the relay cannot listen: " + ErrnoText(listening.error));
    mListener = std::move(listening.socket);
    mPort = listening.port;
    // The thread starts last, as it uses the listener and the address set above.
    mThread = std::thread([this] { Run(); });
}

TcpRelay::~TcpRelay() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.Signal();
    mThread.join();
}

void TcpRelay::Cut() {
    {
        std::lock_guard lock(mMutex);
        mCutRequested = true;
    }
    mWake.Signal();
}

void TcpRelay::Freeze() {
    {
        std::lock_guard lock(mMutex);
        mFreezeRequested = true;
    }
    mWake.Signal();
}

void TcpRelay::StopListening() {
    std::unique_lock lock(mMutex);
    mStopListening = true;
    mWake.Signal();
    // The wait releases mMutex, which Run() needs to close the listener. A second call returns at
    // once.
    mListenerClosed.wait(lock, [this] { return !mListener; });
}

void TcpRelay::Run() {
    for (;;) {
        {
            std::lock_guard lock(mMutex);
            if (mStopping) return;
            if (mCutRequested) {
                mPairs.clear();
                mCutRequested = false;
            }
            if (mFreezeRequested) {
                // Moved, not closed: with the sockets still open, neither end sees an end of
                // stream, only silence.
                for (Pair& pair : mPairs) mFrozen.push_back(std::move(pair));
                mPairs.clear();
                mFreezeRequested = false;
            }
            if (mStopListening && mListener) {
                mListener.Reset();
                mListenerClosed.notify_all();
            }
        }
        // Slot 0 is the wake-up, slot 1 the listener, and pair i has slots 2 + 2i and 3 + 2i, so
        // pair 1 has 4 and 5.
        std::vector<pollfd> fds{{mWake.Fd(), POLLIN, 0}, {mListener.Get(), POLLIN, 0}};
        for (const Pair& pair : mPairs) {
            fds.push_back({pair.client.Get(), POLLIN, 0});
            fds.push_back({pair.server.Get(), POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 1000);
        if (fds[0].revents) mWake.Drain();
        std::vector<Pair> kept;
        for (std::size_t i = 0; i < mPairs.size(); ++i) {
            const pollfd& client = fds[2 + 2 * i];
            const pollfd& server = fds[3 + 2 * i];
            bool open = true;
            if (client.revents) open = Pump(client.fd, server.fd);
            if (open && server.revents) open = Pump(server.fd, client.fd);
            if (open) kept.push_back(std::move(mPairs[i]));
        }
        mPairs = std::move(kept);
        // Accepting comes last, since a pair added before the loop above would have no slots in
        // fds.
        if (mListener && (fds[1].revents & POLLIN)) Accept();
    }
}

void TcpRelay::Accept() {
    UniqueFd client(::accept4(mListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) return;
    UniqueFd server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = ToSockaddr({mServerAddress, mServerPort});
    if (!server || ::connect(server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    mPairs.push_back({std::move(client), std::move(server)});
}

bool TcpRelay::Pump(int from, int to) {
    char buffer[16384];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    // Zero is the end of the stream and ends the pair; an interrupted or empty read does not.
    if (n <= 0) return n < 0 && (errno == EINTR || errno == EAGAIN);
    ssize_t written = 0;
    while (written < n) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
        // test program.
        const ssize_t w = ::send(to, buffer + written, static_cast<std::size_t>(n - written), MSG_NOSIGNAL);
        if (w <= 0) return false;
        written += w;
    }
    return true;
}

}  // namespace gsd
