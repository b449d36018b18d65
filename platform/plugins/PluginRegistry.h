#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/plugins/Plugin.h"

namespace gsd {

// The outcome of creating a plugin: the object, or null and why not.
template <class T>
struct PluginCreation {
    std::unique_ptr<T> plugin;
    std::string error;  // empty when plugin is set
};

// Creates plugin objects by Java class name, the way the engine's Java bridge creates a Java object
// by name. Implementations register a factory under the class name at start-up (a real one, or a
// simulator when a simulated network is set up); each scene (device) has its own registry so that
// several simulated devices can live in one process. Any thread.
class PluginRegistry {
public:
    using Factory = std::function<std::unique_ptr<Plugin>()>;

    // A later registration under the same name replaces the earlier one, so a test can put a
    // simulator in place of a real implementation. Throws std::invalid_argument for an empty
    // factory.
    void Register(std::string className, Factory factory);

    // Returns false when nothing was registered under that name.
    bool Unregister(std::string_view className);

    bool IsRegistered(std::string_view className) const;

    PluginCreation<Plugin> Create(std::string_view className) const;

    // Creates the object and checks that it implements T (for example WifiP2pPlugin).
    template <class T>
    PluginCreation<T> Create(std::string_view className) const {
        PluginCreation<Plugin> created = Create(className);
        if (!created.plugin) return {nullptr, std::move(created.error)};
        if (auto* typed = dynamic_cast<T*>(created.plugin.get())) {
            created.plugin.release();
            return {std::unique_ptr<T>(typed), {}};
        }
        return {nullptr, "the plugin registered for class '" + std::string(className) + "' does not implement " +
                             std::string(T::CLASS_NAME)};
    }

private:
    mutable std::mutex mMutex;
    std::map<std::string, Factory, std::less<>> mFactories;
};

}  // namespace gsd
