#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/engine/Scene.h"

namespace gsd::test {

// A started match controller in its own scene (1080 × 1920 portrait unless told otherwise); the
// scene stays current for the whole test, as it would be inside a frame.
class MatchFixture : public ::testing::Test {
protected:
    explicit MatchFixture(int width = 1080, int height = 1920) : scene(MakeOptions(width, height)), active(scene) {
        scene.Log().SetEcho(false);
        gc = &scene.AddComponent<GameController>();
        scene.Step(0.0f);
    }

    static Scene::Options MakeOptions(int width, int height) {
        Scene::Options options;
        options.seed = 1234;
        options.screen.width = width;
        options.screen.height = height;
        return options;
    }

    // Both fleets in rows 0..5, each ship's head in column 0, lying horizontally.
    void PlaceFleetsInRows() { PlaceFleetsInRows(*gc); }
    static void PlaceFleetsInRows(GameController& controller) {
        for (std::size_t i = 0; i < 6; ++i) {
            controller.ships[i].SetOrientation(Ship::ORIENTATION_HORIZONTAL);
            controller.ships[i].SetGridPosition(static_cast<int>(i), 0, controller.myGridOffsetX,
                                                controller.myGridOffsetY);
            controller.opponentShips[i].SetOrientation(Ship::ORIENTATION_HORIZONTAL);
            controller.opponentShips[i].SetGridPosition(static_cast<int>(i), 0, controller.opponentGridOffsetX,
                                                        controller.opponentGridOffsetY);
        }
    }

    // Every ship of the fleet destroyed but the last one, which keeps one unhit square at (5, 1).
    static void SinkAllButOneSquare(std::vector<Ship>& fleet) {
        for (Ship& ship : fleet)
            for (int c = 0; c < ship.size; ++c)
                if (!(ship.row == 5 && c == 1)) ship.CheckForHit(ship.row, ship.col + c);
    }

    void Advance(float seconds) { scene.Step(seconds); }

    const HeadlessAudio& Audio() { return static_cast<const HeadlessAudio&>(scene.Audio()); }

    Scene scene;
    Scene::Activation active;
    GameController* gc = nullptr;
};

// Records what the controller reports to the game service.
class RecordingGameService : public GameServicePort {
public:
    std::vector<std::string> calls;

    void IncrementAchievement(Achievement a) override { calls.push_back("increment " + Name(a)); }
    void UnclockAchievement(Achievement a) override { calls.push_back("unlock " + Name(a)); }
    void IncrementLeaderboardScore(LeaderboardKind board, int score) override {
        calls.push_back(std::string("leaderboard ") +
                        (board == LeaderboardKind::Multiplayer ? "multiplayer" : "singleplayer") + " +" +
                        std::to_string(score));
    }

    static std::string Name(Achievement a) {
        switch (a) {
            case Achievement::Destroyer: return "destroyer";
            case Achievement::Recon: return "recon";
            case Achievement::Admiral: return "admiral";
            case Achievement::AdmiralOfTheFleet: return "admiral_of_the_fleet";
            case Achievement::NoHesitations: return "no_hesitations";
        }
        return "?";
    }
};

}  // namespace gsd::test
