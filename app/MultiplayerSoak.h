#pragma once

#include <cstdint>
#include <string>

namespace gsd {

struct CommandLine;

struct MultiplayerSoakOptions {
    int sessions = 0;  // matches (one client) or meetings with chat (two clients)
    int clients = 1;   // 1 or 2
    double loss = 0.0;  // probability that a text is lost, 0 to 1
    int delayMs = 0;    // mean delay of a text; the jitter is half of it either way, order kept
    std::uint64_t seed = 1;
};

struct MultiplayerSoakResult {
    int matches = 0;
    int completed = 0;   // both devices reached the end of the match
    int consistent = 0;  // ... and agree on every square of both grids and on the winner
    long long repeats = 0;    // texts the delivery layers sent again after a time-out
    long long maxFrames = 0;  // the longest match, from the host's start to the end on both devices
    int chatSent = 0;          // lines the bots were to send
    int chatDeliveredOk = 0;  // lines that reached both other devices exactly once and in order
    int errorReports = 0;
    std::string firstErrorReport;
};

// Complete multiplayer sessions between devices in one process, each device a scene with the whole
// multiplayer stack and the Wi-Fi Direct bridge, joined by a simulated Wi-Fi Direct network with
// the faults of the options, and played by bots through the operations a player triggers.
//
// Frames are stepped with a fixed frame time; a device group steps only once every text on its
// network has arrived or been lost, so the outcome depends on the seed alone, not on the threads.
// Several groups, each on its own network, run side by side to overlap the network's delays.
// Throws std::invalid_argument for bad options and std::runtime_error for a broken scene file.
MultiplayerSoakResult RunMultiplayerSoak(const MultiplayerSoakOptions& options);

// "mp: matches=N completed=C consistent=K repeats=R max_frames=F" for one client,
// "chat: sent=S delivered_ok=D" for two.
std::string FormatMultiplayerSoakLine(const MultiplayerSoakOptions& options, const MultiplayerSoakResult& result);

// --simulate-multiplayer: runs the soak and prints its line (error reports, if any, to standard
// error). 0 when every session went through clean, else 1.
int RunMultiplayerSoakCommand(const CommandLine& line);

}  // namespace gsd
