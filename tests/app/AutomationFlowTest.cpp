#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/AutomationConsole.h"
#include "app/GameScene.h"
#include "core/GameController.h"
#include "platform/sdl/AssetPath.h"

namespace gsd {
namespace {

// A fresh data directory for one test, removed afterwards.
class DataDirectory {
public:
    DataDirectory() : mPath(std::filesystem::temp_directory_path() / ("gsd-flow-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(mPath);
    }
    ~DataDirectory() { std::filesystem::remove_all(mPath); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// The game as the automation console drives it: headless, stepped by the commands.
class Game {
public:
    explicit Game(const std::filesystem::path& dataDir) : mGame(Options(dataDir)), mConsole(mGame.GetScene(), Frames()) {
        mGame.GetScene().Log().SetEcho(false);
        Run("frames 1");
    }

    std::string Run(const std::string& command) {
        bool quit = false;
        return mConsole.Execute(command, quit);
    }
    void Expect(const std::string& command) {
        const std::string answer = Run(command);
        ASSERT_EQ(answer.rfind("{\"ok\":true", 0), 0u) << command << " -> " << answer;
    }

private:
    static GameScene::Options Options(const std::filesystem::path& dataDir) {
        GameScene::Options options;
        options.dataDir = dataDir;
        options.seed = 21;
        return options;
    }
    AutomationConsole::Frames Frames() {
        return {[this](float dt) { mGame.GetScene().Step(dt); }, {}};
    }

    GameScene mGame;
    AutomationConsole mConsole;
};

bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

TEST(AutomationFlowTest, AWholeMatchFromTheMenuToTheResultAndItsStatisticsAfterARestart) {
    DataDirectory data;
    bool won = false;
    {
        Game game(data.Path());
        game.Expect("click MainMenuPanel/Menu/Singleplayer");
        ASSERT_TRUE(Has(game.Run("state"), "\"activePanel\":\"GameSetupPanel\""));
        ASSERT_NE(game.Run("press Start").rfind("{\"ok\":false", 0), std::string::npos) << "no Start before the fleet stands";
        game.Expect("press Random");
        game.Expect("press Start");
        ASSERT_TRUE(Has(game.Run("state"), "\"gameState\":\"Running\""));

        // Fire row by row whenever it is our turn, until the match ends.
        int next = 0;
        std::string state = game.Run("state");
        for (int guard = 0; guard < 400 && Has(state, "\"gameState\":\"Running\""); ++guard) {
            if (Has(state, "\"clickEnabled\":true") && next < 100) {
                game.Expect("fire " + std::to_string(next / 10) + " " + std::to_string(next % 10));
                ++next;
            }
            game.Expect("wait 0.75");
            state = game.Run("state");
        }
        ASSERT_TRUE(Has(state, "\"gameState\":\"Ended\"")) << state;
        won = Has(state, "You Win!");
        EXPECT_TRUE(won || Has(state, "You Lose!")) << state;
        EXPECT_TRUE(Has(state, "Back to menu"));
        game.Expect("press Back to menu");
        EXPECT_TRUE(Has(game.Run("state"), "\"activePanel\":\"MainMenuPanel\""));
        game.Expect("quit");
    }
    Game restarted(data.Path());
    restarted.Expect("click MainMenuPanel/Menu/Statistics");
    EXPECT_EQ(restarted.Run("text SingleplayerWins"), won ? "{\"ok\":true,\"text\":\"1\"}" : "{\"ok\":true,\"text\":\"0\"}");
    EXPECT_EQ(restarted.Run("text SingleplayerLosses"), won ? "{\"ok\":true,\"text\":\"0\"}" : "{\"ok\":true,\"text\":\"1\"}");
}

TEST(AutomationFlowTest, EverySoundOfTheMatchIsAFileOfTheAssets) {
    DataDirectory data;
    GameScene::Options options;
    options.dataDir = data.Path();
    GameScene game(std::move(options));
    Scene::Activation active(game.GetScene());
    for (const AudioClip& clip : GameController::Instance()->audioClip)
        EXPECT_TRUE(std::filesystem::exists(ResolveSound(game.AssetRoot(), clip.name))) << clip.name;
}

TEST(AutomationFlowTest, BadCommandsGetClearErrors) {
    DataDirectory data;
    Game game(data.Path());
    const std::pair<const char*, const char*> cases[] = {
        {"fly away", "unknown command: fly"},
        {"click MainMenuPanel/Menu/Nowhere", "Nowhere"},
        {"tap 10", "usage: tap X Y"},
        {"fire 3 4", "no match is running"},
        {"press Nothing", "no button showing \\\"Nothing\\\""},
        {"frames -2", "usage: frames N [DT]"},
        {"screenshot", "usage: screenshot FILE.png"},
    };
    for (const auto& [command, error] : cases) {
        const std::string answer = game.Run(command);
        EXPECT_EQ(answer.rfind("{\"ok\":false,\"error\":", 0), 0u) << command << " -> " << answer;
        EXPECT_TRUE(Has(answer, error)) << command << " -> " << answer;
    }
}

}  // namespace
}  // namespace gsd
