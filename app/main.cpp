#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Simulation.h"

int main(int argc, char** argv) {
    using gsd::CommandLine;
    const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::fprintf(stderr, "gridstrikeduels: %s\n%s", line.error.c_str(), CommandLine::Usage());
        return 2;
    }
    try {
        switch (line.mode) {
            case CommandLine::Mode::Help:
                std::fputs(CommandLine::Usage(), stdout);
                return 0;
            case CommandLine::Mode::Simulate:
                std::puts(gsd::FormatMatchLine(gsd::SimulateMatches(line.simulateCount, line.seed)).c_str());
                std::puts(gsd::FormatComputerLine(gsd::SimulateComputerShots(line.simulateCount, line.seed)).c_str());
                return 0;
            case CommandLine::Mode::Game:
                std::fputs("gridstrikeduels: this build has no window backend; run it headless:\n", stderr);
                std::fputs(CommandLine::Usage(), stderr);
                return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gridstrikeduels: %s\n", e.what());
        return 1;
    }
    return 0;
}
