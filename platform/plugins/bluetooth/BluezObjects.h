#pragma once

#include <systemd/sd-bus.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gsd {

// What bluetoothd says of its adapter and of the devices it knows, mirrored from its object manager:
// filled from GetManagedObjects, kept up to date from InterfacesAdded, InterfacesRemoved and
// PropertiesChanged. The adapter asked for, or else the first one (by object path), is the one used;
// devices of other adapters are left out. The Read functions return a negative errno for a message that does not parse, and
// then leave what they read so far in place.
class BluezObjects {
public:
    struct Adapter {
        std::string path;
        std::string address;
        std::string name;  // its alias, which is its name unless the user chose another
        bool powered = false;
        bool discoverable = false;
        bool discovering = false;
    };

    struct Device {
        std::string address;
        std::string name;  // alias, else name, else the address
        bool paired = false;
    };

    // What a signal changed.
    struct Changes {
        std::vector<std::string> seen;         // device paths just added or heard (a signal strength came)
        std::vector<std::string> nowPaired;    // device paths whose pairing just completed
    };

    // `adapter` names the one to use ("hci1"); empty: the first.
    explicit BluezObjects(const std::string& adapter = {});

    int ReadManagedObjects(sd_bus_message* reply);
    int ReadInterfacesAdded(sd_bus_message* signal, Changes& changes);
    int ReadInterfacesRemoved(sd_bus_message* signal);
    int ReadPropertiesChanged(sd_bus_message* signal, Changes& changes);

    const std::optional<Adapter>& adapter() const { return mAdapter; }
    const Device* DeviceAt(const std::string& path) const;
    // The path of this adapter's device with that address (as bluetoothd writes it, any case).
    std::optional<std::string> PathOf(const std::string& address) const;
    // Paired devices, by object path.
    std::vector<const Device*> PairedDevices() const;
    // What bluetoothd has just confirmed setting, before (or instead of) its signal says so.
    void NoteAdapterPowered(bool powered);
    void NoteAdapterDiscoverable(bool discoverable);
    // bluetoothd went away: it knows nothing any more.
    void Forget();

private:
    struct Properties;
    struct Known {
        std::string adapter;
        Device device;
    };

    int ReadInterfaces(const std::string& path, sd_bus_message* message, Changes* changes);
    void ApplyAdapter(const std::string& path, const Properties& properties);
    void ApplyDevice(const std::string& path, const Properties& properties, bool added, Changes* changes);
    bool OwnDevice(const Known& known) const;

    bool Usable(const std::string& adapterPath) const;

    std::string mWantedPath;  // empty: any
    std::optional<Adapter> mAdapter;
    std::map<std::string, Adapter> mAdapters;  // every adapter; the first is used
    std::map<std::string, Known> mDevices;
};

}  // namespace gsd
