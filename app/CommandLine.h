#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/MultiplayerSoak.h"
#include "core/GameController.h"

namespace gsd {

struct CommandLine {
    enum class Mode { Game, Automation, Simulate, SimulateMultiplayer, Help, Version };

    Mode mode = Mode::Game;
    int simulateCount = 0;
    GameController::ComputerLevel level = GameController::ComputerLevel::Standard;  // --simulate's computer
    // --simulate-multiplayer: clients joining the host, and the faults of the simulated network.
    int clients = 1;
    double loss = 0.0;
    int delayMs = 0;
    double duplicate = 0.0;
    MultiplayerSoakTransport transport = MultiplayerSoakTransport::Wifi;
    std::optional<std::uint64_t> seed;  // none: a fresh one each run (simulations default to 1)
    int width = 720;
    int height = 1280;
    bool headless = false;
    std::optional<std::filesystem::path> dataDir;
    std::string error;  // set when the arguments could not be read

    // Each side of a screen size, in pixels.
    static constexpr int kMinScreenSide = 64;
    static constexpr int kMaxScreenSide = 8192;

    static CommandLine Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

}  // namespace gsd
