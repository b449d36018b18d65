/*
 * Wraps the sd-bus calls that open a connection and send method calls without waiting. CallAsync
 * moves the caller's handler to the heap, sd-bus carries its pointer as userdata, and OnReply runs
 * it when the answer comes. SetPropertyAsync takes the same path with the arguments of
 * Properties.Set put in front. A failure before sending comes back as a negative errno value, and
 * the handler then never runs.
 */
#include "platform/plugins/bluetooth/BluezBus.h"

#include <cstring>

namespace gsd::bluez {

namespace {

// A time-out arrives here like an error reply, as a message that carries an error, so the handler
// gets either a reply or an error and the other one is null.
int OnReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto& done = *static_cast<ReplyHandler*>(userdata);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    done(error ? nullptr : reply, error);
    return 0;
}

void DeleteHandler(void* userdata) { delete static_cast<ReplyHandler*>(userdata); }

}  // namespace

std::string ErrorText(const sd_bus_error* error, int result) {
    if (error && sd_bus_error_is_set(error))
        return std::string(error->name) + (error->message ? std::string(": ") + error->message : std::string());
    return std::strerror(result < 0 ? -result : result);
}

std::string BusError::Text(int result) const { return ErrorText(&mError, result); }

BusPtr OpenBus(const std::string& address, std::uint64_t callTimeoutUs, std::string& reason) {
    sd_bus* raw = nullptr;
    int result = 0;
    if (address.empty()) {
        result = sd_bus_open_system(&raw);
    } else if ((result = sd_bus_new(&raw)) >= 0) {
        if ((result = sd_bus_set_address(raw, address.c_str())) >= 0 && (result = sd_bus_set_bus_client(raw, 1)) >= 0 &&
            (result = sd_bus_negotiate_fds(raw, 1)) >= 0)
            result = sd_bus_start(raw);
    }
    // Owned before the result is looked at, so a bus that was made but could not be started is
    // released on the failure path too.
    BusPtr bus(raw);
    if (result < 0) {
        reason = "cannot reach the " + std::string(address.empty() ? "system bus" : "bus at " + address) + ": " +
                 ErrorText(nullptr, result);
        return nullptr;
    }
    sd_bus_set_method_call_timeout(bus.get(), callTimeoutUs);
    return bus;
}

int CallAsync(sd_bus* bus, const std::string& path, const char* interface, const char* member,
              std::uint64_t timeoutUs, const AppendArguments& append, ReplyHandler done) {
    sd_bus_message* raw = nullptr;
    int result = sd_bus_message_new_method_call(bus, &raw, SERVICE, path.c_str(), interface, member);
    MessagePtr call(raw);
    if (result < 0) return result;
    if (append && (result = append(call.get())) < 0) return result;
    auto* handler = new ReplyHandler(std::move(done));
    sd_bus_slot* slot = nullptr;
    result = sd_bus_call_async(bus, &slot, call.get(), OnReply, handler, timeoutUs);
    // No slot was made, so no destroy callback will free the handler.
    if (result < 0) {
        delete handler;
        return result;
    }
    // The slot lives until the reply came or the bus closed, and takes the handler with it; the bus
    // holds it from here, this function's reference goes.
    sd_bus_slot_set_destroy_callback(slot, DeleteHandler);
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    return 0;
}

int SetPropertyAsync(sd_bus* bus, const std::string& path, const char* interface, const char* property,
                     const AppendArguments& appendVariant, std::uint64_t timeoutUs, ReplyHandler done) {
    // Capturing by reference works because CallAsync runs the append function before it returns;
    // `done` alone outlives this call.
    return CallAsync(
        bus, path, PROPERTIES_INTERFACE, "Set", timeoutUs,
        [&](sd_bus_message* call) {
            const int result = sd_bus_message_append(call, "ss", interface, property);
            return result < 0 ? result : appendVariant(call);
        },
        std::move(done));
}

}  // namespace gsd::bluez
