#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace gsd {

struct CommandLine;

// The simulated network the devices of a soak meet on, and the bridge each one uses.
enum class MultiplayerSoakTransport { Wifi, Bluetooth, Online };

struct MultiplayerSoakOptions {
    int sessions = 0;  // matches; with two clients the second one watches
    int clients = 1;   // 1 or 2
    double loss = 0.0;       // probability that a text is lost, 0 to 1
    int delayMs = 0;         // mean delay of a text; the jitter is half of it either way, order kept
    double duplicate = 0.0;  // probability that a text arrives twice, 0 to 1
    std::uint64_t seed = 1;
    MultiplayerSoakTransport transport = MultiplayerSoakTransport::Wifi;
};

struct MultiplayerSoakResult {
    int matches = 0;     // sessions asked for
    int completed = 0;   // the match ended on both players, and every chat line and shot reached everyone
    int consistent = 0;  // ... and both players agree on every square and on the winner, every chat line
                         // came once and in its place, and a watcher saw each player's shots as its
                         // opponent did
    int cut = 0;         // sessions given up after the stall limit without any progress
    long long repeats = 0;    // texts the delivery layers sent again after a time-out
    long long maxFrames = 0;  // the longest match, from the host's start to the end on every device
    double longestStallSeconds = 0.0;  // the longest any session went without progress (game time)
    int chatSent = 0;          // lines the bots were to send
    int chatDeliveredOk = 0;  // lines that reached every other device exactly once and in order
    std::map<std::string, int> errorReports;  // "script.method: tag" -> how many, all devices together
};

// Complete multiplayer sessions between devices in one process, each device a scene with the whole
// multiplayer stack and the bridge of the transport asked for (Wi-Fi Direct, Bluetooth, or the
// online game service with its quick match), joined by a simulated network of that transport with
// the faults of the options, and played by bots through the operations a player triggers: the host
// and the first client play a match, every device chats meanwhile, and a second client watches.
// Online, a room is for two and the service neither loses nor duplicates texts.
//
// The scenes and the network run on one clock: every frame moves the network's time on by the
// frame time, the texts due by then arrive, and every scene
// steps. Delays thus meet the game's time-outs as on real devices, and the outcome depends on the
// options alone. Sessions of several groups, each on its own network, are played side by side.
// Throws std::invalid_argument for bad options and std::runtime_error for a broken scene file.
MultiplayerSoakResult RunMultiplayerSoak(const MultiplayerSoakOptions& options);

// Game seconds a session may go without any device hearing a text it had not heard before in it;
// a session that stalls longer is given up and counts as failed. It follows from the loss, delay
// and clients asked for, so that a session that works is cut with vanishing probability.
double MultiplayerSoakStallLimit(const MultiplayerSoakOptions& options);

// Two lines: "mp: matches=N completed=C consistent=K cut=X repeats=R max_frames=F
// longest_stall_s=S stall_limit_s=L" and "chat: sent=S delivered_ok=D".
std::string FormatMultiplayerSoakLine(const MultiplayerSoakOptions& options, const MultiplayerSoakResult& result);

// --simulate-multiplayer: runs the soak and prints its lines (error reports, if any, to standard
// error). 0 when every session went through clean, else 1.
int RunMultiplayerSoakCommand(const CommandLine& line);

}  // namespace gsd
