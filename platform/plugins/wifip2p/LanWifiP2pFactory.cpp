/*
 * Builds the local-network plugin's configuration from the settings and the device identity, and
 * registers a factory that makes each plugin from that one configuration.
 */
#include "platform/plugins/wifip2p/LanWifiP2pFactory.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/plugins/wifip2p/LanWifiP2p.h"

namespace gsd {

namespace {

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less is passed than the array holds, so the zeroed last byte ends the name even if
    // it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

LanConfig LanConfigFrom(const BuildSettings& settings, const DeviceIdentity& identity) {
    LanConfig config;
    config.address = identity.Address();
    config.addressProblem = identity.Problem();
    config.name = settings.lanDeviceName.empty() ? HostName() : settings.lanDeviceName;
    config.tcpPort = settings.lanTcpPort;
    config.discoveryPort = settings.lanDiscoveryPort;
    config.multicastGroup = settings.lanMulticastGroup;
    config.interfaceName = settings.lanInterface;
    return config;
}

void RegisterLanWifiP2p(PluginRegistry& registry, const BuildSettings& settings,
                        const std::filesystem::path& dataDirectory) {
    std::shared_ptr<const DeviceIdentity> identity = DeviceIdentity::Open(dataDirectory / DeviceIdentity::FILE_NAME);
    // The configuration is built once, now, and each plugin made later gets a copy. The lambda
    // captures identity only to keep it alive.
    registry.Register(std::string(WifiP2pPlugin::CLASS_NAME),
                      [config = LanConfigFrom(settings, *identity), identity]() -> std::unique_ptr<Plugin> {
                          return std::make_unique<LanWifiP2p>(config);
                      });
}

}  // namespace gsd
