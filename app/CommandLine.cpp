#include "app/CommandLine.h"

#include <charconv>

namespace gsd {

namespace {

template <class Number>
bool ParseNumber(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

const char* CommandLine::Usage() {
    return "usage: gridstrikeduels [--simulate N [--seed S]] [--help]\n"
           "  --simulate N   play N single-player matches headless and let the computer sink N fleets,\n"
           "                 then print one line for each\n"
           "  --seed S       seed of the random generator (default 1)\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    const auto fail = [&line](std::string message) {
        line.error = std::move(message);
        return line;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            line.mode = Mode::Help;
        } else if (arg == "--simulate") {
            if (!hasValue || !ParseNumber(args[++i], line.simulateCount) || line.simulateCount < 0)
                return fail("--simulate needs a count of matches (a whole number, 0 or more)");
            line.mode = Mode::Simulate;
        } else if (arg == "--seed") {
            if (!hasValue || !ParseNumber(args[++i], line.seed)) return fail("--seed needs a whole number");
        } else {
            return fail("unknown argument: " + arg);
        }
    }
    return line;
}

}  // namespace gsd
