#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/CommandQueue.h"
#include "platform/net/PollTable.h"
#include "platform/net/UniqueFd.h"
#include "platform/plugins/bluetooth/BluetoothPlugin.h"
#include "platform/plugins/bluetooth/BluezBus.h"
#include "platform/plugins/bluetooth/BluezConfig.h"
#include "platform/plugins/bluetooth/BluezObjects.h"
#include "platform/plugins/wifip2p/FramedLinks.h"
#include "platform/plugins/wifip2p/LanLink.h"

namespace gsd::detail {

// Everything the BlueZ plugin does, on its one I/O thread: the D-Bus connection to bluetoothd (its
// adapter, its devices, the game's profile and the connections it hands over), the links, and the
// callbacks. Other threads only post commands, which run here in the order posted, and read the
// adapter's state as last seen here.
class BluezNode final : private FramedLinkOwner {
public:
    using Clock = std::chrono::steady_clock;
    using Callback = BluetoothPlugin::Callback;
    using Command = CommandQueue<BluezNode>::Command;

    // The adapter as the queries answer it.
    struct Snapshot {
        bool available = false;
        int state = BluetoothPlugin::NO_ADAPTER;
        int scanMode = BluetoothPlugin::NO_ADAPTER;
        bool discovering = false;
        std::string address;
        std::string name;
        std::string problem;  // why not available
    };

    BluezNode(BluezConfig config, std::shared_ptr<Callback> callback, std::string serviceName,
              std::string serviceUuid);
    ~BluezNode();
    BluezNode(const BluezNode&) = delete;
    BluezNode& operator=(const BluezNode&) = delete;

    // Any thread.
    void Post(Command command);
    // Any thread: no callback starts after this (a running one finishes), and Run returns soon.
    void Stop();
    // Any thread: the outcome of the checks Run starts with, waiting for them until `deadline`.
    Snapshot WaitForStart(Clock::time_point deadline);
    Snapshot Current() const;

    // The I/O thread's body. Returns after Stop, or at once when bluetoothd cannot be used, with every
    // socket closed and the callback released.
    void Run();

    // The plugin's calls, on the I/O thread.
    void RequestEnable();
    void RequestDiscoverable(int seconds);
    void QueryPairedDevices();
    void DiscoverDevices();
    void CancelDiscovery();
    void StartHost();
    void StopAcceptingNewConnections();
    void HostCloseConnection(const std::string& address);
    void CancelHost();
    void StartClient(const std::string& address);
    void CancelClient();
    void SendToAll(const std::string& message);
    void SendTo(const std::vector<std::string>& addresses, const std::string& message);

private:
    struct Search {
        bool started = false;
        Clock::time_point ends;
        std::set<std::string> reported;
    };

    // A connection handed over while hosting: waiting for its hello until `greeted`.
    struct HostLink {
        LanLink link;
        std::string devicePath;
        std::string address;
        bool greeted = false;
    };

    // This device's connection to a host, from ConnectProfile to the open link.
    struct ClientLink {
        enum class Stage { Connecting, Greeting, Open };
        std::uint64_t serial;
        std::string address;
        std::string devicePath;
        Stage stage = Stage::Connecting;
        std::optional<LanLink> link;
        Clock::time_point connectDeadline;

        bool Connecting() const { return stage != Stage::Open; }
    };

    using Links = FramedLinks<HostLink, ClientLink>;

    enum class Target { Wake, Bus, Link };
    using Watched = PollEntry<Target>;

    template <class Call>
    void Tell(Call call) {
        if (!mCommands.Stopping() && mCallback) call(*mCallback);
    }
    void Report(const std::string& method, const std::string& message);

    // Start and the bus.
    bool Start(std::string& problem);
    int CallUntil(Clock::time_point deadline, const char* destination, const char* path, const char* interface,
                  const char* member, const bluez::AppendArguments& append, bluez::BusError& error,
                  bluez::MessagePtr& reply);
    int AddSignalMatches();
    int RegisterProfile(Clock::time_point deadline, bluez::BusError& error);
    std::uint64_t TimeoutUs() const;
    void ProcessBus();
    void PublishSnapshot();

    // The handlers of signals and of the profile's methods.
    static int OnInterfacesAdded(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnInterfacesRemoved(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnPropertiesChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnRelease(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnNewConnection(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnRequestDisconnection(sd_bus_message* message, void* self, sd_bus_error* error);
    bool FromBluez(sd_bus_message* message) const;
    void Apply(const BluezObjects::Changes& changes);
    void TellAdapter();
    void OnBluezGone();
    const char* HandOver(const std::string& devicePath, UniqueFd socket);

    // Adapter requests.
    void SetAdapter(const char* property, bool value, const char* method, std::function<void()> done);
    void AnswerDiscoverable();
    void StartSearch(std::uint64_t serial);
    void FailSearch(const std::string& why);
    void EndSearch();

    // Links.
    void Handle(const Watched& watched, short revents, Clock::time_point now);
    void CheckTimers(Clock::time_point now);
    int PollTimeoutMs(Clock::time_point now) const;
    void OnHostLinkReadable(std::uint64_t id, Clock::time_point now) override;
    bool AcceptPeer(HostLink& host, const lan::Hello& hello);
    std::string PeerName(const std::string& devicePath, const lan::Hello& hello) const;
    void DropHostLink(std::uint64_t id, const char* fault) override;
    void OnClientReadable(Clock::time_point now) override;
    void FailClient(const char* fault) override;
    void CloseLinksOf(const std::string& devicePath);
    bool SendOn(LanLink& link, const std::string& message, const std::string& peer);
    lan::Hello OwnHello() const;
    LanLink::Limits LinkLimits() const;
    void Shutdown();

    const BluezConfig mConfig;
    const std::string mServiceName;
    const std::string mServiceUuid;
    std::shared_ptr<Callback> mCallback;
    CommandQueue<BluezNode> mCommands;

    mutable std::mutex mSnapshotMutex;
    std::condition_variable mStarted;
    bool mStartDone = false;
    Snapshot mSnapshot;

    bluez::BusPtr mBus;
    std::string mBluezOwner;  // bluetoothd's unique name: only it may hand over connections
    BluezObjects mObjects;
    int mToldState = BluetoothPlugin::NO_ADAPTER;
    int mToldScanMode = BluetoothPlugin::NO_ADAPTER;
    bool mDiscoverableAnswerDue = false;

    std::optional<Search> mSearch;
    std::uint64_t mSearchSerial = 0;
    bool mPairedQueried = false;
    std::set<std::string> mPairedReported;

    bool mHosting = false;
    bool mAccepting = false;
    Links mLinks;
    std::uint64_t mNextSerial = 1;

    PollTable<Watched> mPoll;
};

}  // namespace gsd::detail
