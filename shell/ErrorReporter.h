#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gsd {

// Receives the error reports of the running scene: the application manager sends them to the
// maker's endpoint and shows the toast.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void Report(std::string_view script, std::string_view method, std::string_view message,
                        bool showToast) = 0;
};

// Describes the multiplayer match for error reports; null outside multiplayer games.
class MultiplayerInformationSource {
public:
    virtual ~MultiplayerInformationSource() = default;
    virtual std::optional<std::string> GetStatusInformation() const = 0;
};

}  // namespace gsd
