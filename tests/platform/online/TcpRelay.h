#pragma once

#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/UniqueFd.h"
#include "platform/net/WakeUpSignal.h"

namespace gsd {

// Passes TCP connections from a loopback port on to a server, so that a test can cut them as a
// network would: Cut() closes every connection it carries, both ends; Freeze() stops carrying them
// without a word, as a link that went dead (new ones are carried again); once it stops listening,
// new connections are refused, as by a server that is gone.
class TcpRelay {
public:
    TcpRelay(const std::string& serverAddress, std::uint16_t serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    std::uint16_t Port() const { return mPort; }
    void Cut();
    void Freeze();
    // Returns once new connections are refused.
    void StopListening();

private:
    struct Pair {
        UniqueFd client;
        UniqueFd server;
    };

    void Run();
    void Accept();
    bool Pump(int from, int to);

    std::uint32_t mServerAddress = 0;
    std::uint16_t mServerPort = 0;
    UniqueFd mListener;
    std::uint16_t mPort = 0;
    WakeUpSignal mWake;
    std::vector<Pair> mPairs;

    std::mutex mMutex;
    std::condition_variable mListenerClosed;
    bool mCutRequested = false;
    bool mFreezeRequested = false;
    std::vector<Pair> mFrozen;  // held open, never read again
    bool mStopListening = false;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace gsd
