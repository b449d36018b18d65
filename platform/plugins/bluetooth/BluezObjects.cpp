/*
 * Keeps a local picture of BlueZ's adapters and devices, keyed by D-Bus object path, and answers
 * queries from it without calling the bus. ReadManagedObjects builds it from a full listing, and
 * the signal readers then amend it. Property dictionaries pass through Properties::Read, then
 * ApplyAdapter or ApplyDevice merges them into the maps. One adapter is the chosen one, held in
 * mAdapter as a copy of its map entry, and device queries answer only for devices under it. The
 * readers return a negative sd-bus error on failure.
 */
#include "platform/plugins/bluetooth/BluezObjects.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/plugins/bluetooth/BluezBus.h"

namespace gsd {

namespace {

// Ignores letter case, so "aa:0b" equals "AA:0B"; strings of different length never match. The
// casts are needed because toupper is undefined for negative char values.
bool SameAddress(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The properties the plugin uses; any other is skipped.
struct BluezObjects::Properties {
    // An empty optional means the message did not carry the property in a usable type, so the
    // apply methods leave the stored value alone.
    std::optional<std::string> address, name, alias, adapter;
    std::optional<bool> powered, discoverable, discovering, paired;
    // Records only that a signal strength came with the message, which ApplyDevice takes as a
    // sighting.
    bool rssi = false;

    int Read(sd_bus_message* message) {
        int result = sd_bus_message_enter_container(message, 'a', "{sv}");
        if (result < 0) return result;
        // Entering a container gives a positive result for an entry, 0 at the end of the array and
        // a negative one on failure, hence the second check after the loop.
        while ((result = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
            const char* key = nullptr;
            if ((result = sd_bus_message_read(message, "s", &key)) < 0) return result;
            if ((result = ReadValue(message, key)) < 0) return result;
            if ((result = sd_bus_message_exit_container(message)) < 0) return result;
        }
        if (result < 0) return result;
        return sd_bus_message_exit_container(message);
    }

private:
    // Consumes exactly one variant whatever its key or type, because sd-bus refuses to leave a
    // container that still has unread contents. A known key with an unexpected type, such as
    // "Powered" holding a string, is skipped rather than failing the whole message.
    int ReadValue(sd_bus_message* message, const char* key) {
        const char* contents = nullptr;
        int result = sd_bus_message_peek_type(message, nullptr, &contents);
        if (result < 0) return result;
        std::optional<std::string>* text = !std::strcmp(key, "Address") ? &address
                                           : !std::strcmp(key, "Name")  ? &name
                                           : !std::strcmp(key, "Alias") ? &alias
                                           : !std::strcmp(key, "Adapter") ? &adapter
                                                                          : nullptr;
        std::optional<bool>* flag = !std::strcmp(key, "Powered")        ? &powered
                                    : !std::strcmp(key, "Discoverable") ? &discoverable
                                    : !std::strcmp(key, "Discovering")  ? &discovering
                                    : !std::strcmp(key, "Paired")       ? &paired
                                                                        : nullptr;
        if (!std::strcmp(key, "RSSI")) rssi = true;
        // "Adapter" is an object path ("o") while the other texts are strings ("s"); both are read
        // as a C string, with contents[0] telling sd-bus which.
        const bool textual = contents && (!std::strcmp(contents, "s") || !std::strcmp(contents, "o"));
        const bool boolean = contents && !std::strcmp(contents, "b");
        if ((text && textual) || (flag && boolean)) {
            if ((result = sd_bus_message_enter_container(message, 'v', contents)) < 0) return result;
            if (text) {
                const char* value = nullptr;
                if ((result = sd_bus_message_read_basic(message, contents[0], &value)) < 0) return result;
                *text = value;
            } else {
                // sd-bus writes a D-Bus boolean as an int, so a C++ bool would be too small to
                // receive it.
                int value = 0;
                if ((result = sd_bus_message_read_basic(message, 'b', &value)) < 0) return result;
                *flag = value != 0;
            }
            return sd_bus_message_exit_container(message);
        }
        return sd_bus_message_skip(message, "v");
    }
};

// An adapter name such as "hci0" becomes "/org/bluez/hci0"; an empty name leaves the wanted path
// empty, which makes every adapter usable.
BluezObjects::BluezObjects(const std::string& adapter) : mWantedPath(adapter.empty() ? "" : "/org/bluez/" + adapter) {}

bool BluezObjects::Usable(const std::string& adapterPath) const {
    return mWantedPath.empty() || adapterPath == mWantedPath;
}

// Starts from nothing, so objects absent from the reply disappear. If reading fails midway, the
// objects read up to then remain. Passing null for the changes means that devices already present
// are stored without being reported.
int BluezObjects::ReadManagedObjects(sd_bus_message* reply) {
    mAdapter.reset();
    mAdapters.clear();
    mDevices.clear();
    int result = sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}");
    if (result < 0) return result;
    while ((result = sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}")) > 0) {
        const char* path = nullptr;
        if ((result = sd_bus_message_read(reply, "o", &path)) < 0) return result;
        if ((result = ReadInterfaces(path, reply, nullptr)) < 0) return result;
        if ((result = sd_bus_message_exit_container(reply)) < 0) return result;
    }
    if (result < 0) return result;
    return sd_bus_message_exit_container(reply);
}

// The signal's body is a path followed by interfaces, the same layout as one entry of the full
// listing, so both share ReadInterfaces.
int BluezObjects::ReadInterfacesAdded(sd_bus_message* signal, Changes& changes) {
    const char* path = nullptr;
    const int result = sd_bus_message_read(signal, "o", &path);
    if (result < 0) return result;
    return ReadInterfaces(path, signal, &changes);
}

int BluezObjects::ReadInterfaces(const std::string& path, sd_bus_message* message, Changes* changes) {
    int result = sd_bus_message_enter_container(message, 'a', "{sa{sv}}");
    if (result < 0) return result;
    while ((result = sd_bus_message_enter_container(message, 'e', "sa{sv}")) > 0) {
        const char* interface = nullptr;
        if ((result = sd_bus_message_read(message, "s", &interface)) < 0) return result;
        const bool isAdapter = !std::strcmp(interface, bluez::ADAPTER_INTERFACE);
        const bool isDevice = !std::strcmp(interface, bluez::DEVICE_INTERFACE);
        // One object can carry several interfaces; those of no interest still have their
        // properties skipped to keep the read position right.
        if (isAdapter || isDevice) {
            Properties properties;
            if ((result = properties.Read(message)) < 0) return result;
            if (isAdapter) ApplyAdapter(path, properties);
            else ApplyDevice(path, properties, true, changes);
        } else if ((result = sd_bus_message_skip(message, "a{sv}")) < 0) {
            return result;
        }
        if ((result = sd_bus_message_exit_container(message)) < 0) return result;
    }
    if (result < 0) return result;
    return sd_bus_message_exit_container(message);
}

int BluezObjects::ReadInterfacesRemoved(sd_bus_message* signal) {
    const char* path = nullptr;
    int result = sd_bus_message_read(signal, "o", &path);
    if (result < 0) return result;
    if ((result = sd_bus_message_enter_container(signal, 'a', "s")) < 0) return result;
    const char* interface = nullptr;
    while ((result = sd_bus_message_read(signal, "s", &interface)) > 0) {
        if (!std::strcmp(interface, bluez::ADAPTER_INTERFACE)) {
            mAdapters.erase(path);
            if (mAdapter && mAdapter->path == path) mAdapter.reset();
            // The removed adapter is already erased, so it cannot be picked again. The first
            // usable one left takes over; if another adapter was the chosen one, mAdapter is still
            // set and the loop changes nothing.
            for (const auto& [other, adapter] : mAdapters)
                if (!mAdapter && Usable(other)) mAdapter = adapter;
        } else if (!std::strcmp(interface, bluez::DEVICE_INTERFACE)) {
            mDevices.erase(path);
        }
    }
    if (result < 0) return result;
    return sd_bus_message_exit_container(signal);
}

int BluezObjects::ReadPropertiesChanged(sd_bus_message* signal, Changes& changes) {
    // Here the object's path is in the message header, not in the body as with the added and
    // removed signals.
    const char* path = sd_bus_message_get_path(signal);
    const char* interface = nullptr;
    int result = sd_bus_message_read(signal, "s", &interface);
    if (result < 0 || !path) return result < 0 ? result : -EINVAL;
    const bool isAdapter = !std::strcmp(interface, bluez::ADAPTER_INTERFACE);
    const bool isDevice = !std::strcmp(interface, bluez::DEVICE_INTERFACE);
    if (!isAdapter && !isDevice) return 0;
    Properties properties;
    if ((result = properties.Read(signal)) < 0) return result;
    // Only objects already known are updated. The apply methods create missing entries, so without
    // these checks a change signal would leave a record holding just the changed properties.
    if (isAdapter && mAdapters.count(path)) ApplyAdapter(path, properties);
    if (isDevice && mDevices.count(path)) ApplyDevice(path, properties, false, &changes);
    return 0;
}

void BluezObjects::ApplyAdapter(const std::string& path, const Properties& properties) {
    Adapter& adapter = mAdapters[path];
    adapter.path = path;
    if (properties.address) adapter.address = *properties.address;
    // The alias wins whenever it is sent; the plain name only fills a name that is still empty.
    if (properties.alias) adapter.name = *properties.alias;
    else if (properties.name && adapter.name.empty()) adapter.name = *properties.name;
    if (properties.powered) adapter.powered = *properties.powered;
    if (properties.discoverable) adapter.discoverable = *properties.discoverable;
    if (properties.discovering) adapter.discovering = *properties.discovering;
    // Among usable adapters the lowest path in string order is chosen: with hci1 chosen, the
    // arrival of hci0 replaces it. When the path is already the chosen one, this refreshes the
    // copy in mAdapter.
    if (Usable(path) && (!mAdapter || mAdapter->path == path || path < mAdapter->path)) mAdapter = adapter;
}

// Merges into the device's record and, when changes is given, lists the path as seen, newly paired
// or both. The record is stored even if its adapter is not the chosen one, since ownership is
// judged again at each query.
void BluezObjects::ApplyDevice(const std::string& path, const Properties& properties, bool added, Changes* changes) {
    Known& known = mDevices[path];
    if (properties.adapter) known.adapter = *properties.adapter;
    Device& device = known.device;
    if (properties.address) device.address = *properties.address;
    if (properties.alias) device.name = *properties.alias;
    else if (properties.name && device.name.empty()) device.name = *properties.name;
    if (device.name.empty()) device.name = device.address;
    const bool wasPaired = device.paired;
    if (properties.paired) device.paired = *properties.paired;
    if (!changes || !OwnDevice(known)) return;
    // A new object or a fresh signal strength counts as a sighting; a change to the name or
    // pairing alone does not.
    if (added || properties.rssi) changes->seen.push_back(path);
    // A change signal reports pairing only on the step from false to true, so a repeated
    // Paired=true adds nothing. An added object that is paired is reported whatever was stored
    // before.
    if (!added && device.paired && !wasPaired) changes->nowPaired.push_back(path);
    if (added && device.paired) changes->nowPaired.push_back(path);
}

// False for every device while no adapter is chosen, and for a device whose address has not
// arrived yet.
bool BluezObjects::OwnDevice(const Known& known) const {
    return mAdapter && known.adapter == mAdapter->path && !known.device.address.empty();
}

// Null for an unknown device or one outside the chosen adapter. The pointer leads into mDevices,
// so it must not be used after the device is removed or the map is cleared; the same holds for
// PairedDevices.
const BluezObjects::Device* BluezObjects::DeviceAt(const std::string& path) const {
    const auto found = mDevices.find(path);
    return found != mDevices.end() && OwnDevice(found->second) ? &found->second.device : nullptr;
}

std::optional<std::string> BluezObjects::PathOf(const std::string& address) const {
    for (const auto& [path, known] : mDevices)
        if (OwnDevice(known) && SameAddress(known.device.address, address)) return path;
    return std::nullopt;
}

std::vector<const BluezObjects::Device*> BluezObjects::PairedDevices() const {
    std::vector<const Device*> paired;
    for (const auto& [path, known] : mDevices)
        if (OwnDevice(known) && known.device.paired) paired.push_back(&known.device);
    return paired;
}

// Sets both copies, because the next ApplyAdapter for this path copies the map entry over mAdapter
// and would bring back the old value if only mAdapter had been changed.
void BluezObjects::NoteAdapterPowered(bool powered) {
    if (!mAdapter) return;
    mAdapter->powered = mAdapters[mAdapter->path].powered = powered;
}

void BluezObjects::NoteAdapterDiscoverable(bool discoverable) {
    if (!mAdapter) return;
    mAdapter->discoverable = mAdapters[mAdapter->path].discoverable = discoverable;
}

// The wanted path stays, so a later listing chooses an adapter by the same rule.
void BluezObjects::Forget() {
    mAdapter.reset();
    mAdapters.clear();
    mDevices.clear();
}

}  // namespace gsd
