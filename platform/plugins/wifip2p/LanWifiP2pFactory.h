#pragma once

#include <filesystem>
#include <memory>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/DeviceIdentity.h"
#include "platform/plugins/wifip2p/LanConfig.h"
#include "platform/settings/BuildSettings.h"

namespace gsd {

// The plugin's configuration from the build settings and this device's identity; an empty name
// setting stands for the host name.
LanConfig LanConfigFrom(const BuildSettings& settings, const DeviceIdentity& identity);

// Makes the local-network plugin the Wi-Fi Direct plugin of `registry`, the one a desktop game
// uses. The device address is kept in `dataDirectory`, opened now and held as long as the
// registration stays. A test registers a simulator in its place.
void RegisterLanWifiP2p(PluginRegistry& registry, const BuildSettings& settings,
                        const std::filesystem::path& dataDirectory);

}  // namespace gsd
