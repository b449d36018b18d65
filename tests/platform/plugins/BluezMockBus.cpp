/*
 * Runs a private D-Bus session bus for a test and, when asked, a python-dbusmock process on it
 * that plays BlueZ. Construction starts the daemon, reads its address from a pipe, connects to it
 * and then brings up the mock; a failed start step leaves its reason in mProblem. After that,
 * requests go through Call, which blocks for the answer and throws when it is an error, so the
 * test methods need a bus that came up. CallForError turns that exception into text where a
 * refusal is an expected outcome. Both child processes belong to the object and end with it.
 */
#include "tests/platform/plugins/BluezMockBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace gsd::testing {

namespace {

constexpr const char* DBUS_DAEMON = "/usr/bin/dbus-daemon";
// Debian's own interpreter, which has python3-dbusmock, whatever python3 comes first on PATH.
constexpr const char* PYTHON = "/usr/bin/python3";
constexpr const char* MOCK_INTERFACE = "org.freedesktop.DBus.Mock";
constexpr const char* BLUEZ_MOCK_INTERFACE = "org.bluez.Mock";
constexpr const char* PROFILE_PATH = "/org/gridstrikeduels/bluetooth";
// Five seconds, since sd_bus_call counts in microseconds.
constexpr std::uint64_t CALL_TIMEOUT_US = 5'000'000;
// The daemon and the mock each get this long, so a start can take about twice as much.
constexpr auto START_WAIT = std::chrono::seconds(15);

// A session bus that lets everybody do everything but ask bluetoothd for its objects.
constexpr const char* FORBIDDING_CONFIG = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny send_destination="org.bluez" send_interface="org.freedesktop.DBus.ObjectManager"/>
  </policy>
</busconfig>
)";

// Plays bluetoothd's part of a connection: the fd it was given goes on to the profile, and its own
// copy is closed, so the stream ends once the profile closes it.
constexpr const char* HAND_OVER_CODE =
    "try:\n"
    "    self.connection.call_blocking(args[0], args[1], 'org.bluez.Profile1', 'NewConnection', 'oha{sv}', "
    "(args[2], args[3], {}))\n"
    "finally:\n"
    "    os.close(args[3].take())\n";

// Starts `argv` with its standard output on `output` (or nowhere) and the environment plus `extra`;
// the child is ended when the test program ends.
pid_t Spawn(const std::vector<std::string>& argv, int output, const std::vector<std::string>& extra) {
    // Taken before the fork so that the child has something to compare its parent with.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent leaves here, also with -1 when the fork failed, which End ignores.
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come, so the child
    // notices its changed parent and quits.
    if (::getppid() != parent) ::_exit(127);
    // A descriptor made by dup2 does not carry close-on-exec, so the standard streams survive
    // execv even when `output` itself is marked to close.
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output >= 0 ? output : nothing, STDOUT_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    // putenv keeps the pointer rather than a copy, which is fine because `extra` lives until execv
    // replaces the process.
    for (const std::string& variable : extra) ::putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Asks politely first, polls for up to 100 × 20 ms = 2 s, then kills and waits. The pid becomes -1
// afterwards, so a second call does nothing. The guard matters because kill would take 0 or -1 as
// a whole group of processes.
void End(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // WNOHANG yields 0 while the child still runs; getting the pid back means it has been
        // reaped.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Prefers the D-Bus error's name and message. The error is unset when a call failed before it was
// sent, and then the negative errno in `result` gives the text.
std::string Why(const sd_bus_error& error, int result) {
    if (sd_bus_error_is_set(&error)) return std::string(error.name) + ": " + (error.message ? error.message : "");
    return std::strerror(-result);
}

}  // namespace

BluezMockBus::BluezMockBus(Bluez bluez) {
    if (::access(DBUS_DAEMON, X_OK) != 0) {
        mProblem = "no dbus-daemon (Debian package dbus-daemon)";
        return;
    }
    // A forbidding bus still gets the mock below; only its policy differs. An absent BlueZ means
    // the bus runs with nobody owning org.bluez.
    StartDaemon(bluez == Bluez::Forbidden);
    if (!mProblem.empty() || bluez == Bluez::Absent) return;
    // Tried beforehand so that a missing module is reported as such, not as a mock that ended at
    // once.
    if (::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") != 0) {
        mProblem = "no python3-dbusmock for /usr/bin/python3";
        return;
    }
    StartMock();
}

BluezMockBus::~BluezMockBus() {
    // The connection goes first, while the daemon is still there to take what is flushed; the
    // daemon goes after its client, and the configuration folder last.
    if (mBus) sd_bus_flush_close_unref(mBus);
    End(mMock);
    End(mDaemon);
    if (!mConfigDir.empty()) std::filesystem::remove_all(mConfigDir);
}

void BluezMockBus::StartDaemon(bool forbidding) {
    std::string config = "--session";
    if (forbidding) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/gsd-bus-XXXXXX";
        if (!::mkdtemp(folder)) {
            mProblem = "no temporary folder";
            return;
        }
        mConfigDir = folder;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the daemon reads it.
        std::ofstream(mConfigDir + "/bus.conf") << FORBIDDING_CONFIG;
        config = "--config-file=" + mConfigDir + "/bus.conf";
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        mProblem = "no pipe";
        return;
    }
    // --nofork keeps the daemon in the spawned process, so mDaemon is the pid to end. The address
    // is printed on descriptor 1, which Spawn ties to the pipe.
    mDaemon = Spawn({DBUS_DAEMON, config, "--nofork", "--nopidfile", "--print-address=1"}, pipe[1], {});
    ::close(pipe[1]);
    std::string line;
    const auto until = std::chrono::steady_clock::now() + START_WAIT;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd readable{pipe[0], POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop look at its deadline even if nothing
        // arrives.
        if (::poll(&readable, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
        // With the parent's write end closed, a daemon that dies shows up as end of file here
        // instead of using up the whole wait.
        if (got <= 0) break;
        line.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    if (line.find('\n') == std::string::npos) {
        mProblem = "dbus-daemon did not say its address";
        return;
    }
    mAddress = line.substr(0, line.find('\n'));
    // Each step runs only if the one before succeeded, and the settings must precede sd_bus_start.
    // Being a bus client makes sd-bus say Hello, which earns the unique name; negotiating
    // descriptors is what allows "h" arguments later.
    int result = sd_bus_new(&mBus);
    if (result >= 0) result = sd_bus_set_address(mBus, mAddress.c_str());
    if (result >= 0) result = sd_bus_set_bus_client(mBus, 1);
    if (result >= 0) result = sd_bus_negotiate_fds(mBus, 1);
    if (result >= 0) result = sd_bus_start(mBus);
    const char* unique = nullptr;
    if (result >= 0) result = sd_bus_get_unique_name(mBus, &unique);
    if (result < 0) {
        mProblem = std::string("cannot reach the test's bus: ") + std::strerror(-result);
        return;
    }
    // Kept so that Clients can leave this connection out.
    mOwnName = unique;
}

void BluezMockBus::StartMock() {
    // The template puts bluetoothd on the system bus, which for it is the test's bus.
    mMock = Spawn({PYTHON, "-m", "dbusmock", "--template", "bluez5"}, -1,
                  {"DBUS_SYSTEM_BUS_ADDRESS=" + mAddress});
    const auto until = std::chrono::steady_clock::now() + START_WAIT;
    while (std::chrono::steady_clock::now() < until) {
        sd_bus_message* reply = nullptr;
        sd_bus_error error{};
        // This fails as long as nobody owns org.bluez, so an error only means another round.
        const int result = sd_bus_call_method(mBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s",
                                              "org.bluez");
        const char* owner = nullptr;
        // `owner` points into the reply, so it is copied before the reply is released.
        if (result >= 0 && sd_bus_message_read(reply, "s", &owner) >= 0) mMockName = owner;
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (!mMockName.empty()) break;
        if (::waitpid(mMock, nullptr, WNOHANG) == mMock) {
            // waitpid has already reaped the process, so End must not signal a number that may be
            // reused.
            mMock = -1;
            mProblem = "the BlueZ mock ended at once";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (mMockName.empty()) {
        mProblem = "the BlueZ mock did not come up";
        return;
    }
    // Gives the mock a HandOver method with input "sooh" and no output. In the Python body args[0]
    // is the client's bus name, args[1] the profile's path, args[2] the device's path and args[3]
    // the descriptor.
    Call("org.bluez", "/", MOCK_INTERFACE, "AddMethod", nullptr, "sssss", BLUEZ_MOCK_INTERFACE, "HandOver", "sooh",
         "", HAND_OVER_CODE);
}

// The variable arguments follow sd-bus's rules for `types`: strings as const char*, booleans as
// int, a variant as its contents' type and then the value. Null `types` sends no arguments. With a
// non-null `reply` the caller owns the answer and must unref it; on a throw `*reply` is left
// untouched.
void BluezMockBus::Call(const char* destination, const char* path, const char* interface, const char* member,
                        sd_bus_message** reply, const char* types, ...) {
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(mBus, &call, destination, path, interface, member);
    if (result >= 0 && types) {
        va_list args;
        va_start(args, types);
        result = sd_bus_message_appendv(call, types, args);
        va_end(args);
    }
    sd_bus_error error{};
    sd_bus_message* answer = nullptr;
    if (result >= 0) result = sd_bus_call(mBus, call, CALL_TIMEOUT_US, &error, &answer);
    sd_bus_message_unref(call);
    // Built before the error is freed, because its name and message go with it.
    const std::string why = result < 0 ? Why(error, result) : std::string();
    sd_bus_error_free(&error);
    if (result < 0) throw std::runtime_error(std::string(member) + " failed: " + why);
    if (reply) *reply = answer;
    else sd_bus_message_unref(answer);
}

// Returns the object path the mock answers with, or an empty string if the answer holds no string.
// The path is copied out because it lives inside the reply.
std::string BluezMockBus::AddAdapter(const std::string& device, const std::string& name) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", "/", BLUEZ_MOCK_INTERFACE, "AddAdapter", &reply, "ss", device.c_str(), name.c_str());
    const char* path = nullptr;
    sd_bus_message_read(reply, "s", &path);
    std::string result = path ? path : "";
    sd_bus_message_unref(reply);
    return result;
}

std::string BluezMockBus::AddDevice(const std::string& adapter, const std::string& address, const std::string& name) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", "/", BLUEZ_MOCK_INTERFACE, "AddDevice", &reply, "sss", adapter.c_str(), address.c_str(),
         name.c_str());
    const char* path = nullptr;
    sd_bus_message_read(reply, "s", &path);
    std::string result = path ? path : "";
    sd_bus_message_unref(reply);
    return result;
}

void BluezMockBus::PairDevice(const std::string& adapter, const std::string& address) {
    Call("org.bluez", "/", BLUEZ_MOCK_INTERFACE, "PairDevice", nullptr, "ssi", adapter.c_str(), address.c_str(), 0);
}

void BluezMockBus::SetBool(const std::string& path, const char* interface, const char* property, bool value) {
    Call("org.bluez", path.c_str(), "org.freedesktop.DBus.Properties", "Set", nullptr, "ssv", interface, property,
         "b", value ? 1 : 0);
}

// Throws if the call fails or if the property's variant holds anything but a boolean. The value is
// read into an int, the size sd-bus writes for "b".
bool BluezMockBus::GetBool(const std::string& path, const char* interface, const char* property) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", path.c_str(), "org.freedesktop.DBus.Properties", "Get", &reply, "ss", interface, property);
    int value = 0;
    const int result = sd_bus_message_read(reply, "v", "b", &value);
    sd_bus_message_unref(reply);
    if (result < 0) throw std::runtime_error(std::string(property) + " is not a boolean");
    return value != 0;
}

// Accepts only a 32-bit unsigned property ("u"); a 16-bit "q", for instance, throws.
unsigned BluezMockBus::GetUint(const std::string& path, const char* interface, const char* property) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", path.c_str(), "org.freedesktop.DBus.Properties", "Get", &reply, "ss", interface, property);
    std::uint32_t value = 0;
    const int result = sd_bus_message_read(reply, "v", "u", &value);
    sd_bus_message_unref(reply);
    if (result < 0) throw std::runtime_error(std::string(property) + " is not a whole number");
    return value;
}

// Gives the object a method whose Python body only raises the named D-Bus error. `error` is pasted
// between single quotes, so it must be a plain name such as org.bluez.Error.Failed, and
// `inSignature` must match what callers send.
void BluezMockBus::Fail(const std::string& path, const char* interface, const char* method, const char* inSignature,
                        const std::string& error) {
    const std::string code = "raise dbus.exceptions.DBusException('refused by the test', name='" + error + "')";
    Call("org.bluez", path.c_str(), MOCK_INTERFACE, "AddMethod", nullptr, "sssss", interface, method, inSignature, "",
         code.c_str());
}

// RSSI travels as a signed 16-bit "n", so negative readings such as -60 pass unchanged.
void BluezMockBus::Hear(const std::string& devicePath, short rssi) {
    Call("org.bluez", devicePath.c_str(), "org.freedesktop.DBus.Properties", "Set", nullptr, "ssv",
         "org.bluez.Device1", "RSSI", "n", rssi);
}

unsigned BluezMockBus::Calls(const std::string& path, const std::string& method) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", path.c_str(), MOCK_INTERFACE, "GetMethodCalls", &reply, "s", method.c_str());
    unsigned count = 0;
    // The mock's log is an array of (time, arguments) structs; each is skipped whole and counted,
    // and the loop stops when none is left.
    if (sd_bus_message_enter_container(reply, 'a', "(tav)") >= 0) {
        while (sd_bus_message_skip(reply, "(tav)") > 0) ++count;
    }
    sd_bus_message_unref(reply);
    return count;
}

namespace {

// One basic value of a variant whose contents are `type`, as text.
std::string ReadBasic(sd_bus_message* m, char type) {
    switch (type) {
        case 's':
        case 'o': {
            const char* text = nullptr;
            sd_bus_message_read_basic(m, type, &text);
            return text ? text : "";
        }
        case 'b': {
            // sd-bus stores a boolean as a full int, so a bool variable would be too small.
            int flag = 0;
            sd_bus_message_read_basic(m, type, &flag);
            return flag ? "true" : "false";
        }
        case 'q': {
            std::uint16_t number = 0;
            sd_bus_message_read_basic(m, type, &number);
            return std::to_string(number);
        }
        // Another basic type, such as a descriptor "h", is still skipped so that the cursor moves
        // on and the enclosing variant can be left.
        default: sd_bus_message_skip(m, std::string(1, type).c_str()); return "?";
    }
}

// Expects the cursor on a variant and leaves it behind that variant. A plain value adds one
// string; an a{sv} dictionary adds one "key=value" string per entry, and none if it is empty.
void ReadArgument(sd_bus_message* m, std::vector<std::string>& out) {
    const char* contents = nullptr;
    // Entering a variant requires naming its contents, so the type is looked up first without
    // moving the cursor.
    sd_bus_message_peek_type(m, nullptr, &contents);
    sd_bus_message_enter_container(m, 'v', contents);
    if (std::strcmp(contents, "a{sv}") == 0) {
        std::vector<std::string> entries;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            const char* inner = nullptr;
            sd_bus_message_peek_type(m, nullptr, &inner);
            sd_bus_message_enter_container(m, 'v', inner);
            entries.push_back(std::string(key) + "=" + ReadBasic(m, inner[0]));
            // Leaves the inner variant, then the dictionary entry.
            sd_bus_message_exit_container(m);
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        // Sorted so that a test need not depend on the dictionary's order: Name="x" and Channel=22
        // come out as "Channel=22", "Name=x". Arguments before and after the dictionary keep their
        // places.
        std::sort(entries.begin(), entries.end());
        out.insert(out.end(), entries.begin(), entries.end());
    } else {
        out.push_back(ReadBasic(m, contents[0]));
    }
    sd_bus_message_exit_container(m);
}

}  // namespace

// Walks the whole log and keeps what the final entry held. An empty result means either no call or
// a last call without arguments; Calls tells the two apart.
std::vector<std::string> BluezMockBus::LastCallArguments(const std::string& path, const std::string& method) {
    sd_bus_message* reply = nullptr;
    Call("org.bluez", path.c_str(), MOCK_INTERFACE, "GetMethodCalls", &reply, "s", method.c_str());
    std::vector<std::string> last;
    if (sd_bus_message_enter_container(reply, 'a', "(tav)") >= 0) {
        while (sd_bus_message_enter_container(reply, 'r', "tav") > 0) {
            std::uint64_t time = 0;
            // The time is not used, but must be read to reach the arguments behind it.
            sd_bus_message_read(reply, "t", &time);
            last.clear();
            sd_bus_message_enter_container(reply, 'a', "v");
            while (sd_bus_message_at_end(reply, 0) == 0) ReadArgument(reply, last);
            // Leaves the argument array, then the struct, so that the loop can enter the next
            // call.
            sd_bus_message_exit_container(reply);
            sd_bus_message_exit_container(reply);
        }
    }
    sd_bus_message_unref(reply);
    return last;
}

std::vector<std::string> BluezMockBus::Clients() {
    sd_bus_message* reply = nullptr;
    Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", &reply, nullptr);
    std::vector<std::string> names;
    if (sd_bus_message_enter_container(reply, 'a', "s") >= 0) {
        const char* name = nullptr;
        // The bus lists well-known names too, but only unique ones start with ':'. From ":1.0"
        // (this object), ":1.1" (the mock), "org.bluez" and ":1.2", only ":1.2" remains.
        while (sd_bus_message_read(reply, "s", &name) > 0)
            if (name[0] == ':' && name != mOwnName && name != mMockName) names.emplace_back(name);
    }
    sd_bus_message_unref(reply);
    return names;
}

// Returns an empty string on success, otherwise Call's message, which starts with the member's
// name and " failed: ". `member` also picks the argument layout: HandOver sends `a` as the client
// and `b` as the device path, while the other layout leaves `a` out.
std::string BluezMockBus::CallForError(const char* destination, const std::string& path, const char* interface,
                                       const char* member, const std::string& a, const std::string& b, int fd) {
    try {
        if (std::strcmp(member, "HandOver") == 0)
            Call(destination, path.c_str(), interface, member, nullptr, "sooh", a.c_str(), PROFILE_PATH, b.c_str(), fd);
        else
            Call(destination, path.c_str(), interface, member, nullptr, "oha{sv}", b.c_str(), fd, 0);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// The mock makes the NewConnection call, so the profile sees it come from the owner of org.bluez.
// The mock blocks on it, so the profile's refusal comes back as this call's error. sd-bus
// duplicates `fd` into the message, so the caller still has its own copy to close.
std::string BluezMockBus::HandOver(const std::string& client, const std::string& devicePath, int fd) {
    return CallForError("org.bluez", "/", BLUEZ_MOCK_INTERFACE, "HandOver", client, devicePath, fd);
}

// Sends the same NewConnection straight from the test's own connection, so its sender is not the
// owner of org.bluez.
std::string BluezMockBus::HandOverAsStranger(const std::string& client, const std::string& devicePath, int fd) {
    return CallForError(client.c_str(), PROFILE_PATH, "org.bluez.Profile1", "NewConnection", client, devicePath, fd);
}

}  // namespace gsd::testing
