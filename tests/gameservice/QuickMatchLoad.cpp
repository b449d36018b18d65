// Load on the game service's quick match: N real clients on one libstrophe context sign in, then
// ask for a quick match spread over a second; prints request-to-matched times and the service's CPU
// and memory. Runs under tools/with-online-server (see tools/measure-quickmatch.sh) or
// tools/ejabberd-cluster.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "XmppTestClient.h"

using namespace gsd::gameservice;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* NS = "urn:gridstrikeduels:gameservice:1";

// One simulated client. Its address is handed to libstrophe as callback data, so a Player must not
// move in memory once its connection has been started.
struct Player {
    std::string jid;
    std::string password;
    xmpp_conn_t* conn = nullptr;
    bool connected = false;
    bool failed = false;
    // Keeps the request loop from asking twice for the same client.
    bool requested = false;
    Clock::time_point sent;
    // Means something only once room is filled in.
    Clock::time_point matchedAt;
    // Empty until a match arrives; the rest of the program uses that as the test for "not matched
    // yet".
    std::string room;
    // Not owned; points at the server description held in main.
    const OnlineServer* server = nullptr;
};

// Turns off Nagle's algorithm, which could hold small stanzas back and add delays of the client's
// own making to the measured times. The callback receives a pointer to the socket descriptor.
int NoDelay(xmpp_conn_t*, void* socket) {
    const int on = 1;
    return setsockopt(*static_cast<int*>(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Installed without filters, so it sees every kind of stanza. Just the first match is recorded; a
// repeated one must not shift the measured time.
int OnStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    auto* player = static_cast<Player*>(self);
    xmpp_stanza_t* matched = xmpp_stanza_get_child_by_name_and_ns(stanza, "matched", NS);
    if (matched != nullptr && player->room.empty()) {
        player->matchedAt = Clock::now();
        player->room = Attribute(matched, "room");
    }
    // The type attribute may be missing, and strcmp must not be given a null pointer. The iq's id
    // is not looked at, so an error answer to some other iq marks the client as failed too.
    if (std::strcmp(xmpp_stanza_get_name(stanza), "iq") == 0 &&
        std::strcmp(xmpp_stanza_get_type(stanza) ? xmpp_stanza_get_type(stanza) : "", "error") == 0)
        player->failed = true;
    // A non-zero result keeps the handler installed; zero would remove it after the first stanza.
    return 1;
}

// Finishes sign-in and tracks the connection's state. A loss before sign-in counts as a failure,
// while a later one just clears connected, so the final disconnects do not show up as failures.
void OnConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* self) {
    auto* player = static_cast<Player*>(self);
    if (event == XMPP_CONN_CONNECT) {
        player->connected = true;
        // Added before the presences go out, so that no stanza they cause is missed.
        xmpp_handler_add(conn, OnStanza, nullptr, nullptr, nullptr, self);
        Stanza presence(xmpp_stanza_new_from_string(xmpp_conn_get_context(conn), "<presence/>"));
        xmpp_send(conn, presence.get());
        const std::string directed = "<presence to='" + player->server->ServiceJid() + "'/>";
        Stanza toService(xmpp_stanza_new_from_string(xmpp_conn_get_context(conn), directed.c_str()));
        xmpp_send(conn, toService.get());
    } else if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
        if (!player->connected) player->failed = true;
        player->connected = false;
    }
}

// The CPU time is a running total, so it is the difference between two samples that tells
// something. The memory figures are used as read.
struct CpuSample {
    double seconds = 0;  // on a CPU
    long rssKiB = 0;
    long peakKiB = 0;
};

// Fields stay zero when there is no process id or a file under /proc cannot be read.
CpuSample Sample(long pid) {
    CpuSample sample;
    if (pid <= 0) return sample;
    // Time on a CPU in nanoseconds: finer than the clock ticks of /proc/PID/stat.
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) sample.seconds = nanoseconds / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Both labels are six characters long, so adding 6 skips them. The atol call passes over
        // the blanks and stops at the unit. VmHWM is the peak of VmRSS.
        if (line.rfind("VmRSS:", 0) == 0) sample.rssKiB = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) sample.peakKiB = std::atol(line.c_str() + 6);
    }
    return sample;
}

// Gives 0 when the variable is unset or the file holds no readable number; main then leaves out
// the line about the service.
long ServicePid() {
    const char* dir = std::getenv("GSD_ONLINE_DIR");
    if (dir == nullptr) return 0;
    std::ifstream file(std::string(dir) + "/gameservice.pid");
    long pid = 0;
    file >> pid;
    return pid;
}

// Picks the nearest entry of the sorted values without interpolating. With four values, 0.5 gives
// 0.5 * 3 + 0.5 = 2, the upper of the middle two, and 0.95 gives 3.35, cut to index 3. The vector
// is taken by value, so sorting leaves the caller's order alone.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const double spreadSeconds = argc > 2 ? std::atof(argv[2]) : 1.0;
    // An odd number would leave one client without a partner and the run could not succeed.
    if (count < 2 || count > 1000 || count % 2 != 0 || spreadSeconds < 0 || spreadSeconds > 60) {
        std::fprintf(stderr, "usage: gsd_quickmatch_load [CLIENTS (even, 2..1000)] [SPREAD_SECONDS]\n");
        return 2;
    }
    const auto server = OnlineServer::FromEnvironment();
    if (!server) {
        std::fprintf(stderr, "run under tools/with-online-server\n");
        return 2;
    }
    // Writing to a connection the server has closed then returns an error instead of ending the
    // program.
    std::signal(SIGPIPE, SIG_IGN);
    xmpp_initialize();
    // Sized once and not resized later, because the connection callbacks hold pointers to the
    // elements.
    std::vector<Player> players(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& player = players[static_cast<std::size_t>(i)];
        char user[32];
        std::snprintf(user, sizeof user, "load%04d", i);
        player.jid = std::string(user) + "@" + server->domain;
        player.password = std::string("pw-") + user;
        player.server = &*server;
        // Accounts are made one after another before the first load connection opens, so this work
        // stays out of the measured period. An empty string means success.
        if (const std::string why = XmppTestClient::Register(*server, user, player.password); !why.empty()) {
            std::fprintf(stderr, "cannot register %s: %s\n", user, why.c_str());
            return 1;
        }
    }

    // With a single context, one call of xmpp_run_once serves all the connections. The callbacks
    // run inside that call on this thread, which is why Player needs no locking.
    xmpp_ctx_t* context = xmpp_ctx_new(nullptr, nullptr);
    for (auto& player : players) {
        player.conn = xmpp_conn_new(context);
        xmpp_conn_set_jid(player.conn, player.jid.c_str());
        xmpp_conn_set_pass(player.conn, player.password.c_str());
        xmpp_conn_set_cafile(player.conn, server->caFile.c_str());
        // The connection fails rather than signing in without TLS.
        xmpp_conn_set_flags(player.conn, XMPP_CONN_FLAG_MANDATORY_TLS);
        xmpp_conn_set_sockopt_callback(player.conn, NoDelay);
        // On a cluster, clients take turns between its two nodes.
        const bool second = server->secondPort != 0 && (&player - players.data()) % 2 == 1;
        xmpp_connect_client(player.conn, server->host.c_str(), second ? server->secondPort : server->port,
                            OnConnection, &player);
    }
    // Clients still undecided after a minute are left behind. The run goes on with those signed
    // in, and the exit status reports the shortfall.
    const auto connectDeadline = Clock::now() + std::chrono::seconds(60);
    auto allConnected = [&] {
        // A failed client counts as settled, so one refusal does not hold everyone up until the
        // deadline.
        return std::all_of(players.begin(), players.end(), [](const Player& p) { return p.connected || p.failed; });
    };
    while (!allConnected() && Clock::now() < connectDeadline) xmpp_run_once(context, 5);
    const auto signedIn = std::count_if(players.begin(), players.end(), [](const Player& p) { return p.connected; });
    std::printf("clients signed in: %ld of %d\n", static_cast<long>(signedIn), count);
    // Let presences settle before the clock starts.
    for (const auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;)
        xmpp_run_once(context, 5);

    const long pid = ServicePid();
    // Taken after sign-in, so the cost of logging in is not charged to matching.
    const CpuSample before = Sample(pid);
    const auto start = Clock::now();
    const auto spread = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(spreadSeconds));
    const auto deadline = start + spread + std::chrono::seconds(30);
    int matched = 0;
    // The target was fixed before the loop. If a client is refused or drops out unmatched, the
    // loop runs on until the deadline, 30 seconds after the last request is due.
    while (matched < signedIn && Clock::now() < deadline) {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < players.size(); ++i) {
            auto& player = players[i];
            // Client i is due at start + spread * i / count. With 200 clients over one second,
            // client 50 asks after 250 ms. Multiplying before dividing keeps the fraction that i /
            // count would lose in whole numbers.
            if (player.requested || !player.connected || now < start + spread * static_cast<long>(i) / count) continue;
            const std::string iq = "<iq type='set' id='q' to='" + server->ServiceJid() + "'><queue xmlns='" + NS +
                                   "' variant='0'/></iq>";
            Stanza stanza(xmpp_stanza_new_from_string(context, iq.c_str()));
            // Stamped before sending, so time spent in the local send queue counts as well.
            player.sent = Clock::now();
            player.requested = true;
            xmpp_send(player.conn, stanza.get());
        }
        // A wait of at most 1 ms, shorter than in the other loops, keeps requests close to their
        // due time.
        xmpp_run_once(context, 1);
        matched = static_cast<int>(std::count_if(players.begin(), players.end(), [](const Player& p) { return !p.room.empty(); }));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const CpuSample after = Sample(pid);

    std::vector<double> own;
    std::map<std::string, std::vector<const Player*>> rooms;
    for (const auto& player : players) {
        if (player.room.empty()) continue;
        own.push_back(Ms(player.matchedAt - player.sent));
        rooms[player.room].push_back(&player);
    }
    std::vector<double> pairs;
    int badRooms = 0;
    for (const auto& [room, members] : rooms) {
        // Rooms with any other number of members are counted as bad and kept out of the pair
        // times.
        if (members.size() != 2) {
            ++badRooms;
            continue;
        }
        // A pair cannot be made before both have asked, so its time runs from the later request to
        // the later notice. With requests at 0 and 40 ms and notices at 46 and 47 ms, the pair
        // took 7 ms, while the own times are 46 and 7 ms.
        const auto lastRequest = std::max(members[0]->sent, members[1]->sent);
        const auto lastMatched = std::max(members[0]->matchedAt, members[1]->matchedAt);
        pairs.push_back(Ms(lastMatched - lastRequest));
    }
    const auto refused = std::count_if(players.begin(), players.end(), [](const Player& p) { return p.failed; });
    std::printf("matched: %d of %ld in %zu rooms (%d rooms not of two), refused or failed: %ld\n", matched,
                static_cast<long>(signedIn), rooms.size(), badRooms, static_cast<long>(refused));
    std::printf("both requests sent -> both players matched: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n",
                Percentile(pairs, 0.5), Percentile(pairs, 0.95), Percentile(pairs, 1.0));
    std::printf("own request -> matched (includes waiting for a partner): p50 %.2f ms, p95 %.2f ms\n",
                Percentile(own, 0.5), Percentile(own, 0.95));
    if (pid > 0)
        std::printf("game service: CPU %.3f s over %.2f s (%.1f %% of one core), RSS %ld KiB, peak RSS %ld KiB\n",
                    after.seconds - before.seconds, wall, 100.0 * (after.seconds - before.seconds) / wall,
                    after.rssKiB, after.peakKiB);

    for (auto& player : players) {
        if (player.connected) xmpp_disconnect(player.conn);
    }
    // The disconnects need the event loop to run before they take effect. The wait ends early once
    // no client is connected and gives up after two seconds.
    for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
        if (std::none_of(players.begin(), players.end(), [](const Player& p) { return p.connected; })) break;
        xmpp_run_once(context, 5);
    }
    // Connections belong to the context, so they are released before it is freed, and the library
    // is shut down last.
    for (auto& player : players) xmpp_conn_release(player.conn);
    xmpp_ctx_free(context);
    xmpp_shutdown();
    // Success takes every requested client signed in and matched, and every room holding exactly
    // two. A failed run gives 1; bad arguments or a missing server gave 2 earlier.
    return matched == signedIn && signedIn == count && badRooms == 0 ? 0 : 1;
}
