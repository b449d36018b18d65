#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lobby/online/OnlineGameUI.h"
#include "platform/online/SimulatedGameService.h"
#include "tests/lobby/LobbyFixture.h"
#include "transport/online/OnlineGame.h"

namespace gsd::test {

// Devices on one simulated game service, played through their consoles. The service keeps the
// frames' clock: each frame first moves it on by the frame's time, so its answers arrive at the
// same frames on every run.
class OnlineDevices {
public:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr const char* DOMAIN = "gsd.test";

    OnlineDevices() : mService(SteppedService()) {}

    // A device with the service's client class registered before its first frame.
    LobbyDevice& Add(const std::string& name) {
        mDevices.push_back(std::make_unique<LobbyDevice>(name, 70 + mDevices.size(), [this](float dt) { Frame(dt); }));
        LobbyDevice& device = *mDevices.back();
        mIds.push_back(mService.AddDevice(device.Plugins()));
        Frame();
        return device;
    }
    // A device of a build without any game service client.
    LobbyDevice& AddWithoutService(const std::string& name) {
        mDevices.push_back(std::make_unique<LobbyDevice>(name, 70 + mDevices.size(), [this](float dt) { Frame(dt); }));
        mIds.push_back(-1);
        Frame();
        return *mDevices.back();
    }

    void Frame(float deltaTime = FRAME) {
        mService.AdvanceTime(std::chrono::microseconds(static_cast<long>(deltaTime * 1e6f)));
        for (auto& device : mDevices) device->Step(deltaTime);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Frames until the condition holds; false after `limit` frames.
    bool WaitUntil(const std::function<bool()>& condition, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }

    SimulatedGameService& Service() { return mService; }
    SimulatedGameService::DeviceId Id(const LobbyDevice& device) const {
        for (std::size_t i = 0; i < mDevices.size(); ++i)
            if (mDevices[i].get() == &device) return mIds[i];
        return -1;
    }

    // Opens the online screen and signs in through our panel; the account is created there when asked.
    static void SignInThroughThePanel(OnlineDevices& devices, LobbyDevice& device, const std::string& user,
                                      const std::string& password, bool createAccount) {
        device.Expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton");
        device.Expect("click OnlineGamePanel/MenuPanel/SignInButton");
        ASSERT_TRUE(devices.WaitUntil([&] { return device.Screen().TopPanel() == "SignInPanel"; }));
        const std::string dialog = "OnlineGamePanel/SignInPanel/Dialog/";
        device.Expect("type " + dialog + "ServerInputField " + DOMAIN);
        device.Expect("type " + dialog + "UserInputField " + user);
        device.Expect("type " + dialog + "PasswordInputField " + password);
        if (createAccount) device.Expect("click " + dialog + "CreateAccountToggle");
        device.Expect("click " + dialog + "Buttons/PositiveButton");
        ASSERT_TRUE(devices.WaitUntil([&] { return device.Online().Authenticated(); }));
        devices.Frames(2);
    }

private:
    static SimulatedGameServiceConfig SteppedService() {
        SimulatedGameServiceConfig config;
        config.steppedClock = true;
        config.domain = DOMAIN;
        return config;
    }

    SimulatedGameService mService;  // first: it outlives the devices on it
    std::vector<std::unique_ptr<LobbyDevice>> mDevices;
    std::vector<SimulatedGameService::DeviceId> mIds;
};

}  // namespace gsd::test
