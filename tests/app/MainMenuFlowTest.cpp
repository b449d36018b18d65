#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AutomationConsole.h"
#include "app/GameScene.h"
#include "platform/plugins/bluetooth/BluezBluetooth.h"
#include "core/GameController.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/UiObject.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {
namespace {

bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

// The whole game driven through the automation console, headless, with the addresses it opens kept.
class MainMenuFlowTest : public ::testing::Test {
protected:
    MainMenuFlowTest() : mGame(Options(data.Path(), mUrls)), mConsole(mGame.GetScene(), Frames()) {
        mGame.GetScene().Log().SetEcho(false);
        // The game's Bluetooth plugin looks for bluetoothd on a bus that is not there, whatever this
        // machine runs.
        BluezConfig bluez;
        bluez.busAddress = "unix:path=/nonexistent/system_bus_socket";
        mGame.Plugins().Register(std::string(BluetoothPlugin::CLASS_NAME),
                                 [bluez] { return std::make_unique<BluezBluetooth>(bluez); });
        Expect("frames 1");
    }

    std::string Run(const std::string& command) {
        bool quit = false;
        return mConsole.Execute(command, quit);
    }
    void Expect(const std::string& command) {
        const std::string answer = Run(command);
        ASSERT_EQ(answer.rfind("{\"ok\":true", 0), 0u) << command << " -> " << answer;
    }
    bool DialogShown(const std::string& panel) {
        return mGame.GetScene().GetUi().Require("UI/Canvas/" + panel).ActiveInHierarchy();
    }
    bool SoundOn() {
        Scene::Activation active(mGame.GetScene());
        return GameController::Instance()->Sound();
    }
    std::size_t OpenedPages() const { return mUrls->Opened().size(); }

private:
    static GameScene::Options Options(const std::filesystem::path& dataDir, HeadlessUrlOpener*& urls) {
        GameScene::Options options;
        options.dataDir = dataDir;
        auto opener = std::make_unique<HeadlessUrlOpener>();
        urls = opener.get();
        options.urlOpener = std::move(opener);
        return options;
    }
    AutomationConsole::Frames Frames() {
        return {[this](float dt) { mGame.GetScene().Step(dt); }, {}, {}};
    }

protected:
    testing::TemporaryDirectory data;

private:
    HeadlessUrlOpener* mUrls = nullptr;
    GameScene mGame;
    AutomationConsole mConsole;
};

// What a press of a menu button shows: a screen (left with the back key), a dialog over the menu
// (closed with the back key), a notice, a store page opened, or the sound switched.
enum class Shows { Screen, Dialog, Notice, StorePage, Sound };

TEST_F(MainMenuFlowTest, EveryMenuButtonDoesSomethingAndTheBackKeyReturnsToTheMenu) {
    const struct {
        const char* button;
        Shows shows;
        const char* what;  // the screen, the dialog or the notice
    } buttons[] = {
        {"Menu/Singleplayer", Shows::Screen, "GameSetupPanel"},
        {"Menu/Multiplayer/OnlineGameButton", Shows::Screen, "OnlineGamePanel"},
        {"Menu/Multiplayer/BluetoothButton", Shows::Notice, "Bluetooth not available"},  // no bluetoothd
        {"Menu/Multiplayer/WifiButton", Shows::Screen, "WifiP2pPanel"},
        {"Menu/Settings", Shows::Screen, "SettingsPanel"},
        {"Menu/Statistics", Shows::Screen, "StatisticsPanel"},
        {"Top/AchievementsButton", Shows::Notice, "Not signed in"},
        {"Top/LeaderboardButton", Shows::Notice, "Not signed in"},
        {"Top/SignInButton", Shows::Notice, "Online play is not available"},  // no game service client here
        {"Top/FeedbackButton", Shows::Dialog, "FeedbackPanel"},
        {"Top/InfoButton", Shows::Screen, "HelpPanel"},
        {"Top/SoundButton", Shows::Sound, ""},
        {"Bottom/Right/AndroidShare", Shows::Notice, "Link copied to the clipboard"},
        {"Bottom/Right/Rate", Shows::StorePage, ""},
        {"Bottom/Right/MoreGames", Shows::StorePage, ""},
    };
    const std::string onMenu = "\"activePanel\":\"MainMenuPanel\"";
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        Expect("wait 4");  // the notice before has gone
        const bool soundBefore = SoundOn();
        const std::size_t pagesBefore = OpenedPages();
        Expect(std::string("click MainMenuPanel/") + b.button);
        Expect("frames 1");
        const std::string state = Run("state");
        switch (b.shows) {
            case Shows::Screen:
                EXPECT_TRUE(Has(state, std::string("\"activePanel\":\"") + b.what + "\"")) << state;
                Expect("key back");
                break;
            case Shows::Dialog:
                EXPECT_TRUE(DialogShown(b.what));
                Expect("key back");
                EXPECT_FALSE(DialogShown(b.what));
                break;
            case Shows::Notice:
                EXPECT_TRUE(Has(state, std::string("\"toast\":\"") + b.what + "\"")) << state;
                break;
            case Shows::StorePage:
                EXPECT_EQ(OpenedPages(), pagesBefore + 1);
                break;
            case Shows::Sound:
                EXPECT_NE(SoundOn(), soundBefore);
                break;
        }
        EXPECT_TRUE(Has(Run("state"), onMenu));
        EXPECT_FALSE(DialogShown("QuitGamePanel")) << "the back key went one step too far";
    }
    // On the menu itself the back key asks before quitting, and again takes the question back.
    Expect("key back");
    EXPECT_TRUE(DialogShown("QuitGamePanel"));
    Expect("key back");
    EXPECT_FALSE(DialogShown("QuitGamePanel"));
    EXPECT_TRUE(Has(Run("state"), onMenu));
}

}  // namespace
}  // namespace gsd
