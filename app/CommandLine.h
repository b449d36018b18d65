#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gsd {

struct CommandLine {
    enum class Mode { Game, Simulate, Help };

    Mode mode = Mode::Game;
    int simulateCount = 0;
    std::uint64_t seed = 1;
    std::string error;  // set when the arguments could not be read

    static CommandLine Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

}  // namespace gsd
