/*
 * Turns the program's arguments into one CommandLine value, or into a message saying what is wrong
 * with them. Parse walks the list once, left to right, overwriting defaults as options appear, and
 * the first bad argument ends the walk with error set. Rules that join two options are checked
 * after the walk, so their order on the command line is free. Numbers and sizes go through two
 * helpers that refuse text with anything left over.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace gsd {

namespace {

// Succeeds when the number takes up the entire text: "12" passes, while "12x" reads 12 but stops
// before the x and is refused. std::from_chars also refuses a leading space or plus sign, a minus
// for an unsigned type, and a value too large for Number.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// "WxH" with both sides within the screen side limits.
bool ParseSize(std::string_view text, int& width, int& height) {
    // Splits at the first x: "720x1280" gives "720" and "1280". A second x, as in "64x64x64", ends
    // up in the height text, which ParseNumber then refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0;
    int h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    const auto side = [](int v) { return v >= CommandLine::kMinScreenSide && v <= CommandLine::kMaxScreenSide; };
    if (!side(w) || !side(h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

// The limits and defaults in this text are typed by hand, so a change to the defaults in
// CommandLine or to the ranges in Parse needs the same change here.
const char* CommandLine::Usage() {
    return "usage: gridstrikeduels [--size WxH] [--data-dir DIR] [--seed S]\n"
           "       gridstrikeduels --automation [--headless] [--size WxH] [--data-dir DIR] [--seed S]\n"
           "       gridstrikeduels --simulate N [--level standard|hard] [--seed S]\n"
           "       gridstrikeduels --simulate-multiplayer N [--clients 1|2] [--loss P] [--delay-ms D] [--duplicate P]\n"
           "                       [--transport wifi|bluetooth|online] [--seed S]\n"
           "       gridstrikeduels --help | --version\n"
           "  (no mode)      open the game window (720x1280 unless --size says otherwise)\n"
           "  --automation   read one command per line on standard input, answer each with one JSON line\n"
           "  --headless     with --automation: no window, frames are stepped by the commands\n"
           "  --simulate N   play N single-player matches headless and let the computer sink N fleets,\n"
           "                 then print one line for each\n"
           "  --level L      with --simulate: the computer plays standard (the default) or hard\n"
           "  --simulate-multiplayer N\n"
           "                 play N matches between simulated devices that chat meanwhile,\n"
           "                 then print two lines of figures\n"
           "  --clients C    1, or 2: a second client watches the match and chats\n"
           "  --loss P       probability from 0 to 1 that the simulated network loses a text\n"
           "  --delay-ms D   mean delay of a text in milliseconds (0 to 60000), jitter half of it, order kept\n"
           "  --duplicate P  probability from 0 to 1 that the simulated network delivers a text twice\n"
           "  --transport T  the simulated network: wifi (Wi-Fi Direct, the default), bluetooth, or online\n"
           "                 (the game service's quick match: one client, no loss or duplicates)\n"
           "  --size WxH     screen size in pixels; taller than wide is portrait (a window the display\n"
           "                 has no room for shrinks to the largest of the same shape that fits)\n"
           "  --data-dir DIR where the preferences and statistics are kept\n"
           "                 (default $XDG_DATA_HOME/gridstrikeduels or ~/.local/share/gridstrikeduels);\n"
           "                 a file there that is damaged or not the game's is never changed\n"
           "  --seed S       seed of the random generator\n"
           "  --help         print this text\n"
           "  --version      print the name and version of the game\n";
}

// Expects the arguments without the program's name, which would be refused as unknown. A repeated
// option or a second mode replaces the earlier one: "--simulate 5 --version" ends in
// Mode::Version.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    std::string multiplayerOption;  // the last option that only the multiplayer soak takes
    bool levelGiven = false;
    // Returns a copy of what was read so far with the message added, so mode and the other fields
    // may already be changed; error has to be looked at first.
    const auto fail = [&line](std::string message) {
        line.error = std::move(message);
        return line;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before each args[++i] below, which steps onto the value and keeps the loop from
        // reading it as an option.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            line.mode = Mode::Help;
        } else if (arg == "--version") {
            line.mode = Mode::Version;
        } else if (arg == "--simulate") {
            if (!hasValue || !ParseNumber(args[++i], line.simulateCount) || line.simulateCount < 0)
                return fail("--simulate needs a count of matches (a whole number, 0 or more)");
            line.mode = Mode::Simulate;
        } else if (arg == "--level") {
            const std::string level = hasValue ? args[++i] : "";
            if (level == "standard")
                line.level = GameController::ComputerLevel::Standard;
            else if (level == "hard")
                line.level = GameController::ComputerLevel::Hard;
            else
                return fail("--level needs standard or hard");
            // Needed because Standard is also the default, so level alone cannot show that the
            // option was given.
            levelGiven = true;
        } else if (arg == "--simulate-multiplayer") {
            if (!hasValue || !ParseNumber(args[++i], line.simulateCount) || line.simulateCount < 0)
                return fail("--simulate-multiplayer needs a count of matches (a whole number, 0 or more)");
            line.mode = Mode::SimulateMultiplayer;
        } else if (arg == "--clients") {
            if (!hasValue || !ParseNumber(args[++i], line.clients) || (line.clients != 1 && line.clients != 2))
                return fail("--clients needs 1 or 2");
            multiplayerOption = arg;
        } else if (arg == "--loss") {
            // The range test is written as a negation for the sake of "nan", which std::from_chars
            // reads as a number: it fails both comparisons and is refused, while loss < 0 || loss
            // > 1 would let it through.
            if (!hasValue || !ParseNumber(args[++i], line.loss) || !(line.loss >= 0.0 && line.loss <= 1.0))
                return fail("--loss needs a probability from 0 to 1 (e.g. 0.3)");
            multiplayerOption = arg;
        } else if (arg == "--delay-ms") {
            if (!hasValue || !ParseNumber(args[++i], line.delayMs) || line.delayMs < 0 || line.delayMs > 60000)
                return fail("--delay-ms needs a whole number of milliseconds from 0 to 60000");
            multiplayerOption = arg;
        } else if (arg == "--duplicate") {
            if (!hasValue || !ParseNumber(args[++i], line.duplicate) ||
                !(line.duplicate >= 0.0 && line.duplicate <= 1.0))
                return fail("--duplicate needs a probability from 0 to 1 (e.g. 0.1)");
            multiplayerOption = arg;
        } else if (arg == "--transport") {
            const std::string transport = hasValue ? args[++i] : "";
            if (transport == "wifi")
                line.transport = MultiplayerSoakTransport::Wifi;
            else if (transport == "bluetooth")
                line.transport = MultiplayerSoakTransport::Bluetooth;
            else if (transport == "online")
                line.transport = MultiplayerSoakTransport::Online;
            else
                return fail("--transport needs wifi, bluetooth or online");
            multiplayerOption = arg;
        } else if (arg == "--automation") {
            line.mode = Mode::Automation;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--seed") {
            // Read as unsigned, so "-1" is refused; a given seed of 0 stays distinct from no seed,
            // because line.seed is optional.
            std::uint64_t seed = 0;
            if (!hasValue || !ParseNumber(args[++i], seed)) return fail("--seed needs a whole number");
            line.seed = seed;
        } else if (arg == "--size") {
            if (!hasValue || !ParseSize(args[++i], line.width, line.height))
                return fail("--size needs WxH, each side from 64 to 8192 pixels (e.g. 720x1280)");
        } else if (arg == "--data-dir") {
            if (!hasValue || args[i + 1].empty()) return fail("--data-dir needs a directory");
            line.dataDir = std::filesystem::path(args[++i]);
        } else {
            // Values left over also land here, such as the 2 in "--clients 1 2".
            return fail("unknown argument: " + arg);
        }
    }
    // The mode is settled now, so "--headless --automation" passes just as the reverse order does.
    if (line.headless && line.mode != Mode::Automation) return fail("--headless goes with --automation");
    if (levelGiven && line.mode != Mode::Simulate) return fail("--level goes with --simulate");
    // Names the last such option given. The limits that the online transport puts on clients, loss
    // and duplicates are left to RunMultiplayerSoak.
    if (!multiplayerOption.empty() && line.mode != Mode::SimulateMultiplayer)
        return fail(multiplayerOption + " goes with --simulate-multiplayer");
    return line;
}

}  // namespace gsd
