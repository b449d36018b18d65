/*
 * Keeps factories by class name behind one mutex and makes plugins from them, reporting an unknown
 * name or a factory that returns null as an error text beside a null object.
 */
#include "platform/plugins/PluginRegistry.h"

#include <stdexcept>

namespace gsd {

void PluginRegistry::Register(std::string className, Factory factory) {
    // Rejected here because calling an empty std::function later, in Create, would throw far from
    // the mistake.
    if (!factory) throw std::invalid_argument("PluginRegistry::Register: empty factory for class '" + className + "'");
    std::lock_guard lock(mMutex);
    mFactories.insert_or_assign(std::move(className), std::move(factory));
}

bool PluginRegistry::Unregister(std::string_view className) {
    std::lock_guard lock(mMutex);
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto found = mFactories.find(className);
    if (found == mFactories.end()) return false;
    mFactories.erase(found);
    return true;
}

bool PluginRegistry::IsRegistered(std::string_view className) const {
    std::lock_guard lock(mMutex);
    return mFactories.find(className) != mFactories.end();
}

PluginCreation<Plugin> PluginRegistry::Create(std::string_view className) const {
    Factory factory;
    {
        std::lock_guard lock(mMutex);
        auto found = mFactories.find(className);
        if (found == mFactories.end())
            return {nullptr, "no plugin is registered for class '" + std::string(className) + "'"};
        // Copied, so that another thread may replace or unregister the entry while this factory
        // runs.
        factory = found->second;
    }
    // Outside the lock: a factory may take its time or use the registry itself.
    std::unique_ptr<Plugin> plugin = factory();
    if (!plugin)
        return {nullptr, "the factory for class '" + std::string(className) +
                             "' made no object (its provider is gone)"};
    return {std::move(plugin), {}};
}

}  // namespace gsd
