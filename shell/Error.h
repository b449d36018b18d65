#pragma once

#include <string_view>

namespace gsd {

// Constructing one reports a failure: `Error("Bluetooth", "Initialize", "bluetooth-not-available");`
// The message is a kebab-case tag, optionally followed by ";\r\n" and name-value details. Unless
// showToast is false the player also sees "Sorry, error occurred".
class Error {
public:
    Error(std::string_view script, std::string_view method, std::string_view message, bool showToast = true);
};

}  // namespace gsd
