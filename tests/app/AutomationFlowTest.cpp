#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AutomationConsole.h"
#include "app/GameScene.h"
#include "core/GameController.h"
#include "platform/sdl/AssetPath.h"
#include "services/Analytics.h"
#include "tests/services/TrackingServer.h"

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
    const GameController& Controller() {
        Scene::Activation active(mGame.GetScene());
        return *GameController::Instance();
    }

private:
    static GameScene::Options Options(const std::filesystem::path& dataDir) {
        GameScene::Options options;
        options.dataDir = dataDir;
        options.seed = 21;
        return options;
    }
    AutomationConsole::Frames Frames() {
        return {[this](float dt) { mGame.GetScene().Step(dt); }, {}, {}};
    }

    GameScene mGame;
    AutomationConsole mConsole;
};

bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

// Fires row by row whenever it is our turn until the match is no longer running; the last state.
std::string PlayToTheEnd(Game& game) {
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
    return state;
}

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

        const std::string state = PlayToTheEnd(game);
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
    EXPECT_FALSE(std::filesystem::exists(data.Path() / Analytics::QUEUE_FILE_NAME)) << "no endpoint, no analytics";
}

// The part of a JSON answer from `key` to the end of the array that follows it.
std::string ArrayAfter(const std::string& json, const std::string& key) {
    const std::size_t start = json.find("\"" + key + "\":[");
    if (start == std::string::npos) return {};
    int depth = 0;
    for (std::size_t i = json.find('[', start); i < json.size(); ++i) {
        depth += json[i] == '[' ? 1 : (json[i] == ']' ? -1 : 0);
        if (depth == 0) return json.substr(start, i + 1 - start);
    }
    return {};
}

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(AutomationFlowTest, AfterALostMatchShowBoardsRevealsTheEnemyShipsNeverSunk) {
    DataDirectory data;
    Game game(data.Path());
    game.Expect("click MainMenuPanel/Menu/Singleplayer");
    game.Expect("press Random");
    game.Expect("press Start");
    EXPECT_TRUE(Has(game.Run("state"), "\"revealed\":{\"shown\":false,\"unfound\":[]}"));

    // Every other column first, square by square: too slow to win.
    const int columns[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int next = 0;
    std::string state = game.Run("state");
    for (int guard = 0; guard < 400 && Has(state, "\"gameState\":\"Running\""); ++guard) {
        if (Has(state, "\"clickEnabled\":true") && next < 100) {
            game.Expect("fire " + std::to_string(next % 10) + " " + std::to_string(columns[next / 10]));
            ++next;
        }
        game.Expect("wait 0.75");
        state = game.Run("state");
    }
    ASSERT_TRUE(Has(state, "\"gameState\":\"Ended\"")) << state;
    ASSERT_TRUE(Has(state, "You Lose!")) << state;
    EXPECT_TRUE(Has(state, "\"revealed\":{\"shown\":false,\"unfound\":[]}")) << "not before it is asked for";

    game.Expect("press Show boards");
    state = game.Run("state");
    ASSERT_TRUE(Has(state, "\"revealed\":{\"shown\":true")) << state;
    EXPECT_TRUE(Has(state, "Not found")) << state;
    EXPECT_FALSE(Has(state, "You Lose!")) << state;
    // Each enemy ship afloat, and only those, by type, head square and orientation.
    const std::string unfound = ArrayAfter(state, "unfound");
    const std::string enemy = ArrayAfter(state, "opponentShips");
    const std::size_t afloat = Count(enemy, "\"destroyed\":false");
    ASSERT_GT(afloat, 0u);
    EXPECT_EQ(Count(unfound, "["), afloat + 1) << unfound;
    for (std::size_t at = enemy.find("{"); at != std::string::npos; at = enemy.find("{", at + 1)) {
        const std::string ship = enemy.substr(at, enemy.find('}', at) - at);
        if (!Has(ship, "\"destroyed\":false")) continue;
        const auto field = [&ship](const std::string& name) {
            const std::size_t from = ship.find("\"" + name + "\":") + name.size() + 3;
            return ship.substr(from, ship.find(',', from) - from);
        };
        EXPECT_TRUE(Has(unfound, "," + field("row") + "," + field("col") + "," + field("orientation") + "]"))
            << ship << " in " << unfound;
    }

    game.Expect("key back");
    state = game.Run("state");
    EXPECT_TRUE(Has(state, "\"revealed\":{\"shown\":false")) << state;
    EXPECT_TRUE(Has(state, "You Lose!")) << "the back key returns to the result";
    EXPECT_TRUE(Has(state, "\"gameState\":\"Ended\""));
    game.Expect("press Show boards");
    game.Expect("press Back");
    state = game.Run("state");
    EXPECT_TRUE(Has(state, "\"revealed\":{\"shown\":false")) << state;
    EXPECT_TRUE(Has(state, "Show boards")) << "Back returns to the result";
    game.Expect("key back");
    EXPECT_TRUE(Has(game.Run("state"), "\"activePanel\":\"MainMenuPanel\"")) << "then to the menu, as before";
}

// Tabs until the focus rests on the stop described so; false when a round of the screen misses it.
bool TabTo(Game& game, const std::string& focus) {
    for (int i = 0; i < 40; ++i) {
        if (game.Run("state").find("\"focus\":\"" + focus + "\"") != std::string::npos) return true;
        game.Expect("key tab");
    }
    return false;
}

TEST(AutomationFlowTest, AWholeMatchPlayedByKeysAlone) {
    DataDirectory data;
    Game game(data.Path());
    ASSERT_TRUE(TabTo(game, "UI/Canvas/MainMenuPanel/Menu/Singleplayer"));
    game.Expect("key enter");
    ASSERT_TRUE(Has(game.Run("state"), "\"activePanel\":\"GameSetupPanel\""));

    // The carrier upright in the lower-left corner, the others each on the first squares where it fits.
    for (const char* key : {"1", "down", "down", "down", "down", "down", "r", "enter"})
        game.Expect(std::string("key ") + key);
    for (const char* ship : {"2", "3", "4", "5", "6"}) {
        game.Expect(std::string("key ") + ship);
        game.Expect("key enter");
    }
    EXPECT_TRUE(game.Controller().AllShipsPlaced());
    const std::string placed = game.Run("state");
    EXPECT_TRUE(Has(placed, "\"row\":5,\"col\":0,\"orientation\":\"vertical\",\"placed\":true")) << placed;
    ASSERT_TRUE(TabTo(game, "Start"));
    game.Expect("key enter");
    ASSERT_TRUE(Has(game.Run("state"), "\"gameState\":\"Running\""));

    // The cursor starts in the middle and walks to each square fired at. Every enemy ship but the last
    // is sunk; then only water is fired at until the computer wins, so one ship is never found.
    int row = 4, col = 4;
    const auto fireAt = [&](int targetRow, int targetCol) {
        const auto myTurn = [&game] { return game.Controller().clickEnabled && game.Controller().currentPlayer == 1; };
        for (int guard = 0; guard < 20 && !myTurn(); ++guard) game.Expect("wait 0.75");
        if (game.Controller().gameState != GameController::GameState::Running) return false;
        for (; row < targetRow; ++row) game.Expect("key down");
        for (; row > targetRow; --row) game.Expect("key up");
        for (; col < targetCol; ++col) game.Expect("key right");
        for (; col > targetCol; --col) game.Expect("key left");
        game.Expect("key enter");
        return true;
    };
    const std::vector<Ship>& enemy = game.Controller().opponentShips;
    bool ship[10][10] = {};
    int sunkSquares = 0;
    for (std::size_t i = 0; i < enemy.size(); ++i)
        for (const Vector2& cell : enemy[i].GetPositions(false)) {
            const int r = static_cast<int>(cell.y), c = static_cast<int>(cell.x);
            ship[r][c] = true;
            if (i + 1 == enemy.size()) continue;
            ASSERT_TRUE(fireAt(r, c));
            ++sunkSquares;
        }
    for (int square = 0; square < 100; ++square)
        if (!ship[square / 10][square % 10] && !fireAt(square / 10, square % 10)) break;
    game.Expect("wait 2");
    const std::string result = game.Run("state");
    ASSERT_TRUE(Has(result, "\"gameState\":\"Ended\"")) << result;
    EXPECT_TRUE(Has(result, "You Lose!"));
    EXPECT_EQ(game.Controller().ShotHitCount(), sunkSquares);

    ASSERT_TRUE(TabTo(game, "Show boards"));
    game.Expect("key enter");
    const Ship& unfound = enemy.back();
    const std::string revealed = game.Run("state");
    const std::string only = "[[" + std::to_string(unfound.type) + "," + std::to_string(unfound.row) + "," +
                             std::to_string(unfound.col) + ",\"" + (unfound.Horizontal() ? "horizontal" : "vertical") +
                             "\"]]";
    EXPECT_TRUE(Has(revealed, "\"revealed\":{\"shown\":true,\"unfound\":" + only + "}")) << revealed;
    game.Expect("key back");

    ASSERT_TRUE(TabTo(game, "Back to menu"));
    game.Expect("key space");
    EXPECT_TRUE(Has(game.Run("state"), "\"activePanel\":\"MainMenuPanel\""));
    EXPECT_TRUE(Has(game.Run("key fly"), "usage: key back|tab|shift+tab"));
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
        {"frames -2", "usage: frames N [DT] (N from 0 to 36000, DT from 0 to 1 seconds)"},
        {"frames 36001", "usage: frames N [DT]"},
        {"frames 1.5", "usage: frames N [DT]"},
        {"frames 10 -1", "usage: frames N [DT]"},
        {"frames 10 1e30", "usage: frames N [DT]"},
        {"frames 10 nan", "usage: frames N [DT]"},
        {"frames 10 inf", "usage: frames N [DT]"},
        {"frames 10 0.1s", "usage: frames N [DT]"},
        {"frames 10 0.1 3", "usage: frames N [DT]"},
        {"wait 1e30", "usage: wait SECONDS (from 0 to 600)"},
        {"wait -1", "usage: wait SECONDS"},
        {"wait nan", "usage: wait SECONDS"},
        {"wait", "usage: wait SECONDS"},
        {"live -1", "usage: live SECONDS (from 0 to 600)"},
        {"live 1", "live runs need the window (run without --headless)"},
        {"drag 1 2 3 4 nan", "usage: drag X1 Y1 X2 Y2 [SECONDS] (from 0 to 30)"},
        {"drag 1 2 3 4 1e30", "usage: drag X1 Y1 X2 Y2 [SECONDS]"},
        {"drag 1 2 3", "usage: drag X1 Y1 X2 Y2 [SECONDS]"},
        {"resize 1080", "usage: resize W H (each side from 64 to 8192 pixels)"},
        {"resize 63 1000", "usage: resize W H"},
        {"resize 1000 8193", "usage: resize W H"},
        {"resize 1080 wide", "usage: resize W H"},
        {"screenshot", "usage: screenshot FILE.png"},
    };
    const std::string before = game.Run("state");
    for (const auto& [command, error] : cases) {
        const std::string answer = game.Run(command);
        EXPECT_EQ(answer.rfind("{\"ok\":false,\"error\":", 0), 0u) << command << " -> " << answer;
        EXPECT_TRUE(Has(answer, error)) << command << " -> " << answer;
    }
    EXPECT_EQ(game.Run("state"), before) << "a refused command runs no frame and changes nothing";
    EXPECT_EQ(game.Run("frames 2 0.5").rfind("{\"ok\":true", 0), 0u);
    EXPECT_EQ(game.Run("wait 0"), game.Run("wait 0")) << "no time passes";
}

// The own grid's top-left corner and square in the answer to "state".
std::string Layout(int squareSize, int x, int y) {
    return "\"squareSize\":" + std::to_string(squareSize) + ",\"myGridOffset\":[" + std::to_string(x) + "," +
           std::to_string(y) + "]";
}

TEST(AutomationFlowTest, AResizeLaysTheSetUpAndTheMatchOutAgain) {
    DataDirectory data;
    Game game(data.Path());  // 720 x 1280
    game.Expect("click MainMenuPanel/Menu/Singleplayer");
    ASSERT_TRUE(Has(game.Run("state"), Layout(70, 10, 362)));
    EXPECT_EQ(game.Run("resize 1080 1920"), "{\"ok\":true,\"screen\":[1080,1920]}");
    ASSERT_TRUE(Has(game.Run("state"), Layout(78, 150, 656)));

    // The five-square ship docks at (150, 216); dropped just inside square (2, 1) it lands there.
    game.Expect("drag 189 255 238 822");
    EXPECT_TRUE(Has(game.Run("state"), R"({"id":1,"row":2,"col":1,"orientation":"horizontal","placed":true)"));

    game.Expect("press Random");
    game.Expect("press Start");
    game.Expect("resize 720 1280");
    const std::string state = game.Run("state");
    EXPECT_TRUE(Has(state, "\"gameState\":\"Running\"")) << state;
    EXPECT_TRUE(Has(state, Layout(70, 10, 362))) << state;
    EXPECT_TRUE(Has(state, "\"screen\":[720,1280]")) << state;
}

// The game's analytics pointed at a tracking endpoint for as long as it lives, as a build's
// environment would set it.
class AnalyticsEndpoint {
public:
    explicit AnalyticsEndpoint(const std::string& url) {
        setenv("GSD_SETTING_ANALYTICS_ENDPOINT", url.c_str(), 1);
        setenv("GSD_SETTING_ANALYTICS_SITE_ID", "5", 1);
    }
    ~AnalyticsEndpoint() {
        unsetenv("GSD_SETTING_ANALYTICS_ENDPOINT");
        unsetenv("GSD_SETTING_ANALYTICS_SITE_ID");
    }
    AnalyticsEndpoint(const AnalyticsEndpoint&) = delete;
    AnalyticsEndpoint& operator=(const AnalyticsEndpoint&) = delete;
};

// The online domain of a build set in the environment for as long as it lives.
class OnlineDomain {
public:
    explicit OnlineDomain(const char* domain) { setenv("GSD_SETTING_ONLINE_DOMAIN", domain, 1); }
    ~OnlineDomain() { unsetenv("GSD_SETTING_ONLINE_DOMAIN"); }
    OnlineDomain(const OnlineDomain&) = delete;
    OnlineDomain& operator=(const OnlineDomain&) = delete;
};

TEST(AutomationFlowTest, OnlinePlayIsThereOnlyWhenTheSettingsNameADomain) {
    DataDirectory data;
    {
        Game game(data.Path());
        const std::string state = game.Run("state");
        EXPECT_TRUE(Has(state, R"("online":{"shown":false,"available":false)")) << state;
    }
    const OnlineDomain domain("play.example.org");
    Game game(data.Path());
    const std::string state = game.Run("state");
    EXPECT_TRUE(Has(state, R"("online":{"shown":false,"available":true,"signedIn":false)")) << state;
}

using testing::TrackingServer;
using TrackedEvent = TrackingServer::Event;

// Runs the game a second of game time at a go until the endpoint has accepted `count` events.
std::vector<TrackedEvent> AcceptedOnceThereAre(Game& game, const TrackingServer& server, std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<TrackedEvent> events = TrackingServer::Events(server.Accepted());
    while (events.size() < count && std::chrono::steady_clock::now() < giveUp) {
        game.Expect("wait 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        events = TrackingServer::Events(server.Accepted());
    }
    return events;
}

std::vector<std::string> VisitorIds(const TrackingServer& server) {
    std::vector<std::string> ids;
    for (const auto& batch : server.Accepted())
        for (const auto& fields : batch) ids.push_back(TrackingServer::Field(fields, "_id").value_or(""));
    return ids;
}

TEST(AutomationFlowTest, TheEventsOfAMatchAndOfQuittingReachTheTrackingEndpoint) {
    DataDirectory data;
    TrackingServer server;
    server.Start();
    const AnalyticsEndpoint endpoint(server.Url());
    const std::vector<TrackedEvent> match = {{"Singleplayer", "action", "StartGame"},
                                             {"Singleplayer", "action", "Finished"}};
    {
        Game game(data.Path());
        game.Expect("click MainMenuPanel/Menu/Singleplayer");
        game.Expect("press Random");
        game.Expect("press Start");
        ASSERT_TRUE(Has(PlayToTheEnd(game), "\"gameState\":\"Ended\""));
        game.Expect("press Back to menu");
        EXPECT_EQ(AcceptedOnceThereAre(game, server, match.size()), match);

        // Quitting from the menu's dialog logs one more event; the program ends before it is sent.
        game.Expect("key back");
        game.Expect("click QuitGamePanel/Dialog/Buttons/PositiveButton");
    }
    Game restarted(data.Path());
    std::vector<TrackedEvent> all = match;
    all.emplace_back("QuitGame", "action", "Clicked");
    EXPECT_EQ(AcceptedOnceThereAre(restarted, server, all.size()), all);
    for (const auto& batch : server.Accepted())
        for (const auto& fields : batch) EXPECT_EQ(TrackingServer::Field(fields, "idsite"), "5");
    const std::vector<std::string> ids = VisitorIds(server);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids.front()), static_cast<long>(ids.size())) << "one installation";
    EXPECT_EQ(server.Problems(), std::vector<std::string>{});
}

// The child plays while the endpoint is unreachable and is killed with its events still queued.
TEST(AutomationFlowTest, AKilledGameLosesNoQueuedEventTheRestartedGameSendsThem) {
    DataDirectory data;
    TrackingServer server;
    const AnalyticsEndpoint endpoint(server.Url());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Game game(data.Path());
        game.Expect("click MainMenuPanel/Menu/Singleplayer");
        game.Expect("press Random");
        game.Expect("press Start");
        game.Expect("wait 31");  // a send on the interval, refused
        game.Expect("key back");
        game.Expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton");
        const char done = Has(game.Run("state"), "\"activePanel\":\"MainMenuPanel\"") ? 'y' : 'n';
        if (write(ready[1], &done, 1) != 1) _exit(4);
        raise(SIGKILL);
    }
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_EQ(done, 'y') << "the child did not get back to the menu";

    server.Start();
    Game restarted(data.Path());
    const std::vector<TrackedEvent> expected = {{"Singleplayer", "action", "StartGame"},
                                                {"Singleplayer", "action", "QuitToMainMenu"}};
    EXPECT_EQ(AcceptedOnceThereAre(restarted, server, expected.size()), expected);
    restarted.Expect("wait 31");
    EXPECT_EQ(TrackingServer::Events(server.Accepted()), expected) << "each exactly once";
}

}  // namespace
}  // namespace gsd
