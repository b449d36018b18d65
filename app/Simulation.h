#pragma once

#include <cstdint>
#include <string>

#include "core/GameController.h"

namespace gsd {

struct MatchSimulationResult {
    int matches = 0;
    int p1Wins = 0;
    int p2Wins = 0;
    long long shots = 0;  // by both sides, over all matches
    long long frames = 0;
    double seconds = 0.0;  // wall time
};

struct ComputerSimulationResult {
    int fleets = 0;
    double meanShots = 0.0;
    int median = 0;
    int p95 = 0;
    int max = 0;
    double seconds = 0.0;
};

using ComputerLevel = GameController::ComputerLevel;

// Single-player matches played to the end through the frame loop, the local side by an AutoPlayer,
// the computer at the given level.
MatchSimulationResult SimulateMatches(int matches, std::uint64_t seed, ComputerLevel level = ComputerLevel::Standard,
                                      float frameTime = 0.05f);

// The computer alone, at the given level, firing at randomly deployed fleets until each is sunk.
ComputerSimulationResult SimulateComputerShots(int fleets, std::uint64_t seed,
                                               ComputerLevel level = ComputerLevel::Standard);

std::string FormatMatchLine(const MatchSimulationResult& result);
std::string FormatComputerLine(const ComputerSimulationResult& result);

}  // namespace gsd
