/*
 * Copies the bus address and adapter out of the build settings once, at registration, and hands
 * the registry a factory that makes each plugin from that copy, so the settings object is not
 * needed afterwards.
 */
#include "platform/plugins/bluetooth/BluezBluetoothFactory.h"

#include <memory>
#include <string>

#include "platform/plugins/bluetooth/BluezBluetooth.h"

namespace gsd {

BluezConfig BluezConfigFrom(const BuildSettings& settings) {
    BluezConfig config;
    config.busAddress = settings.bluetoothBusAddress;
    config.adapter = settings.bluetoothAdapter;
    return config;
}

void RegisterBluezBluetooth(PluginRegistry& registry, const BuildSettings& settings) {
    registry.Register(std::string(BluetoothPlugin::CLASS_NAME),
                      [config = BluezConfigFrom(settings)]() -> std::unique_ptr<Plugin> {
                          return std::make_unique<BluezBluetooth>(config);
                      });
}

}  // namespace gsd
