/*
 * Translates keys to names, typed text and digits by their position in the Key enum, so the enum's
 * order is part of the logic.
 */
#include "platform/input/Key.h"

#include <array>

namespace gsd {

namespace {

// Must follow the order of Key. A missing entry would leave an empty name at the end, which
// KeyFromName would match for "".
constexpr std::array<std::string_view, kKeyCount> kNames{"tab",   "up",        "down", "left", "right", "enter",
                                                          "space", "backspace", "r",    "1",    "2",     "3",
                                                          "4",     "5",         "6",    "shift"};

}  // namespace

std::string_view KeyName(Key key) { return kNames[static_cast<std::size_t>(key)]; }

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view KeyText(Key key, bool shift) {
    switch (key) {
        case Key::Enter: return "\n";
        case Key::Space: return " ";
        case Key::Backspace: return "\b";
        case Key::R: return shift ? "R" : "r";
        default: break;
    }
    // A digit's name is also its text, with or without Shift.
    return KeyDigit(key) ? KeyName(key) : std::string_view{};
}

int KeyDigit(Key key) {
    // Needs Digit1 to Digit6 to be consecutive: Tab gives 0 - 9 + 1 = -8 and Shift gives 7, both
    // outside the range, so 0.
    const int digit = static_cast<int>(key) - static_cast<int>(Key::Digit1) + 1;
    return digit >= 1 && digit <= 6 ? digit : 0;
}

}  // namespace gsd
