#pragma once

namespace gsd {

// The Android activity a plugin is initialised with. Opaque on purpose: an Android build hands over
// its Java activity reference, the desktop and the simulators pass null.
struct AndroidActivity;

// A plugin object: the native stand-in for one of the maker's Java plugin classes, created by that
// class's name from a PluginRegistry. Each plugin interface names its Java class in CLASS_NAME.
class Plugin {
public:
    Plugin() = default;
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
};

}  // namespace gsd
