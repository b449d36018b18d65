/*
 * Runs the game service as an XMPP component until SIGTERM or SIGINT. main reads the options and
 * the secret, sets up signals and brackets Serve with libstrophe's start and shutdown. Serve
 * builds the store, queue, handlers and router around one connection, then reconnects in a loop
 * with growing pauses. It exits with 0 after a stop, 1 after a fatal exception and 2 on bad
 * options or a missing secret.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "gameservice/AchievementHandler.h"
#include "gameservice/ComponentConnection.h"
#include "gameservice/FloodLimiter.h"
#include "gameservice/GameStore.h"
#include "gameservice/LeaderboardHandler.h"
#include "gameservice/Log.h"
#include "gameservice/MatchQueue.h"
#include "gameservice/MatchmakingHandler.h"
#include "gameservice/ServiceOptions.h"
#include "gameservice/StanzaRouter.h"

using namespace gsd::gameservice;

namespace {

// Set by the signal handler and polled by the serving loop and the pause, hence atomic.
std::atomic<bool> gStop{false};

void RequestStop(int) { gStop = true; }

// Waits before connecting again, longer after each failure, at most a few seconds; a stop cuts it short.
void Pause(int failures) {
    // One failure waits 5 tenths, half a second; five wait 2.5 seconds; from six on it stays at 3.
    // Sleeping in slices of 100 ms lets a stop be noticed quickly.
    const int tenths = failures < 6 ? 5 * failures : 30;
    for (int i = 0; i < tenths && !gStop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int Serve(const ServiceOptions& options, const std::string& secret) {
    GameStore store(options.database);
    MatchQueue queue(options.queueCapacity);
    FloodLimiter limiter(options.limits);
    // The connection needs its callback before the router exists, and the router needs the
    // connection. The callback captures this pointer by reference, so it must be set before
    // connection.Serve runs.
    StanzaRouter* router = nullptr;
    ComponentConnection connection({options.serverHost, options.serverPort, options.domain, secret},
                                   [&router](xmpp_stanza_t* stanza) { router->Receive(stanza); });
    MatchmakingHandler matchmaking(queue, connection, connection.Context(), options.domain, options.mucDomain,
                                   RandomRoomName);
    LeaderboardHandler leaderboard(store, connection.Context());
    AchievementHandler achievements(store, connection.Context());
    StanzaRouter routing(connection, connection.Context(), options.servedDomain, options.domain, limiter,
                         {matchmaking, leaderboard, achievements}, [] { return FloodLimiter::Clock::now(); });
    router = &routing;

    int failures = 0;
    while (!gStop) {
        const bool wasOnline = connection.Serve(gStop, [&] {
            LogLine("component online as " + options.domain + " on " + options.serverHost + ":" +
                    std::to_string(options.serverPort));
        });
        // Whoever waited may have gone while the link was down: their offline notices are lost.
        queue.Clear();
        if (gStop) break;
        // A link that had been online starts the count afresh at 1, so the first retry comes after
        // half a second.
        failures = wasOnline ? 1 : failures + 1;
        LogLine(wasOnline ? "component link lost; connecting again" : "cannot connect the component; trying again");
        Pause(failures);
    }
    LogLine("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServiceOptions::Parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), ServiceOptions::USAGE);
        return 2;
    }
    const std::string secret = ReadSecret(options->secretFile, error);
    if (secret.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    // Writing to a socket the server has closed would otherwise kill the process; ignored, it
    // shows up as a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    xmpp_initialize();
    int status;
    try {
        status = Serve(*options, secret);
    } catch (const std::exception& failure) {
        LogLine(std::string("fatal: ") + failure.what());
        status = 1;
    }
    // Reached after Serve has returned or thrown, so the connection it held is already destroyed.
    xmpp_shutdown();
    return status;
}
