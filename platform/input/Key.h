#pragma once

#include <optional>
#include <string_view>

namespace gsd {

// The keys the game listens to; Escape (and Android's back) is the back key, reported apart.
enum class Key { Tab, Up, Down, Left, Right, Enter, Space, Backspace, R, Digit1, Digit2, Digit3, Digit4, Digit5,
                 Digit6, Shift };

inline constexpr int kKeyCount = static_cast<int>(Key::Shift) + 1;

// Lower-case names: "tab", "up", "enter", "r", "1", "shift"...
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
// What the key types into a text field (UTF-8), empty for none: a backspace is "\b", Enter "\n".
std::string_view KeyText(Key key, bool shift);
// 1 to 6 for the number keys, 0 for any other.
int KeyDigit(Key key);

}  // namespace gsd
