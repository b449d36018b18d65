#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/online/SimulatedGameService.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiGraphics.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"
#include "tests/multiplayer/MultiplayerTestSupport.h"
#include "transport/online/OnlineGame.h"
#include "transport/online/OnlineLobby.h"

namespace gsd::test {

// The online screen's side, written down in call order with the thread each call came on.
class RecordingOnlineLobby : public OnlineLobby {
public:
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;

    bool IsShown() const override { return true; }
    void Show() override { Note("Show"); }
    void HideClientPanel(bool deferred) override {
        Note(std::string("HideClientPanel:") + (deferred ? "deferred" : "now"));
    }
    void HideInfoText() override { Note("HideInfoText"); }
    void ShowConnectingAnimation() override { Note("ShowConnectingAnimation"); }
    void HideConnectingAnimation() override { Note("HideConnectingAnimation"); }
    void ShowInvitationDialog(const std::string& inviterName) override { Note("ShowInvitationDialog:" + inviterName); }
    void ShowSignInPanel() override { Note("ShowSignInPanel"); }
    void ShowFriendPicker() override { Note("ShowFriendPicker"); }
    void ShowInvitationsInbox() override { Note("ShowInvitationsInbox"); }
    void ShowWaitingRoom() override { Note("ShowWaitingRoom"); }

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

private:
    void Note(std::string call) {
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
};

class RecordingAnalytics : public AnalyticsPort {
public:
    std::vector<std::string> events;  // "name/parameter/value"

    void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) override {
        events.push_back(std::string(name) + "/" + std::string(parameterName) + "/" + std::string(value));
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

class RecordingProbe : public ConnectivityProbe {
public:
    int tests = 0;
    void TestInternetConnection(bool showInfoIfNoConnection) override { tests += showInfoIfNoConnection; }
};

// One device: a scene with the match, its delivery layer, the online bridge on a client of the
// shared simulated service, a recording online screen, toasts, analytics and the internet probe.
class OnlineDevice {
public:
    static constexpr const char* PASSWORD = "correct horse";

    // `withClient` false: no client class is registered, as on a build without online play.
    OnlineDevice(SimulatedGameService& service, const std::string& userName, bool withClient = true)
        : user(userName), mService(service) {
        if (withClient) device = service.AddDevice(registry);
        scene.Log().SetEcho(false);
        scene.RegisterInstance<ErrorReporter>(&errors);
        scene.RegisterInstance<MatchLobbyFor<MultiplayerMatch::Technology::Online>>(&lobby);
        scene.RegisterInstance<AnalyticsPort>(&analytics);
        scene.RegisterInstance<ConnectivityProbe>(&probe);
        Scene::Activation active(scene);
        UiTree& ui = scene.GetUi();
        EXPECT_TRUE(LoadSceneFile(ui, std::filesystem::path(GSD_SCENE_DIR) / "multiplayer.xml"));
        UiObject& toastPanel = ui.Root().AddChild("ToastPanel");
        toastPanel.AddChild("Toast").AddChild("Text").AddComponent<UiText>();
        EventHandler::Of(scene).onPlayServicesConnectionChanged.Subscribe(
            [this](bool connected) { connectionChanges.push_back(connected); });
        toast = &scene.AddComponent<Toast>(toastPanel);
        game = &scene.AddComponent<GameController>();
        communication = &scene.AddComponent<MultiplayerCommunication>();
        match = &scene.AddComponent<Multiplayer>(ui.Require("MultiplayerUI"), ui);
        online = &scene.AddComponent<OnlineGame>(registry);
    }

    ~OnlineDevice() { scene.UnregisterInstance<ErrorReporter>(&errors); }

    std::string Id() const { return mService.PlayerId(user); }
    GameServiceClient::Account Account(const std::string& password = PASSWORD) const {
        return {SimulatedGameServiceConfig{}.domain, user, password};
    }

    template <class Code>
    void Do(Code code) {
        Scene::Activation active(scene);
        code();
    }
    void Step() {
        scene.Step(0.1f);
        const std::string shown = toast->ShownText();
        if (!shown.empty() && shown != mLastToast) toasts.push_back(shown);
        mLastToast = shown;
    }
    std::vector<std::string> Calls() const { return mService.CallLog(device); }
    int CallCount(const std::string& call) const {
        const std::vector<std::string> calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    bool Toasted(const std::string& text) const {
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }

    const std::string user;
    PluginRegistry registry;  // outlives the scene, whose bridge holds a client made from it
    Scene scene;
    RecordingErrors errors;
    RecordingOnlineLobby lobby;
    RecordingAnalytics analytics;
    RecordingProbe probe;
    std::vector<bool> connectionChanges;
    std::vector<std::string> toasts;  // every notice shown, in order
    SimulatedGameService::DeviceId device = -1;
    Toast* toast = nullptr;
    GameController* game = nullptr;
    MultiplayerCommunication* communication = nullptr;
    Multiplayer* match = nullptr;
    OnlineGame* online = nullptr;

private:
    SimulatedGameService& mService;
    std::string mLastToast;
};

// Devices on one simulated service, on one stepped clock: every frame moves the service's time on
// by the frame time and then steps every scene.
class OnlineFixture : public ::testing::Test {
protected:
    static SimulatedGameServiceConfig SteppedConfig() {
        SimulatedGameServiceConfig config;
        config.steppedClock = true;
        return config;
    }

    struct Setup {
        bool registered = true;      // the account exists on the service
        bool withClient = true;      // a client class is registered
        bool storedAccount = false;  // an earlier run kept the account on the device
        bool autoSignIn = false;     // ... and its preference says to sign in at start
    };

    OnlineDevice& AddDevice(const std::string& user, Setup setup) {
        if (setup.registered) service.RegisterAccount(user, OnlineDevice::PASSWORD);
        devices.push_back(std::make_unique<OnlineDevice>(service, user, setup.withClient));
        OnlineDevice& added = *devices.back();
        if (setup.storedAccount) service.StoreAccount(added.device, added.Account());
        if (setup.autoSignIn) added.Do([] { Prefs::Save(OnlineGame::GOOGLE_PLUS_AUTO_SIGN_IN, 1); });
        added.Step();  // starts the components: the bridge makes its client
        return added;
    }
    OnlineDevice& AddDevice(const std::string& user) { return AddDevice(user, Setup{}); }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            service.AdvanceTime(std::chrono::milliseconds(100));
            for (auto& device : devices) device->Step();
        }
    }
    void SignIn(OnlineDevice& device) {
        device.Do([&] { device.online->SignIn(device.Account(), false); });
        Frames();
        ASSERT_TRUE(device.online->Authenticated()) << device.user;
    }
    // Both quick-game and wait until their rooms have started the match.
    void QuickMatch(OnlineDevice& a, OnlineDevice& b) {
        a.Do([&] { a.online->QuickGame(); });
        b.Do([&] { b.online->QuickGame(); });
        Frames(3);
        ASSERT_EQ(a.match->state, MultiplayerMatch::State::Connected);
        ASSERT_EQ(b.match->state, MultiplayerMatch::State::Connected);
    }

    SimulatedGameService service{SteppedConfig()};  // first: it outlives the devices on it
    std::vector<std::unique_ptr<OnlineDevice>> devices;
};

}  // namespace gsd::test
