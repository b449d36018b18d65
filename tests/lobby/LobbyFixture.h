#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/AutomationConsole.h"
#include "app/GameScene.h"
#include "core/GameController.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/online/OnlineGameUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "multiplayer/Multiplayer.h"
#include "platform/plugins/wifip2p/SimulatedWifiNetwork.h"
#include "platform/ui/UiGraphics.h"
#include "shell/GameVariantUI.h"
#include "shell/Toast.h"
#include "shell/UIController.h"
#include "tests/multiplayer/FakeWifiP2p.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"
#include "transport/online/OnlineGame.h"
#include "transport/wifip2p/WifiP2p.h"

namespace gsd::test {

inline bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A data directory of one device of one test, removed afterwards.
class DeviceDataDir {
public:
    explicit DeviceDataDir(const std::string& device)
        : mPath(std::filesystem::temp_directory_path() / ("gsd-lobby-" + std::to_string(::getpid()) + "-" + device)) {
        std::filesystem::remove_all(mPath);
    }
    ~DeviceDataDir() { std::filesystem::remove_all(mPath); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// One device: the whole game, headless, played through its automation console. Its Wi-Fi plugin is
// whatever the test registers in its plugin registry.
class LobbyDevice {
public:
    // `frame` steps every device of the test (a console's frame is everybody's frame).
    LobbyDevice(const std::string& name, std::uint64_t seed, std::function<void(float)> frame)
        : mData(name), mGame(Options(mData.Path(), seed)), mConsole(mGame.GetScene(), {std::move(frame), {}, {}}) {
        Scene& scene = mGame.GetScene();
        scene.Log().SetEcho(false);
        scene.RegisterInstance<ErrorReporter>(&errors);
    }

    std::string Run(const std::string& command) {
        bool quit = false;
        return mConsole.Execute(command, quit);
    }
    void Expect(const std::string& command) {
        const std::string answer = Run(command);
        ASSERT_EQ(answer.rfind("{\"ok\":true", 0), 0u) << command << " -> " << answer;
    }

    Scene& GetScene() { return mGame.GetScene(); }
    GameScene& GetGame() { return mGame; }
    PluginRegistry& Plugins() { return mGame.Plugins(); }
    template <class Code>
    void Do(Code code) {
        Scene::Activation active(GetScene());
        code();
    }
    template <class T>
    T& Get() {
        T* found = GetScene().Find<T>();
        if (!found) throw std::runtime_error("the game scene has no such component");
        return *found;
    }
    WifiP2pUI& Lobby() { return Get<WifiP2pUI>(); }
    Multiplayer& Match() { return Get<Multiplayer>(); }
    GameController& Game() { return Get<GameController>(); }
    WifiP2p& Wifi() { return Get<WifiP2p>(); }
    BluetoothUI& BluetoothScreen() { return Get<BluetoothUI>(); }
    OnlineGameUI& Screen() { return Get<OnlineGameUI>(); }
    OnlineGame& Online() { return Get<OnlineGame>(); }
    // The local lobby the helpers below read: the Bluetooth one while it is on screen, else Wi-Fi's.
    LocalLobby& ShownLobby() {
        BluetoothUI& bluetooth = BluetoothScreen();
        if (bluetooth.IsPanelShown()) return bluetooth;
        return Lobby();
    }

    // Steps this scene alone; the test's frame calls it for each device.
    void Step(float deltaTime) {
        GetScene().Step(deltaTime);
        const std::string shown = Get<Toast>().ShownText();
        if (!shown.empty() && shown != mLastToast) toasts.push_back(shown);
        mLastToast = shown;
    }

    // The lobby's shown sub-panel ("" for the menu alone) and the texts of its list's rows.
    std::string SubPanel() {
        const UiObject* panel = ShownLobby().ShownSubPanel();
        return panel ? panel->Name() : "";
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const UiObject* list = ShownLobby().ShownList();
        for (std::size_t i = 0; list && i < list->ChildCount(); ++i) {
            // A client row is a text; a host row and a device button hold theirs in their first child.
            const UiObject& row = list->Child(i);
            const UiText* text = row.Get<UiText>();
            if (!text && row.ChildCount() > 0) text = row.Child(0).Get<UiText>();
            rows.push_back(text ? text->Text() : "");
        }
        return rows;
    }
    std::string ListTitle() {
        const UiObject* list = ShownLobby().ShownList();
        return list ? list->Require<UiText>().Text() : "";
    }
    std::string ActivePanel() {
        const UiObject* panel = Get<UIController>().ActivePanel();
        return panel ? panel->Name() : "";
    }
    std::string TextAt(const std::string& path) {
        const UiResult<std::string> text = GetScene().GetUi().ReadText(path);
        return text ? text.Value() : "(" + text.Error() + ")";
    }

    RecordingErrors errors;
    std::vector<std::string> toasts;  // every notice shown, in order

private:
    static GameScene::Options Options(const std::filesystem::path& dataDir, std::uint64_t seed) {
        GameScene::Options options;
        options.dataDir = dataDir;
        options.seed = seed;
        return options;
    }

    DeviceDataDir mData;
    GameScene mGame;
    AutomationConsole mConsole;
    std::string mLastToast;
};

// Devices on one simulated Wi-Fi network, stepped together. A frame starts once the texts sent
// in the frames before have arrived, so the delivery layer's time-outs, which count game time,
// never fire because the radio's thread was slow.
class LobbyNetwork {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    LobbyNetwork() : mNetwork(FastRadio()) {}

    LobbyDevice& Add(const std::string& name) {
        mDevices.push_back(std::make_unique<LobbyDevice>(name, 40 + mDevices.size(), [this](float dt) { Frame(dt); }));
        LobbyDevice& device = *mDevices.back();
        mNetwork.AddDevice(name, device.Plugins());
        Frame();
        return device;
    }

    void Frame(float deltaTime = FRAME) {
        AwaitTexts();
        for (auto& device : mDevices) device->Step(deltaTime);
    }
    void Frames(int count, float deltaTime = FRAME) {
        for (int i = 0; i < count; ++i) Frame(deltaTime);
    }
    // Frames until the condition holds; false after `limit` of real time.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frame();
        }
        return true;
    }
    SimulatedWifiNetwork& Radio() { return mNetwork; }

private:
    // The lobby's own waits, not the radio's, set the pace.
    static SimulatedWifiConfig FastRadio() {
        SimulatedWifiConfig config;
        config.callbackDelayMs = 1;
        config.discoveryDelayMs = 5;
        config.discoveryDurationMs = 80;
        config.groupFormationDelayMs = 5;
        config.connectDelayMs = 2;
        config.wifiSwitchStepMs = 5;
        return config;
    }
    std::uint64_t InFlight() const {
        const SimulatedWifiTraffic traffic = mNetwork.Traffic();
        return traffic.textsSent + traffic.textsDuplicated - traffic.textsLost - traffic.textsDelivered;
    }
    // Texts to a link that closed never arrive: once the count stops falling they are given up.
    void AwaitTexts() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (InFlight() > mGone && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        mGone = InFlight();
        // The radio's thread hands what arrived to the scenes' queues just after counting it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }

    SimulatedWifiNetwork mNetwork;  // first: it outlives the devices on it
    std::vector<std::unique_ptr<LobbyDevice>> mDevices;
    std::uint64_t mGone = 0;
};

// One device whose plugin is scripted by the test: every call written down, callbacks made by hand.
class ScriptedLobby {
public:
    ScriptedLobby() : device("Tom", 7, [this](float dt) { device.Step(dt); }) {
        device.Plugins().Register(std::string(WifiP2pPlugin::CLASS_NAME),
                                  [log = log] { return std::make_unique<FakeWifiP2p>(log); });
        device.Step(FRAME);
    }

    static constexpr float FRAME = 1.0f / 60.0f;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) device.Step(FRAME);
    }
    // Calls back as the plugin would, from a thread of its own, then lets the frames take it in.
    void FromPlugin(const std::function<void(WifiP2pPlugin::Callback&)>& calls, int frames = 3) {
        std::shared_ptr<WifiP2pPlugin::Callback> callback;
        {
            std::lock_guard lock(log->mutex);
            callback = log->callback;
        }
        ASSERT_NE(callback, nullptr) << "the plugin was not initialised";
        std::thread plugin([&] { calls(*callback); });
        plugin.join();
        Frames(frames);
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
    // Goodbyes (type 2) sent to every peer.
    int GoodbyesSent() {
        int count = 0;
        for (const std::string& call : Calls())
            count += call.starts_with("sendMessageToAll(") && Has(call, "<_t>2</_t>");
        return count;
    }
    void ForgetCalls() {
        std::lock_guard lock(log->mutex);
        log->calls.clear();
    }

    // The lobby open with Wi-Fi on and the device's own address known.
    void OpenLobby(int wifiState = WifiP2pPlugin::WIFI_STATE_ENABLED) {
        device.Expect("click MainMenuPanel/Menu/Multiplayer/WifiButton");
        FromPlugin([wifiState](WifiP2pPlugin::Callback& c) {
            c.onInitialized(wifiState, true);
            c.onThisDeviceChanged(WifiP2pPlugin::DEVICE_STATUS_AVAILABLE, "Tom", "02:00:00:00:00:01", false);
        });
    }
    // Hosting, with the group formed and `clients` players connected under the addresses C1, C2, ...
    void Hosting(int clients) {
        device.Expect("click WifiP2pPanel/Menu/HostButton");
        FromPlugin([](WifiP2pPlugin::Callback& c) { c.onGroupFormed(true, HOST_ADDRESS); });
        for (int i = 1; i <= clients; ++i)
            FromPlugin([i](WifiP2pPlugin::Callback& c) { c.onPeerConnected("C" + std::to_string(i)); });
    }
    // Searching, with a device "Anna" found.
    void Searching() {
        device.Expect("click WifiP2pPanel/Menu/ClientButton");
        FromPlugin([](WifiP2pPlugin::Callback& c) {
            c.onDiscoveryChanged(WifiP2pPlugin::WIFI_P2P_DISCOVERY_STARTED);
            c.onDeviceFound("02:00:00:00:00:02", "Anna");
        });
    }
    // ... and tapped.
    void JoiningAnna() {
        Searching();
        device.Expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/0");
    }
    // Joined "Anna"'s group as a client.
    void JoinedAnna() {
        JoiningAnna();
        FromPlugin([](WifiP2pPlugin::Callback& c) {
            c.onGroupFormed(false, HOST_ADDRESS);
            c.onConnectedToHost(HOST_ADDRESS, "192.168.49.2");
        });
    }
    // ... and the host greeted Tom back, confirming his hello and then his version.
    void GreetedByAnna() {
        JoinedAnna();
        const std::string confirmation = "<m><_t>0</_t><_i>0</_i><_mt>192.168.49.2</_mt></m>";
        FromPlugin(
            [&](WifiP2pPlugin::Callback& c) {
                c.onMessageReceived(HOST_ADDRESS, confirmation);
                c.onMessageReceived(HOST_ADDRESS,
                                    "<m><_i>0</_i><_t>1</_t><pi>192.168.49.1</pi><pn>Anna</pn><plmi>0</plmi>"
                                    "<ypi>192.168.49.2</ypi><_mt>192.168.49.2</_mt></m>");
            },
            5);
        FromPlugin([&](WifiP2pPlugin::Callback& c) { c.onMessageReceived(HOST_ADDRESS, confirmation); }, 3);
    }
    bool BusyIndicatorShown() {
        const UiObject* button =
            device.GetScene().GetUi().Find("UI/Canvas/WifiP2pPanel/ScanPanel/Dialog/FoundDevices/0");
        return button && button->Child(1).ActiveSelf();
    }

    static constexpr const char* HOST_ADDRESS = "192.168.49.1";

    std::shared_ptr<FakeWifiP2p::Log> log = std::make_shared<FakeWifiP2p::Log>();
    LobbyDevice device;
};

}  // namespace gsd::test
