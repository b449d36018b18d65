#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gsd::bluez {

inline constexpr const char* SERVICE = "org.bluez";
inline constexpr const char* ADAPTER_INTERFACE = "org.bluez.Adapter1";
inline constexpr const char* DEVICE_INTERFACE = "org.bluez.Device1";
inline constexpr const char* PROFILE_MANAGER_INTERFACE = "org.bluez.ProfileManager1";
inline constexpr const char* PROFILE_INTERFACE = "org.bluez.Profile1";
inline constexpr const char* PROFILE_MANAGER_PATH = "/org/bluez";
inline constexpr const char* OBJECT_MANAGER_INTERFACE = "org.freedesktop.DBus.ObjectManager";
inline constexpr const char* PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;

// An sd_bus_error that frees itself.
class BusError {
public:
    BusError() = default;
    ~BusError() { sd_bus_error_free(&mError); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;

    sd_bus_error* Get() { return &mError; }
    bool Has(const char* name) const { return sd_bus_error_has_name(&mError, name); }
    // "name: message", or the errno's words when the call never reached the bus.
    std::string Text(int result) const;

private:
    sd_bus_error mError{};  // SD_BUS_ERROR_NULL, without its C99 compound literal
};

// "name: message" of a D-Bus error, or the errno's words.
std::string ErrorText(const sd_bus_error* error, int result);

// Connects to the bus at `address` (empty: the system bus) as a client that takes file descriptors,
// with `callTimeoutUs` for every call that names no time of its own. Null with the reason on failure.
BusPtr OpenBus(const std::string& address, std::uint64_t callTimeoutUs, std::string& reason);

// Calls a method of bluetoothd without waiting. `append` adds the arguments (it may be empty);
// `done` runs on the bus's thread with the reply or the error, or never once the bus is closed.
using AppendArguments = std::function<int(sd_bus_message*)>;
using ReplyHandler = std::function<void(sd_bus_message* reply, const sd_bus_error* error)>;
int CallAsync(sd_bus* bus, const std::string& path, const char* interface, const char* member,
              std::uint64_t timeoutUs, const AppendArguments& append, ReplyHandler done);

// Sets one property of bluetoothd's object without waiting, the value appended as a variant.
int SetPropertyAsync(sd_bus* bus, const std::string& path, const char* interface, const char* property,
                     const AppendArguments& appendVariant, std::uint64_t timeoutUs, ReplyHandler done);

}  // namespace gsd::bluez
