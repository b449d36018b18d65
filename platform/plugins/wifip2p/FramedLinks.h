#pragma once

#include <poll.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/net/LingeringSockets.h"
#include "platform/plugins/wifip2p/LanLink.h"

namespace gsd {

enum class FramedLinkKind { Host, Client, Lingering };

// What one descriptor a node polls stands for: one of the node's own targets, or, as its
// Target::Link, the framed link of that kind and id.
template <class Target>
struct PollEntry {
    Target target;
    std::uint64_t id = 0;
    FramedLinkKind link = FramedLinkKind::Host;
};

// What a node does when one of its framed links needs it.
class FramedLinkOwner {
public:
    using Clock = LanLink::Clock;

    virtual void OnHostLinkReadable(std::uint64_t id, Clock::time_point now) = 0;
    // `fault` is the broken rule as a report tag, or nullptr when the link just ended or broke.
    virtual void DropHostLink(std::uint64_t id, const char* fault) = 0;
    virtual void OnClientReadable(Clock::time_point now) = 0;
    virtual void FailClient(const char* fault) = 0;

protected:
    ~FramedLinkOwner() = default;
};

// The framed links a node keeps, on its I/O thread: the links its host accepted (by id), this
// device's link to a host, and the sockets of links closed in good order. A HostLink holds its
// `link`; a ClientLink its `serial`, an optional `link`, a `connectDeadline` and Connecting(),
// true while that deadline holds.
template <class HostLink, class ClientLink>
class FramedLinks {
public:
    using Clock = LanLink::Clock;
    using Kind = FramedLinkKind;

    std::map<std::uint64_t, HostLink> hosts;
    std::optional<ClientLink> client;
    LingeringSockets lingering;

    // Calls watch(fd, events, kind, id) for each of their sockets to poll.
    template <class Watch>
    void WatchAll(Watch watch) const {
        for (const auto& entry : hosts)
            watch(entry.second.link.Fd(), entry.second.link.PollEvents(), Kind::Host, entry.first);
        if (client && client->link) watch(client->link->Fd(), client->link->PollEvents(), Kind::Client, client->serial);
        lingering.ForEach([&watch](std::uint64_t id, int fd) { watch(fd, POLLIN, Kind::Lingering, id); });
    }

    // What poll said of the socket WatchAll gave as (kind, id); an earlier handler may have ended it.
    void Handle(Kind kind, std::uint64_t id, short revents, Clock::time_point now, FramedLinkOwner& owner) {
        switch (kind) {
            case Kind::Host: {
                auto found = hosts.find(id);
                if (found == hosts.end()) break;
                if ((revents & POLLOUT) && !found->second.link.Flush()) {
                    owner.DropHostLink(id, nullptr);
                    break;
                }
                if (revents & (POLLIN | POLLHUP | POLLERR)) owner.OnHostLinkReadable(id, now);
                break;
            }
            case Kind::Client:
                if (!client || client->serial != id || !client->link) break;
                if ((revents & POLLOUT) && !client->link->Flush()) {
                    owner.FailClient(nullptr);
                    break;
                }
                if (revents & (POLLIN | POLLHUP | POLLERR)) owner.OnClientReadable(now);
                break;
            case Kind::Lingering:
                lingering.Drain(id);
                break;
        }
    }

    void CheckTimers(Clock::time_point now, FramedLinkOwner& owner) {
        std::vector<std::pair<std::uint64_t, const char*>> expired;
        for (const auto& entry : hosts)
            if (const char* fault = entry.second.link.Expired(now)) expired.emplace_back(entry.first, fault);
        for (const auto& entry : expired) owner.DropHostLink(entry.first, entry.second);
        if (client) {
            if (client->Connecting() && now >= client->connectDeadline) {
                owner.FailClient(nullptr);
            } else if (client->link) {
                if (const char* fault = client->link->Expired(now)) owner.FailClient(fault);
            }
        }
        lingering.Expire(now);
    }

    // Calls consider(deadline) for every time CheckTimers has something to do at.
    template <class Consider>
    void Deadlines(Consider consider) const {
        for (const auto& entry : hosts) consider(entry.second.link.Deadline());
        if (client) {
            if (client->Connecting()) consider(client->connectDeadline);
            if (client->link) consider(client->link->Deadline());
        }
        consider(lingering.Deadline());
    }

    // Keeps a finished link's socket until the peer has read everything.
    void Linger(UniqueFd socket) { lingering.Keep(std::move(socket), Clock::now()); }

    // Ends every link in good order and closes every socket.
    void CloseAll() {
        for (auto& entry : hosts) entry.second.link.Finish();
        hosts.clear();
        if (client && client->link) client->link->Finish();
        client.reset();
        lingering.Clear();
    }
};

}  // namespace gsd
