#pragma once

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/bluetooth/BluezConfig.h"
#include "platform/settings/BuildSettings.h"

namespace gsd {

// The plugin's configuration from the build settings: the bus it finds bluetoothd on and the adapter.
BluezConfig BluezConfigFrom(const BuildSettings& settings);

// Makes the BlueZ plugin the Bluetooth plugin of `registry`, the one a desktop game uses. Whether
// bluetoothd and an adapter are there is only known once the game initialises it. A test registers
// a simulator in its place.
void RegisterBluezBluetooth(PluginRegistry& registry, const BuildSettings& settings);

}  // namespace gsd
