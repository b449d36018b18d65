#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/net/NetworkInterfaces.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {

// The searching side of discovery. Its socket has a port of its own, so the answers reach this
// program even when several games run on one machine; it sends the query to the multicast group on
// each interface and keeps the answers to its own search, ignoring every other datagram.
class DiscoverySearch {
public:
    struct Found {
        lan::DiscoveryAnswer answer;
        Ipv4Endpoint link;  // the answer's source address with the TCP port it names
    };

    // False with errno in `error` when no socket can be had.
    bool Open(int& error);
    int Fd() const { return mSocket.Get(); }

    // Each query of one search carries the same new search id.
    void SendQuery(const std::vector<Ipv4Interface>& interfaces, Ipv4Endpoint group) const;
    std::vector<Found> ReadAnswers() const;

private:
    UniqueFd mSocket;
    std::uint64_t mSearchId = 0;
};

// The answering side, open only while this device's lobby is: listens to the group on each
// interface and answers every query straight to the asker, at a bounded rate.
class DiscoveryResponder {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MAX_ANSWERS_PER_SECOND = 20;

    // False with errno in `error` when it cannot listen on any of the interfaces.
    bool Open(const std::vector<Ipv4Interface>& interfaces, Ipv4Endpoint group, int& error);
    int Fd() const { return mListen.Get(); }

    // Answers the queries that wait with `self`, whose search id is replaced by each query's.
    void Serve(lan::DiscoveryAnswer self, Clock::time_point now);

private:
    UniqueFd mListen;
    UniqueFd mAnswer;
    Clock::time_point mWindowStart;
    int mAnswersInWindow = 0;
};

}  // namespace gsd
