#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/UniqueFd.h"
#include "platform/plugins/bluetooth/BluezBluetooth.h"
#include "tests/lobby/BluetoothLobbyFixture.h"
#include "tests/platform/plugins/BluezMockBus.h"

namespace gsd::test {
namespace {

using GameState = GameController::GameState;
using gsd::testing::BluezMockBus;

constexpr const char* TOM_ADAPTER = "/org/bluez/hci0";
constexpr const char* ADAPTER_INTERFACE = "org.bluez.Adapter1";
// The addresses the mock gives the adapters hci0 and hci1.
constexpr const char* TOM = "00:01:02:03:04:05";
constexpr const char* ANNA = "01:02:03:04:05:06";

// The game's own plugin, pointed at the test's bus and at the adapter of that player's machine.
void UseBluez(LobbyDevice& device, const std::string& busAddress, const std::string& adapter) {
    BluezConfig config;
    config.busAddress = busAddress;
    config.adapter = adapter;
    config.discoveryDuration = std::chrono::milliseconds(300);
    device.Plugins().Register(std::string(BluetoothPlugin::CLASS_NAME),
                              [config] { return std::make_unique<BluezBluetooth>(config); });
}

// Two players with the whole game each and the BlueZ plugin, their machines' adapters on one
// bluetoothd (the mock): each knows the other's machine as a paired device, and the test plays
// bluetoothd's part of a connection by handing each side one end of a stream.
class BluezLobbyMatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.Problem().empty()) GTEST_SKIP() << "no private BlueZ mock: " << bus.Problem();
        bus.AddAdapter("hci0", "Tom");
        bus.AddAdapter("hci1", "Anna");
        bus.SetBool(TOM_ADAPTER, ADAPTER_INTERFACE, "Powered", false);
        // Anna's machine as Tom's knows it, and Tom's as Anna's does; a stranger is nearby.
        annaDevice = bus.AddDevice("hci0", ANNA, "Anna");
        bus.PairDevice("hci0", ANNA);
        tomDevice = bus.AddDevice("hci1", TOM, "Tom");
        bus.PairDevice("hci1", TOM);
        bus.AddDevice("hci1", "11:22:33:44:55:66", "Stranger");
        tom = std::make_unique<LobbyDevice>("Tom", 51, [this](float) { Frame(); });
        anna = std::make_unique<LobbyDevice>("Anna", 52, [this](float) { Frame(); });
        UseBluez(*tom, bus.Address(), "hci0");
        UseBluez(*anna, bus.Address(), "hci1");
        Frame();
    }

    // A frame of both games; the plugins' threads get a moment to answer between frames.
    void Frame() {
        for (LobbyDevice* device : {tom.get(), anna.get()}) device->Step(FRAME);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HandOverWhenAsked();
    }
    void Wait(const std::function<bool()>& condition, const std::string& what, int limit = 5000) {
        for (int i = 0; !condition(); ++i) {
            ASSERT_LT(i, limit) << "waited in vain for " << what;
            Frame();
        }
    }
    // Opens the device's Bluetooth lobby and notes which connection on the bus is its plugin's.
    std::string OpenLobby(LobbyDevice& device) {
        const std::vector<std::string> before = bus.Clients();
        device.Expect("click MainMenuPanel/Menu/Multiplayer/BluetoothButton");
        std::string name;
        for (const std::string& client : bus.Clients())
            if (std::find(before.begin(), before.end(), client) == before.end()) name = client;
        return name;
    }

    // bluetoothd's part: once Anna's game asks for Tom's service, each side gets its end of a stream,
    // named by the other's device.
    void HandOverWhenAsked() {
        if (handedOver || annaBus.empty() || bus.Calls(tomDevice, "ConnectProfile") == 0) return;
        handedOver = true;
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        UniqueFd annaEnd(ends[0]), tomEnd(ends[1]);
        EXPECT_EQ(bus.HandOver(annaBus, tomDevice, annaEnd.Get()), "");
        EXPECT_EQ(bus.HandOver(tomBus, annaDevice, tomEnd.Get()), "");
    }

    static std::optional<std::pair<int, int>> NextTarget(GameController& game) {
        for (const Ship& ship : game.opponentShips)
            for (int i = 0; i < ship.size; ++i) {
                const int row = ship.row + (ship.Horizontal() ? 0 : i);
                const int col = ship.col + (ship.Horizontal() ? i : 0);
                if (game.opponentSquareState(row, col) == GameController::SQUARE_EMPTY) return std::pair{row, col};
            }
        return std::nullopt;
    }
    static bool Is(LobbyDevice& device, GameState state) { return device.Game().gameState == state; }

    static constexpr float FRAME = 1.0f / 60.0f;

    BluezMockBus bus;
    std::string tomDevice;
    std::string annaDevice;
    std::string tomBus;
    std::string annaBus;
    bool handedOver = false;
    std::unique_ptr<LobbyDevice> tom;
    std::unique_ptr<LobbyDevice> anna;
};

TEST_F(BluezLobbyMatch, TheGameSwitchesBluetoothOnBecomesVisibleAndTwoPlayersPlayAWholeMatch) {
    // Tom's Bluetooth is off: the game switches it on, then opens the lobby.
    tomBus = OpenLobby(*tom);
    ASSERT_FALSE(tomBus.empty());
    Wait([&] { return tom->ActivePanel() == "BluetoothPanel"; }, "Tom's lobby");
    EXPECT_TRUE(bus.GetBool(TOM_ADAPTER, ADAPTER_INTERFACE, "Powered"));

    // Hosting a connectable machine shows the notice; its button makes the machine visible for 120 s.
    tom->Expect("click BluetoothPanel/Menu/HostButton");
    ASSERT_EQ(tom->SubPanel(), "HostPanel");
    tom->Expect("click BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/DiscoverableInfo/Discoverable/Button");
    Wait([&] { return tom->Get<Bluetooth>().isDiscoverable(); }, "Tom to be visible");
    EXPECT_TRUE(bus.GetBool(TOM_ADAPTER, ADAPTER_INTERFACE, "Discoverable"));
    EXPECT_EQ(bus.GetUint(TOM_ADAPTER, ADAPTER_INTERFACE, "DiscoverableTimeout"), 120u);

    // Anna finds Tom among the paired machines and taps him.
    annaBus = OpenLobby(*anna);
    Wait([&] { return anna->ActivePanel() == "BluetoothPanel"; }, "Anna's lobby");
    anna->Expect("click BluetoothPanel/Menu/ClientButton");
    const UiObject& paired = anna->BluetoothScreen().PairedDevices();
    Wait([&] { return paired.ChildCount() == 1; }, "Tom in Anna's paired list");
    ASSERT_EQ(paired.Child(0).Child(0).Require<UiText>().Text(), "Tom");
    anna->Expect("click BluetoothPanel/ScanPanel/Dialog/PairedDevices/0");
    Wait([&] { return anna->SubPanel() == "ClientPanel" && anna->Rows() == std::vector<std::string>{"You", "Tom"}; },
         "Anna's waiting panel");
    Wait([&] { return tom->Rows() == std::vector<std::string>{"Anna"}; }, "Anna in Tom's list");
    // The tick for Anna's version says that the two games have greeted each other over the stream.
    const std::string image = "BluetoothPanel/HostPanel/Dialog/ScrollView/Viewport/Content/ConnectedDevices/"
                              "LobbyHostPlayerRow/Image";
    Wait([&] { return tom->GetScene().GetUi().Locate(image).Value()->Require<UiImage>().Texture() == "icon_check_circle"; },
         "Tom and Anna to greet each other");

    tom->Expect("click BluetoothPanel/HostPanel/Dialog/Buttons/PositiveButton");
    Wait([&] { return tom->ActivePanel() == "MultiplayerGameSetupPanel" && anna->ActivePanel() == "MultiplayerGameSetupPanel"; },
         "both set-up screens");
    for (LobbyDevice* device : {tom.get(), anna.get()}) {
        device->Expect("press Random");
        device->Expect("press Ready");
    }
    Wait([&] { return Is(*tom, GameState::Running) && Is(*anna, GameState::Running); }, "both games to start");
    Wait(
        [&] {
            for (LobbyDevice* device : {tom.get(), anna.get()}) {
                GameController& game = device->Game();
                if (!Is(*device, GameState::Running) || !game.clickEnabled || game.currentPlayer != game.MyPlayer())
                    continue;
                if (const auto target = NextTarget(game))
                    device->Run("fire " + std::to_string(target->first) + " " + std::to_string(target->second));
            }
            return Is(*tom, GameState::Ended) && Is(*anna, GameState::Ended);
        },
        "the end of the match", 20000);
    EXPECT_EQ(tom->Game().mySquareState, anna->Game().opponentSquareState);
    EXPECT_EQ(tom->Game().opponentSquareState, anna->Game().mySquareState);
    EXPECT_NE(tom->Game().GameResult(), anna->Game().GameResult());
    for (LobbyDevice* device : {tom.get(), anna.get()})
        EXPECT_TRUE(device->errors.reports.empty()) << Join(device->errors.Messages());
}

}  // namespace
}  // namespace gsd::test
