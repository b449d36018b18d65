/*
 * Exercises the registry that maps a class name to a factory and answers with either an object or
 * a reason in text. A typed Create has to find the name, run its factory and check the interface
 * of what comes back, and the tests stop it at each of these steps in turn. They look at both
 * halves of the result, `plugin` and `error`. The last test takes its factory from a simulated
 * network and outlives that network.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/plugins/PluginRegistry.h"
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"
#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd {
namespace {

constexpr const char* kWifiClass = "com.varnel.library.wifip2p.WifiP2p";
constexpr const char* kBluetoothClass = "com.varnel.library.bluetooth.Bluetooth";

// Implements Plugin but not WifiP2pPlugin, so it is a good object under the Bluetooth name and a
// wrong one under the Wi-Fi name. The version tells which of two factories made it.
class OtherPlugin : public Plugin {
public:
    static constexpr std::string_view CLASS_NAME = "com.varnel.library.bluetooth.Bluetooth";
    explicit OtherPlugin(int version = 1) : mVersion(version) {}
    int Version() const { return mVersion; }

private:
    int mVersion;
};

TEST(PluginRegistryTest, AnUnknownClassGivesNoObjectAndNamesTheClass) {
    PluginRegistry registry;
    registry.Register(kBluetoothClass, [] { return std::make_unique<OtherPlugin>(); });

    PluginCreation<WifiP2pPlugin> created = registry.Create<WifiP2pPlugin>(kWifiClass);
    EXPECT_EQ(created.plugin, nullptr);
    EXPECT_NE(created.error.find(kWifiClass), std::string::npos) << created.error;
}

TEST(PluginRegistryTest, CreatesByClassNameAndALaterRegistrationReplacesTheEarlier) {
    PluginRegistry registry;
    registry.Register(kBluetoothClass, [] { return std::make_unique<OtherPlugin>(1); });
    registry.Register(kBluetoothClass, [] { return std::make_unique<OtherPlugin>(2); });

    PluginCreation<OtherPlugin> created = registry.Create<OtherPlugin>(kBluetoothClass);
    ASSERT_NE(created.plugin, nullptr) << created.error;
    EXPECT_EQ(created.plugin->Version(), 2);
    EXPECT_TRUE(created.error.empty());

    EXPECT_TRUE(registry.Unregister(kBluetoothClass));
    // False because the first call removed the name; the replaced factory does not come back from
    // underneath.
    EXPECT_FALSE(registry.Unregister(kBluetoothClass));
    EXPECT_EQ(registry.Create(kBluetoothClass).plugin, nullptr);
}

TEST(PluginRegistryTest, AnObjectOfTheWrongInterfaceIsRefusedWithAReason) {
    PluginRegistry registry;
    // The name is known and the factory yields a real object, so only the interface check can
    // refuse it.
    registry.Register(kWifiClass, [] { return std::make_unique<OtherPlugin>(); });

    PluginCreation<WifiP2pPlugin> created = registry.Create<WifiP2pPlugin>(kWifiClass);
    EXPECT_EQ(created.plugin, nullptr);
    EXPECT_NE(created.error.find("does not implement"), std::string::npos) << created.error;
}

TEST(PluginRegistryTest, AnEmptyFactoryIsRefusedAtRegistration) {
    PluginRegistry registry;
    EXPECT_THROW(registry.Register(kWifiClass, nullptr), std::invalid_argument);
    EXPECT_FALSE(registry.IsRegistered(kWifiClass));
}

TEST(PluginRegistryTest, ASimulatedNetworkRegistersItsDevicesAndItsFactoryFailsCleanlyOnceItIsGone) {
    PluginRegistry registry;
    {
        // The inner scope destroys the network while the registry lives on. The name stays
        // registered, so the later error is "made no object" and not that of an unknown class.
        SimulatedWifiNetwork network;
        network.AddDevice("Phone", registry);
        EXPECT_TRUE(registry.IsRegistered(kWifiClass));
        PluginCreation<WifiP2pPlugin> created = registry.Create<WifiP2pPlugin>(kWifiClass);
        EXPECT_NE(created.plugin, nullptr) << created.error;
    }
    PluginCreation<WifiP2pPlugin> afterwards = registry.Create<WifiP2pPlugin>(kWifiClass);
    EXPECT_EQ(afterwards.plugin, nullptr);
    EXPECT_NE(afterwards.error.find("made no object"), std::string::npos) << afterwards.error;
}

}  // namespace
}  // namespace gsd
