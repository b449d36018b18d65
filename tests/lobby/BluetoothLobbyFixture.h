#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/bluetooth/SimulatedBluetoothNetwork.h"
#include "tests/lobby/LobbyFixture.h"
#include "tests/multiplayer/FakeBluetooth.h"
#include "transport/bluetooth/Bluetooth.h"

namespace gsd::test {

constexpr const char* BLUETOOTH_PANEL = "BluetoothPanel/";

// One device whose Bluetooth plugin is scripted by the test: every call written down, the adapter's
// answers set beforehand, callbacks made by hand.
class ScriptedBluetoothLobby {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    ScriptedBluetoothLobby() : device("Tom", 7, [this](float dt) { device.Step(dt); }) {
        device.Plugins().Register(std::string(BluetoothPlugin::CLASS_NAME),
                                  [log = log] { return std::make_unique<FakeBluetooth>(log); });
        device.Step(FRAME);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) device.Step(FRAME);
    }
    // Calls back as the plugin would, from a thread of its own, then lets the frames take it in.
    void FromPlugin(const std::function<void(BluetoothPlugin::Callback&)>& calls, int frames = 3) {
        std::shared_ptr<BluetoothPlugin::Callback> callback;
        {
            std::lock_guard lock(log->mutex);
            callback = log->callback;
        }
        ASSERT_NE(callback, nullptr) << "the plugin was not initialised";
        std::thread plugin([&] { calls(*callback); });
        plugin.join();
        Frames(frames);
    }
    // The adapter's answers to the bridge's questions when it initialises.
    void Adapter(int state, int scanMode) {
        std::lock_guard lock(log->mutex);
        log->state = state;
        log->scanMode = scanMode;
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(log->mutex);
        return log->calls;
    }
    int CallCount(const std::string& prefix) {
        int count = 0;
        for (const std::string& call : Calls()) count += call.starts_with(prefix);
        return count;
    }
    int GoodbyesSent() {
        int count = 0;
        for (const std::string& call : Calls())
            count += call.starts_with("sendMessageToAll(") && Has(call, "<_t>2</_t>");
        return count;
    }

    void OpenLobby() {
        device.Expect("click MainMenuPanel/Menu/Multiplayer/BluetoothButton");
        Frames(2);
    }
    void Click(const std::string& path) { device.Expect("click " + std::string(BLUETOOTH_PANEL) + path); }
    bool Shown(const std::string& path) {
        const UiResult<UiObject*> object = device.GetScene().GetUi().Locate(BLUETOOTH_PANEL + path);
        return object && object.Value()->ActiveInHierarchy();
    }
    // Searching, with Anna paired and Ben found twice.
    void Searching() {
        OpenLobby();
        Click("Menu/ClientButton");
        FromPlugin([](BluetoothPlugin::Callback& c) {
            c.onQueryPairedDevice(ANNA, "Anna");
            c.onDiscoveryStarted();
            c.onDeviceFound(BEN, "Ben");
            c.onDeviceFound(BEN, "Ben");
        });
    }
    // Hosting, visible, with Anna connected.
    void HostingAnna() {
        Adapter(BluetoothPlugin::STATE_ON, BluetoothPlugin::SCAN_MODE_CONNECTABLE_DISCOVERABLE);
        OpenLobby();
        Click("Menu/HostButton");
        FromPlugin([](BluetoothPlugin::Callback& c) { c.onDeviceConnected(ANNA, "Anna"); });
    }
    // A connected device's hello, which the host answers.
    void HelloFrom(const std::string& address, const std::string& name) {
        std::string own;
        {
            std::lock_guard lock(log->mutex);
            own = log->address;
        }
        const std::string hello = "<m><_i>0</_i><_t>1</_t><_mf>" + address + "</_mf><pi>" + address + "</pi><pn>" +
                                  name + "</pn><plmi>0</plmi><ypi>" + own + "</ypi><_mt>" + own + "</_mt></m>";
        FromPlugin([&](BluetoothPlugin::Callback& c) { c.onMessageReceived(address, hello); }, 5);
    }
    // Joined Anna's game from the paired list.
    void JoinedAnna() {
        Searching();
        Click("ScanPanel/Dialog/PairedDevices/0");
        FromPlugin([](BluetoothPlugin::Callback& c) { c.onConnectedToHost(ANNA, "Anna"); });
    }

    static constexpr const char* ANNA = "00:1B:DC:00:00:02";
    static constexpr const char* BEN = "00:1B:DC:00:00:03";

    std::shared_ptr<FakeBluetooth::Log> log = std::make_shared<FakeBluetooth::Log>();
    LobbyDevice device;
};

// Devices on one simulated Bluetooth network, stepped together with the network's clock.
class BluetoothLobbyNetwork {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    BluetoothLobbyNetwork() : mNetwork(FastRadio()) {}

    LobbyDevice& Add(const std::string& name, SimulatedBluetoothNetwork::DeviceOptions options = {}) {
        mDevices.push_back(std::make_unique<LobbyDevice>(name, 40 + mDevices.size(), [this](float dt) { Frame(dt); }));
        LobbyDevice& device = *mDevices.back();
        mNetwork.AddDevice(name, device.Plugins(), options);
        Frame();
        return device;
    }
    void Frame(float deltaTime = FRAME) {
        mNetwork.AdvanceTime(std::chrono::microseconds(static_cast<long>(deltaTime * 1e6f)));
        for (auto& device : mDevices) device->Step(deltaTime);
    }
    void Frames(int count, float deltaTime = FRAME) {
        for (int i = 0; i < count; ++i) Frame(deltaTime);
    }
    // A frame of `device` alone: what reaches the others waits in their queues.
    void FrameOf(LobbyDevice& device, float deltaTime = FRAME) {
        mNetwork.AdvanceTime(std::chrono::microseconds(static_cast<long>(deltaTime * 1e6f)));
        device.Step(deltaTime);
    }
    // Frames until the condition holds; false after `limit` frames.
    bool WaitUntil(const std::function<bool()>& condition, int limit = 3000) {
        for (int i = 0; !condition(); ++i) {
            if (i == limit) return false;
            Frame();
        }
        return true;
    }
    SimulatedBluetoothNetwork& Radio() { return mNetwork; }

private:
    static SimulatedBluetoothConfig FastRadio() {
        SimulatedBluetoothConfig config;
        config.callbackDelayMs = 1;
        config.discoveryDelayMs = 5;
        config.discoveryDurationMs = 80;
        config.connectDelayMs = 5;
        config.adapterSwitchStepMs = 5;
        config.userAnswerDelayMs = 5;
        return config;
    }

    SimulatedBluetoothNetwork mNetwork;  // first: it outlives the devices on it
    std::vector<std::unique_ptr<LobbyDevice>> mDevices;
};

}  // namespace gsd::test
