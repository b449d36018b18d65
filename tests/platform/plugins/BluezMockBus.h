#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <string>
#include <vector>

namespace gsd::testing {

// A D-Bus daemon of the test's own, and on it python-dbusmock's bluetoothd (its BlueZ template),
// which the test drives as the user and the radio would. Both die with this object, and with the
// test program if it dies first. When something it needs is missing, Problem() says what, and the
// test skips.
class BluezMockBus {
public:
    // Forbidden: bluetoothd runs, but the bus's policy refuses anyone its list of objects, as the
    // system bus does to a user without the right to use Bluetooth.
    enum class Bluez { Running, Absent, Forbidden };

    explicit BluezMockBus(Bluez bluez = Bluez::Running);
    ~BluezMockBus();
    BluezMockBus(const BluezMockBus&) = delete;
    BluezMockBus& operator=(const BluezMockBus&) = delete;

    const std::string& Problem() const { return mProblem; }
    const std::string& Address() const { return mAddress; }

    // The mock's own controls; each throws std::runtime_error with bluetoothd's answer on an error.
    std::string AddAdapter(const std::string& device, const std::string& name);
    std::string AddDevice(const std::string& adapter, const std::string& address, const std::string& name);
    void PairDevice(const std::string& adapter, const std::string& address);
    void SetBool(const std::string& path, const char* interface, const char* property, bool value);
    bool GetBool(const std::string& path, const char* interface, const char* property);
    unsigned GetUint(const std::string& path, const char* interface, const char* property);
    // From now on the object's `method` answers the D-Bus error `error` ("org.bluez.Error.Failed").
    void Fail(const std::string& path, const char* interface, const char* method, const char* inSignature,
              const std::string& error);
    // A device heard again during a search: its signal strength changes.
    void Hear(const std::string& devicePath, short rssi);
    // How often the mock's object at `path` was called with `method`.
    unsigned Calls(const std::string& path, const std::string& method);
    // The arguments of the last such call as text: strings and paths as they are, a dictionary as
    // its entries "key=value" in key order (strings, booleans and numbers).
    std::vector<std::string> LastCallArguments(const std::string& path, const std::string& method);

    // The unique names of the connections on the bus now, the test's own and the mock's left out.
    std::vector<std::string> Clients();
    // bluetoothd hands a connection over: NewConnection(device, fd) on the game's profile of the
    // connection `client`. Returns the error the profile answered with, empty when it took it.
    std::string HandOver(const std::string& client, const std::string& devicePath, int fd);
    // The same call from the test's own connection, which is not bluetoothd.
    std::string HandOverAsStranger(const std::string& client, const std::string& devicePath, int fd);

private:
    void StartDaemon(bool forbidding);
    void StartMock();
    void Call(const char* destination, const char* path, const char* interface, const char* member,
              sd_bus_message** reply, const char* types, ...);
    std::string CallForError(const char* destination, const std::string& path, const char* interface,
                             const char* member, const std::string& a, const std::string& b, int fd);

    std::string mConfigDir;
    std::string mProblem;
    std::string mAddress;
    pid_t mDaemon = -1;
    pid_t mMock = -1;
    sd_bus* mBus = nullptr;
    std::string mOwnName;
    std::string mMockName;
};

}  // namespace gsd::testing
