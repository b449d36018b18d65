/*
 * Checks the simulated matches and the command line that asks for them. The first tests run the
 * simulation twice with equal seeds and compare the figures, then change the seed or the level to
 * see them move. Another drives the controller and the automatic player through a scene by hand
 * and adds up its own totals to hold against the stored statistics. The last feeds argument lists
 * to the parser, good ones for their values and bad ones for an error.
 */
#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/Simulation.h"
#include "core/GameController.h"
#include "shell/Prefs.h"

namespace gsd {
namespace {

TEST(SimulationTest, TheSameSeedGivesTheSameFigures) {
    const auto a = SimulateMatches(5, 11);
    const auto b = SimulateMatches(5, 11);
    EXPECT_EQ(a.p1Wins, b.p1Wins);
    EXPECT_EQ(a.shots, b.shots);
    EXPECT_EQ(a.frames, b.frames);
    // Every match has a winner; there are no draws.
    EXPECT_EQ(a.p1Wins + a.p2Wins, 5);

    const auto c = SimulateComputerShots(50, 11);
    const auto d = SimulateComputerShots(50, 11);
    EXPECT_EQ(c.meanShots, d.meanShots);
    EXPECT_EQ(c.max, d.max);
    // A board of ten by ten squares bounds the shots at 100 as long as no square is fired at
    // twice, and a fleet of 19 squares cannot be sunk in fewer than 19.
    EXPECT_LE(c.max, 100);
    EXPECT_GE(c.median, 19);
    EXPECT_LE(c.median, c.p95);
    // A neighbouring seed has to change the mean, or the equal figures above would also pass with
    // a seed that is ignored.
    EXPECT_NE(SimulateComputerShots(50, 12).meanShots, c.meanShots);
}

TEST(SimulationTest, TheHardLevelRepeatsForASeedAndSinksTheSameFleetsSooner) {
    const auto hard = SimulateComputerShots(100, 11, ComputerLevel::Hard);
    EXPECT_EQ(SimulateComputerShots(100, 11, ComputerLevel::Hard).meanShots, hard.meanShots);
    // Both means come from the same count and seed, so the level is the only difference between
    // the two calls.
    EXPECT_LT(hard.meanShots, SimulateComputerShots(100, 11).meanShots);
    EXPECT_LE(hard.max, 100);

    const auto matches = SimulateMatches(5, 11, ComputerLevel::Hard);
    EXPECT_EQ(matches.p1Wins + matches.p2Wins, 5);
    EXPECT_NE(matches.shots, SimulateMatches(5, 11).shots) << "the matches are played at the level asked for";
}

// Whole matches through the frame loop: the turns alternate, the winner hit all 19 squares, and the
// stored statistics add up to the counters of every match.
TEST(SimulationTest, WholeMatchesKeepTurnsAndStatisticsStraight) {
    Scene::Options options;
    options.seed = 77;
    Scene scene(std::move(options));
    Scene::Activation active(scene);
    auto& gc = scene.AddComponent<GameController>();
    auto& player = scene.AddComponent<AutoPlayer>();
    // Runs one frame with no game time passing before the first match is set up.
    scene.Step(0.0f);

    int wins = 0, hits = 0, misses = 0, sunk = 0;
    for (int match = 0; match < 20; ++match) {
        // One controller and one player serve all 20 matches, so each match first clears the last
        // one's state, places new fleets and resets the player, and only then starts.
        gc.Clear();
        gc.gameState = GameController::GameState::Setup;
        gc.DeployRandomShipsPosition();
        player.NewMatch();
        gc.StartGame();
        while (gc.gameState == GameController::GameState::Running) scene.Step(0.05f);

        const int mine = gc.ShotHitCount() + gc.ShotMissCount();
        const int theirs = gc.OpponentShotHitCount() + gc.OpponentShotMissCount();
        // The winner fires the last shot. If player 1 wins with shot 40, the opponent has fired
        // 39; if the opponent wins with its shot 40, player 1 has fired 40 as well.
        if (gc.GameResult() == GameController::GameResultType::Win) {
            ++wins;
            EXPECT_EQ(gc.ShotHitCount(), 19);
            EXPECT_LT(gc.OpponentShotHitCount(), 19);
            EXPECT_EQ(mine, theirs + 1) << "player 1 fires first and the turns alternate";
        } else {
            EXPECT_EQ(gc.OpponentShotHitCount(), 19);
            EXPECT_LT(gc.ShotHitCount(), 19);
            EXPECT_EQ(mine, theirs);
        }
        // Ships sunk in lost matches count too, as they do in the stored total.
        for (const Ship& ship : gc.opponentShips) sunk += ship.Destroyed();
        hits += gc.ShotHitCount();
        misses += gc.ShotMissCount();
        // Between n shots lie n - 1 waits: 79 shots must take more than 78 * 0.7 = 54.6 seconds.
        EXPECT_GT(gc.time, 0.7f * static_cast<float>(mine + theirs - 1)) << "every shot waits its turn";
    }
    // The totals must match exactly over all matches, so a match stored twice or not at all would
    // show here.
    EXPECT_EQ(Prefs::Load("win", 0), wins);
    EXPECT_EQ(Prefs::Load("lose", 0), 20 - wins);
    EXPECT_EQ(Prefs::Load("shot_hit_count", 0), hits);
    EXPECT_EQ(Prefs::Load("shot_miss_count", 0), misses);
    EXPECT_EQ(Prefs::Load("destroyed_ships_count", 0), sunk);
}

TEST(CommandLineTest, ReadsTheSimulationOptionsAndRefusesBadOnes) {
    const CommandLine ok = CommandLine::Parse({"--simulate", "25", "--seed", "9"});
    EXPECT_TRUE(ok.error.empty());
    EXPECT_EQ(ok.mode, CommandLine::Mode::Simulate);
    EXPECT_EQ(ok.simulateCount, 25);
    EXPECT_EQ(ok.seed, 9u);
    EXPECT_EQ(ok.level, ComputerLevel::Standard);
    EXPECT_EQ(CommandLine::Parse({"--simulate", "25", "--level", "hard"}).level, ComputerLevel::Hard);
    // The level may come before the mode it belongs to, though a level with no mode is refused
    // below. Whether options fit together can therefore be judged only once all arguments are
    // read.
    EXPECT_EQ(CommandLine::Parse({"--level", "standard", "--simulate", "3"}).level, ComputerLevel::Standard);

    const CommandLine automation = CommandLine::Parse({"--automation", "--headless", "--size", "1280x720", "--data-dir", "/tmp/x"});
    EXPECT_TRUE(automation.error.empty()) << automation.error;
    EXPECT_EQ(automation.mode, CommandLine::Mode::Automation);
    EXPECT_EQ(std::make_pair(automation.width, automation.height), std::make_pair(1280, 720));
    EXPECT_EQ(automation.dataDir, std::filesystem::path("/tmp/x"));

    const CommandLine soak =
        CommandLine::Parse({"--simulate-multiplayer", "200", "--clients", "2", "--loss", "0.3", "--delay-ms", "300",
                            "--duplicate", "0.1", "--seed", "1"});
    EXPECT_TRUE(soak.error.empty()) << soak.error;
    EXPECT_EQ(soak.mode, CommandLine::Mode::SimulateMultiplayer);
    EXPECT_EQ(soak.simulateCount, 200);
    EXPECT_EQ(soak.clients, 2);
    // Comparing exactly is fine here, since the parsed text and the literal round to the same
    // value.
    EXPECT_EQ(soak.loss, 0.3);
    EXPECT_EQ(soak.delayMs, 300);
    EXPECT_EQ(soak.duplicate, 0.1);
    EXPECT_EQ(soak.seed, 1u);
    // No transport was given above, so this is the default.
    EXPECT_EQ(soak.transport, MultiplayerSoakTransport::Wifi);
    EXPECT_EQ(CommandLine::Parse({"--simulate-multiplayer", "1", "--transport", "bluetooth"}).transport,
              MultiplayerSoakTransport::Bluetooth);
    EXPECT_EQ(CommandLine::Parse({"--simulate-multiplayer", "1", "--transport", "online"}).transport,
              MultiplayerSoakTransport::Online);

    // The list covers missing values, text that is not a whole number, values outside their range,
    // unknown words, and options given without their mode or with the wrong one. "nan" needs its
    // own cases because every ordered comparison with it is false, so a test for too small or too
    // large lets it through. "Hard" shows that level names are case-sensitive.
    const std::vector<std::vector<std::string>> bad = {
        {"--simulate"}, {"--simulate", "x"}, {"--simulate", "-3"}, {"--simulate", "5", "--seed"},
        {"--simulate", "5", "--seed", "1e3"}, {"--bogus"}, {"--size", "720"}, {"--size", "10x10"},
        {"--size", "720x"}, {"--headless"}, {"--data-dir", ""},
        {"--simulate-multiplayer"}, {"--simulate-multiplayer", "-1"}, {"--simulate-multiplayer", "5", "--clients", "3"},
        {"--simulate-multiplayer", "5", "--clients", "0"}, {"--simulate-multiplayer", "5", "--loss", "1.5"},
        {"--simulate-multiplayer", "5", "--loss", "-0.1"}, {"--simulate-multiplayer", "5", "--loss", "nan"},
        {"--simulate-multiplayer", "5", "--delay-ms", "-5"}, {"--simulate-multiplayer", "5", "--delay-ms", "0.5"},
        {"--simulate-multiplayer", "5", "--delay-ms", "60001"}, {"--simulate", "5", "--loss", "0.1"},
        {"--clients", "2"}, {"--simulate-multiplayer", "5", "--duplicate", "1.01"},
        {"--simulate-multiplayer", "5", "--duplicate", "nan"}, {"--simulate", "5", "--duplicate", "0.1"},
        {"--simulate", "5", "--level"}, {"--simulate", "5", "--level", "expert"},
        {"--simulate", "5", "--level", "Hard"}, {"--simulate", "5", "--level", "1"}, {"--level", "hard"},
        {"--simulate-multiplayer", "5", "--level", "hard"},
        {"--simulate-multiplayer", "5", "--transport"}, {"--simulate-multiplayer", "5", "--transport", "lan"},
        {"--simulate", "5", "--transport", "bluetooth"},
    };
    // A failure names the list by its last argument, so no list may be empty.
    for (const auto& args : bad) EXPECT_FALSE(CommandLine::Parse(args).error.empty()) << args.back();
}

}  // namespace
}  // namespace gsd
