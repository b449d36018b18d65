#pragma once

#include <string>

namespace gsd {

// What the application and the device say about themselves.
struct ApplicationInfo {
    std::string productName;
    std::string identifier;
    std::string version;
    std::string deviceModel;
    std::string deviceType;  // "Unknown", "Handheld", "Console" or "Desktop"
    std::string operatingSystem;

    // This build on this machine.
    static const ApplicationInfo& Current();
};

}  // namespace gsd
