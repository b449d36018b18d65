/*
 * Plays whole or partial matches against the controller and checks turns, results, statistics,
 * layout and refused input. Two helpers start a match: one goes through StartGame, the other sets
 * the running state by hand so that a test can pass in the peer's shots. Both lay the fleets in
 * rows 0 to 5, so a test knows which square hits which ship. Handovers, the computer's answer and
 * the end of a match wait on countdowns that run as the test steps the scene. Game-service calls
 * are recorded only if the test registers the recorder first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board_ui/BoardLayout.h"
#include "board_ui/Gu.h"
#include "shell/ErrorReporter.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "tests/core/MatchFixture.h"

namespace gsd {
namespace {

using State = GameController::GameState;
using test::MatchFixture;
using test::RecordingGameService;

// The tags of the reports sent while it is registered.
class RecordingReports : public ErrorReporter {
public:
    std::vector<std::string> tags;
    void Report(std::string_view, std::string_view, std::string_view message, bool) override {
        tags.emplace_back(message.substr(0, message.find(';')));
    }
    long Count(const std::string& tag) const { return std::count(tags.begin(), tags.end(), tag); }
};

class GameControllerTest : public MatchFixture {
protected:
    // The fleets are placed before StartGame, which leaves an already placed computer fleet where
    // it stands; that is why tests can aim at rows 0 to 5 afterwards.
    void StartSingleplayer() {
        gc->gameState = State::Setup;
        PlaceFleetsInRows();
        gc->StartGame();
    }
    // A running multiplayer match as both devices hold it, with no transport behind it.
    void StartMultiplayerWithoutPeers() {
        gc->gameType = GameController::GameType::Multiplayer;
        gc->InitVars();
        gc->gameState = State::Running;
        PlaceFleetsInRows();
    }
    RecordingGameService service;
};

TEST_F(GameControllerTest, TurnPassesAfterAHitAndTheComputerAnswersOnSchedule) {
    StartSingleplayer();
    ASSERT_TRUE(gc->clickEnabled);
    ASSERT_TRUE(gc->OnOpponentSquarePressed(0, 0));  // a hit on the five-square ship
    EXPECT_TRUE(gc->lastShotHit);
    EXPECT_FALSE(gc->clickEnabled);
    EXPECT_FALSE(gc->OnOpponentSquarePressed(1, 1)) << "no second shot while the turn hands over";

    // The handover takes between 0.69 and 0.71 s: the first step stops just short of it, the
    // second just past it.
    Advance(0.69f);
    EXPECT_EQ(gc->currentPlayer, 1);
    Advance(0.02f);
    EXPECT_EQ(gc->currentPlayer, 2) << "a hit does not keep the turn";
    EXPECT_TRUE(gc->execAICountdown.Active());

    // 0.02 + 0.66 = 0.68 s leaves the computer still waiting; 0.03 s more makes 0.71 s, which is
    // past its delay, for exactly one shot.
    Advance(0.66f);  // the computer's countdown ran 0.02 s in the frame that started it
    EXPECT_EQ(gc->OpponentShotHitCount() + gc->OpponentShotMissCount(), 0);
    Advance(0.03f);
    EXPECT_EQ(gc->OpponentShotHitCount() + gc->OpponentShotMissCount(), 1);

    // The computer's shot starts a handover as well. The round goes up when the turn comes back,
    // and the computer's shots stay out of the local counters.
    Advance(0.71f);
    EXPECT_EQ(gc->currentPlayer, 1);
    EXPECT_EQ(gc->round, 2);
    EXPECT_TRUE(gc->clickEnabled);
    EXPECT_EQ(gc->ShotHitCount(), 1);
    EXPECT_EQ(gc->ShotMissCount(), 0);
}

TEST_F(GameControllerTest, PressesOnFiredSquaresOrOutsideTheGridDoNothing) {
    StartSingleplayer();
    ASSERT_TRUE(gc->OnOpponentSquarePressed(9, 9));
    // Three steps cover the handover, the computer's shot and the handover back. With the turn
    // returned, the refusals below can only be due to the square.
    Advance(0.71f);
    Advance(0.71f);
    Advance(0.71f);
    ASSERT_TRUE(gc->clickEnabled);
    EXPECT_FALSE(gc->OnOpponentSquarePressed(9, 9));
    EXPECT_FALSE(gc->OnOpponentSquarePressed(10, 0));
    EXPECT_FALSE(gc->OnOpponentSquarePressed(-1, 3));
    // (8, 8) is unfired and inside the grid, so the ignore flag alone causes this refusal.
    gc->SetIgnoreInput(true);
    EXPECT_FALSE(gc->OnOpponentSquarePressed(8, 8));
    EXPECT_EQ(gc->ShotMissCount(), 1);
}

TEST_F(GameControllerTest, FinalShotStopsTheClockSavesStatsAndEndsOneSecondLater) {
    scene.RegisterInstance<GameServicePort>(&service);
    StartSingleplayer();
    // Marks the ships directly without firing, so the shot counters stay at 0. The saved hit count
    // is therefore 1 although six ships are destroyed.
    SinkAllButOneSquare(gc->opponentShips);
    // 12.3 s are displayed as 0:13, because a started second counts in full.
    Advance(12.3f);
    ASSERT_TRUE(gc->OnOpponentSquarePressed(5, 1));

    EXPECT_EQ(gc->GameResult(), GameController::GameResultType::Win);
    EXPECT_EQ(Audio().Recent().back().clip, "win");
    EXPECT_EQ(Prefs::Load("win", 0), 1) << "statistics are saved at the final shot";
    EXPECT_EQ(Prefs::Load("shot_hit_count", 0), 1);
    EXPECT_EQ(Prefs::Load("destroyed_ships_count", 0), 6);
    EXPECT_EQ(gc->ProcessTime(), "0:13");

    // The final shot starts a one-second delay: the match is still running after 0.99 s and has
    // ended after 1.01 s.
    Advance(0.99f);
    EXPECT_EQ(gc->gameState, State::Running);
    EXPECT_EQ(gc->ProcessTime(), "0:13") << "the clock stops at the final shot";
    Advance(0.02f);
    EXPECT_EQ(gc->gameState, State::Ended);
    EXPECT_EQ(gc->currentPlayer, 1) << "the turn does not pass after the final shot";
    EXPECT_FALSE(gc->clickEnabled);
    // Comparing the whole vector fixes the order of the calls too. Admiral is among them because
    // one hit and no miss is an accuracy above half.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"increment destroyer", "unlock recon", "unlock admiral",
                                                       "leaderboard singleplayer +1",
                                                       "increment admiral_of_the_fleet", "unlock no_hesitations"}));
}

TEST_F(GameControllerTest, ComputerMovingFirstFiresAtOnceAndCanWin) {
    gc->gameState = State::Setup;
    PlaceFleetsInRows();
    SinkAllButOneSquare(gc->ships);
    // Set before StartGame, which lets the computer fire within the call; no step of the scene is
    // needed.
    gc->currentPlayer = 2;
    // A target's x is the column and its y the row, so {1, 5} is square (5, 1), the one that
    // SinkAllButOneSquare leaves.
    gc->ai.aiPossibleTargets = {{1.0f, 5.0f}};  // the computer knows where the last square is
    gc->StartGame();
    EXPECT_EQ(gc->OpponentShotHitCount(), 1);
    EXPECT_EQ(gc->GameResult(), GameController::GameResultType::Lose);
    EXPECT_EQ(Audio().Recent().back().clip, "lose");
    EXPECT_EQ(Prefs::Load("lose", 0), 1);
    EXPECT_EQ(Prefs::Load("win", 0), 0);
    EXPECT_EQ(Prefs::Load("shot_hit_count", 0) + Prefs::Load("shot_miss_count", 0), 0);
}

TEST_F(GameControllerTest, AccuracyAboveHalfUnlocksAdmiralExactlyHalfDoesNot) {
    scene.RegisterInstance<GameServicePort>(&service);
    // 10 of 20 shots is exactly half and does not qualify, while 11 of 21 is about 0.52 and does.
    // Without a shot there is no accuracy to reward.
    const struct Case {
        int hits, misses;
        bool admiral;
    } cases[] = {{10, 10, false}, {11, 10, true}, {0, 0, false}};
    for (const Case& c : cases) {
        gc->InitVars();
        gc->CreateShips();
        gc->CreateOpponentShips();
        PlaceFleetsInRows();
        gc->gameState = State::Running;
        // Walks the ships in fleet order: 10 hits take the five, the four and one square of the
        // third ship. Other ships stay afloat, so the match is not won before SaveStats is called.
        int fired = 0;
        for (const Ship& ship : gc->opponentShips)
            for (int col = 0; col < ship.size && fired < c.hits; ++col, ++fired)
                gc->FireOnPosition(ship.row, col, gc->opponentShips, gc->opponentSquareState, 1);
        for (int col = 0; col < c.misses; ++col)
            gc->FireOnPosition(9, col, gc->opponentShips, gc->opponentSquareState, 1);
        ASSERT_EQ(gc->ShotHitCount(), c.hits);
        ASSERT_EQ(gc->ShotMissCount(), c.misses);
        // Ships sunk above were already reported to the service; clearing leaves just what
        // SaveStats sends.
        service.calls.clear();
        gc->SaveStats();
        const bool unlocked =
            std::find(service.calls.begin(), service.calls.end(), "unlock admiral") != service.calls.end();
        EXPECT_EQ(unlocked, c.admiral) << c.hits << " hits, " << c.misses << " misses";
    }
}

TEST_F(GameControllerTest, MultiplayerResultsCountInTheInternetKeys) {
    scene.RegisterInstance<GameServicePort>(&service);
    StartMultiplayerWithoutPeers();
    SinkAllButOneSquare(gc->opponentShips);
    gc->time = 20.0f;
    gc->FireOnPosition(5, 1, gc->opponentShips, gc->opponentSquareState, gc->MyPlayer());
    EXPECT_EQ(Prefs::Load("internet_game_win", 0), 1);
    EXPECT_EQ(Prefs::Load("win", 0), 0);
    EXPECT_NE(std::find(service.calls.begin(), service.calls.end(), "leaderboard multiplayer +1"), service.calls.end());
}

TEST_F(GameControllerTest, OpponentSinkingALocalShipInMultiplayerGivesNoRecon) {
    scene.RegisterInstance<GameServicePort>(&service);
    StartMultiplayerWithoutPeers();
    gc->time = 20.0f;
    // The peer gets one shot per turn, so sinking the two-square ship in row 5 takes two turns
    // with a local miss between them.
    gc->currentPlayer = 2;
    EXPECT_TRUE(gc->MultiplayerShotOnPosition(5, 0));
    Advance(0.71f);
    ASSERT_TRUE(gc->OnOpponentSquarePressed(9, 9));  // a miss: the turn goes back to the opponent
    Advance(0.71f);
    EXPECT_TRUE(gc->MultiplayerShotOnPosition(5, 1));
    // The sinking counts for destroyer, but recon, which a ship sunk by the local player can
    // unlock, must be absent.
    EXPECT_EQ(service.calls, std::vector<std::string>{"increment destroyer"});
    EXPECT_EQ(gc->OpponentShotHitCount(), 2);
    EXPECT_EQ(gc->mySquareState(5, 0), GameController::SQUARE_DESTROYED);
    EXPECT_EQ(gc->mySquareState(5, 1), GameController::SQUARE_DESTROYED);
}

// The peer fires once per turn of its own: a shot during the local turn, or a second one in its
// turn, is refused and reported, so no burst of shots can sink a fleet.
TEST_F(GameControllerTest, PeerShotsOutOfTurnAreRefused) {
    RecordingReports reports;
    scene.RegisterInstance<ErrorReporter>(&reports);
    StartMultiplayerWithoutPeers();
    ASSERT_EQ(gc->currentPlayer, gc->MyPlayer());
    // These shots run along the row of the five-square ship, so one that slipped through would
    // mark the grid.
    for (int col = 0; col < 10; ++col) EXPECT_FALSE(gc->MultiplayerShotOnPosition(0, col));
    EXPECT_EQ(reports.Count("shot-out-of-turn"), 10);
    EXPECT_TRUE(gc->mySquareState == SquareGrid(10));

    gc->currentPlayer = gc->OpponentPlayer();
    int applied = 0;
    // Each accepted shot adds 1. The one on (0, 0) is taken; the other 99 fall into the handover
    // it starts, which gives 10 + 99 reports.
    for (int square = 0; square < 100; ++square) applied += gc->MultiplayerShotOnPosition(square / 10, square % 10);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(reports.Count("shot-out-of-turn"), 10 + 99);
    EXPECT_EQ(gc->OpponentShotHitCount() + gc->OpponentShotMissCount(), 1);
    EXPECT_FALSE(gc->gameFinishedCountdown.Active());

    Advance(0.71f);
    ASSERT_EQ(gc->currentPlayer, gc->MyPlayer());
    EXPECT_FALSE(gc->MultiplayerShotOnPosition(9, 9)) << "the local player has not fired yet";
}

// A device whose frames run slower may still be in its pause after the local shot when the peer,
// having seen that shot, fires: the turn passes at once and the shot counts.
TEST_F(GameControllerTest, PeerShotDuringTheLocalHandOverTakesTheTurn) {
    StartMultiplayerWithoutPeers();
    gc->clickEnabled = true;
    ASSERT_TRUE(gc->OnOpponentSquarePressed(9, 9));
    ASSERT_TRUE(gc->nextPlayerCountdown.Active());
    // The pause is still running, so the turn has not passed yet. The local shot already taken
    // makes this one acceptable; without it the same call is refused.
    EXPECT_TRUE(gc->MultiplayerShotOnPosition(0, 0));
    EXPECT_EQ(gc->mySquareState(0, 0), GameController::SQUARE_HIT);
    // One more pause brings the turn back, so the early switch must use up the first countdown;
    // letting it run out as well would pass the turn twice.
    Advance(0.71f);
    EXPECT_EQ(gc->currentPlayer, gc->MyPlayer());
    EXPECT_EQ(gc->round, 2);
    EXPECT_TRUE(gc->clickEnabled);
}

// Whichever side is to move, a fleet wholly sunk ends the match for the side it belongs to.
TEST_F(GameControllerTest, TheEndCheckSeesBothFleets) {
    const struct {
        const char* label;
        bool myTurn;
        bool mineSunk;
        GameController::GameResultType result;
    } cases[] = {
        {"my turn, theirs sunk", true, false, GameController::GameResultType::Win},
        {"my turn, mine sunk", true, true, GameController::GameResultType::Lose},
        {"their turn, mine sunk", false, true, GameController::GameResultType::Lose},
        {"their turn, theirs sunk", false, false, GameController::GameResultType::Win},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StartMultiplayerWithoutPeers();
        EXPECT_FALSE(gc->CheckGameFinished());
        gc->currentPlayer = c.myTurn ? gc->MyPlayer() : gc->OpponentPlayer();
        std::vector<Ship>& fleet = c.mineSunk ? gc->ships : gc->opponentShips;
        // The hits go straight to the ships, so no shot ends the match and the explicit check has
        // to find the sunk fleet itself.
        for (Ship& ship : fleet)
            for (int i = 0; i < ship.size; ++i) ship.CheckForHit(ship.row, ship.col + i);
        EXPECT_TRUE(gc->CheckGameFinished());
        EXPECT_EQ(gc->GameResult(), c.result);
        gc->Clear();
    }
}

TEST_F(GameControllerTest, ReceivedDataOutsideTheGridOrFleetIsRefused) {
    gc->gameType = GameController::GameType::Multiplayer;
    gc->Clear();
    // Ship 1 covers five squares: from column 5 it ends at 9, from column 6 it would reach 10, and
    // rows work the same way when it is vertical. Ids run from 1 to 6, and 2 is neither
    // orientation.
    struct Placement {
        int id, row, col, orientation;
        bool accepted;
    } placements[] = {
        {1, 0, 5, Ship::ORIENTATION_HORIZONTAL, true},  {1, 0, 6, Ship::ORIENTATION_HORIZONTAL, false},
        {1, 5, 0, Ship::ORIENTATION_VERTICAL, true},    {1, 6, 0, Ship::ORIENTATION_VERTICAL, false},
        {0, 0, 0, Ship::ORIENTATION_HORIZONTAL, false}, {7, 0, 0, Ship::ORIENTATION_HORIZONTAL, false},
        {2, -1, 0, Ship::ORIENTATION_HORIZONTAL, false}, {2, 0, 0, 2, false},
    };
    for (const Placement& p : placements)
        EXPECT_EQ(gc->MultiplayerSetOpponentShip(p.id, p.row, p.col, p.orientation), p.accepted)
            << "id " << p.id << " at " << p.row << "," << p.col << " orientation " << p.orientation;
    EXPECT_FALSE(gc->opponentShips[1].Placed());

    gc->gameState = State::Running;
    gc->currentPlayer = gc->OpponentPlayer();
    // A refused shot outside the grid does not use up the peer's turn, so the valid one on (9, 9)
    // is still accepted.
    EXPECT_FALSE(gc->MultiplayerShotOnPosition(10, 0));
    EXPECT_FALSE(gc->MultiplayerShotOnPosition(0, -1));
    EXPECT_EQ(gc->OpponentShotMissCount(), 0);
    EXPECT_TRUE(gc->MultiplayerShotOnPosition(9, 9));
    EXPECT_EQ(gc->OpponentShotMissCount(), 1);
}

TEST_F(GameControllerTest, SingleplayerAfterAMultiplayerClearStillFacesADeployedFleet) {
    gc->gameType = GameController::GameType::Multiplayer;
    gc->Clear();
    // In multiplayer, Clear leaves the opponent's fleet unplaced, since its positions come from
    // the peer.
    for (const Ship& ship : gc->opponentShips) ASSERT_FALSE(ship.Placed());
    gc->gameType = GameController::GameType::Singleplayer;
    gc->gameState = State::Setup;
    gc->DeployRandomShipsPosition();
    gc->StartGame();
    // Without a fleet deployed for the computer by now, the local player would have nothing to
    // hit.
    for (const Ship& ship : gc->opponentShips) EXPECT_TRUE(ship.Placed());
}

TEST_F(GameControllerTest, RematchStartsAFreshMatchOnTheSamePlacements) {
    StartSingleplayer();
    SinkAllButOneSquare(gc->opponentShips);
    ASSERT_TRUE(gc->OnOpponentSquarePressed(5, 1));
    Advance(1.01f);
    ASSERT_EQ(gc->gameState, State::Ended);

    gc->Rematch();
    EXPECT_EQ(gc->gameState, State::Running);
    for (const Ship& ship : gc->opponentShips) {
        EXPECT_FALSE(ship.Destroyed());
        EXPECT_TRUE(ship.Placed());
    }
    EXPECT_EQ(gc->ShotHitCount(), 0);
    // In single-player the local side remains player 1 and the computer opens as player 2; a
    // multiplayer rematch swaps the numbers instead.
    EXPECT_EQ(gc->MyPlayer(), 1);
    // The human won, so the computer (player 2) opened the rematch at once.
    EXPECT_EQ(gc->OpponentShotHitCount() + gc->OpponentShotMissCount(), 1);
    EXPECT_FALSE(gc->mySquareState == SquareGrid(10));
}

TEST_F(GameControllerTest, MultiplayerRematchGivesTheLoserTheFirstShot) {
    StartMultiplayerWithoutPeers();
    SinkAllButOneSquare(gc->opponentShips);
    gc->FireOnPosition(5, 1, gc->opponentShips, gc->opponentSquareState, gc->MyPlayer());
    ASSERT_EQ(gc->GameResult(), GameController::GameResultType::Win);
    gc->Rematch();
    EXPECT_EQ(gc->MyPlayer(), 2);
    EXPECT_FALSE(gc->clickEnabled);
}

TEST_F(GameControllerTest, GameInformationHasFiveLinesInTheMenuAndNineWhileRunning) {
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // The menu text stops after the five general lines; a running match adds the separator,
    // elapsed time, loaded flag and sound, which makes nine.
    EXPECT_EQ(lines(gc->GetGameInformation()), 5);
    StartSingleplayer();
    // The match starts at scene time 0, because the fixture's one step is 0 s long, so startup
    // time and elapsed time both read 45.20.
    Advance(45.2f);
    const std::string info = gc->GetGameInformation();
    EXPECT_EQ(lines(info), 9);
    EXPECT_NE(info.find("gameType: Singleplayer\ngameState: Running\ntimeSinceStartup: 45.20\n"
                        "startedSingleplayerGamesCount: 1\nstartedMultiplayerGamesCount: 0\n---\n"
                        "elapsedTime: 45.20\ngameLoaded: False\nsound: True\n"),
              std::string::npos)
        << info;
}

TEST_F(GameControllerTest, RemainingShipsListTypesInFleetOrder) {
    PlaceFleetsInRows();
    for (std::size_t i : {2u, 4u, 5u})
        for (int c = 0; c < gc->ships[i].size; ++c) gc->ships[i].CheckForHit(gc->ships[i].row, c);
    // Each pair is a ship type and the number still afloat. Ship 3 keeps its type listed after
    // ship 2 is sunk, while a type with no ship left disappears instead of showing 0.
    EXPECT_EQ(gc->GetRemainingShips(gc->MyPlayer()), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(gc->GetRemainingShips(gc->OpponentPlayer()).size(), 4u);
}

TEST_F(GameControllerTest, SoundAndThemePreferencesAreStored) {
    gc->SetSound(false);
    // The default passed to Load is the opposite of the stored value, so a missing key cannot pass
    // for a success.
    EXPECT_FALSE(Prefs::Load(GameController::PREF_SOUND, true));
    gc->SetTheme(GameController::GameTheme::White);
    EXPECT_EQ(Prefs::Load("game_theme", 0), 2);
    StartSingleplayer();
    gc->OnOpponentSquarePressed(9, 9);
    EXPECT_EQ(Audio().TotalPlayed(), 0u) << "sound off plays nothing";
}

TEST_F(GameControllerTest, OnlyAHitHeardDrawsItsClipSoTheSoundSettingLeavesTheMatchAlone) {
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        gc->SetSound(sound);
        StartSingleplayer();
        // A copy of the generator from just before the shot. With sound on, the copy repeats the
        // clip's draw; equal next values then show that the shot drew nothing else.
        const Random before = scene.Rng();
        ASSERT_TRUE(gc->OnOpponentSquarePressed(0, 0));  // a hit on the five-square ship
        Random expected = before;
        if (sound) expected.Range(0, 2);  // the one draw between the two hit clips
        EXPECT_EQ(scene.Rng().NextU64(), expected.NextU64());
        gc->Clear();
    }
}

TEST_F(GameControllerTest, TurningTheScreenMovesTheGridsAndTheShipsWithThem) {
    PlaceFleetsInRows();
    scene.GetScreen().width = 1920;
    scene.GetScreen().height = 1080;
    EventHandler::ScreenOrientationChanged(ScreenUtil::Orientation::Landscape);
    EXPECT_EQ(gc->opponentGridOffsetX, 1920 - Gu::Dim(20) - 10 * gc->SquareSize());
    EXPECT_EQ(gc->ships[2].y, gc->myGridOffsetY + 2 * gc->SquareSize());
    EXPECT_EQ(gc->opponentShips[2].x, gc->opponentGridOffsetX);

    gc->SetEnabled(false);
    scene.GetScreen().width = 1080;
    scene.GetScreen().height = 1920;
    EventHandler::ScreenOrientationChanged(ScreenUtil::Orientation::Portrait);
    // The 1920 is the landscape width although the screen is now 1080 wide: the old offset stays
    // because the event was not handled.
    EXPECT_EQ(gc->opponentGridOffsetX, 1920 - Gu::Dim(20) - 10 * gc->SquareSize()) << "a disabled controller hears nothing";
}

TEST_F(GameControllerTest, AResizedWindowLaysTheMatchOutAgainAndKeepsIt) {
    // The sizes mix portrait and landscape, and 1920 × 1080 comes twice, so going back to a size
    // must give the same layout.
    const struct Case {
        int width, height;
    } cases[] = {{720, 1280}, {1080, 1920}, {1920, 1080}, {1280, 720}, {1920, 1080}};
    StartSingleplayer();
    // Hits the second square of the computer's three-square ship in row 2; the mark and the hit
    // count must survive each resize.
    ASSERT_TRUE(gc->OnOpponentSquarePressed(2, 1));
    Advance(0.71f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        scene.GetScreen().width = c.width;
        scene.GetScreen().height = c.height;
        // A step of 0 s is enough to pick up the new size and moves no countdown on, so the turn
        // stays with player 2.
        Advance(0.0f);
        const BoardLayout expected = BoardLayout::Compute({c.width, c.height, 10, 0, false, true});
        EXPECT_EQ(gc->SquareSize(), expected.squareSize);
        EXPECT_EQ(std::make_pair(gc->myGridOffsetX, gc->myGridOffsetY),
                  std::make_pair(expected.myGridOffsetX, expected.myGridOffsetY));
        EXPECT_EQ(std::make_pair(gc->opponentGridOffsetX, gc->opponentGridOffsetY),
                  std::make_pair(expected.opponentGridOffsetX, expected.opponentGridOffsetY));
        EXPECT_EQ(std::make_pair(gc->ships[3].x, gc->ships[3].y),
                  std::make_pair(expected.myGridOffsetX, expected.myGridOffsetY + 3 * expected.squareSize));
        EXPECT_EQ(gc->opponentShips[2].y, expected.opponentGridOffsetY + 2 * expected.squareSize);
        EXPECT_EQ(gc->gameState, State::Running);
        EXPECT_EQ(gc->currentPlayer, 2);
        EXPECT_EQ(gc->opponentSquareState(2, 1), GameController::SQUARE_HIT);
        EXPECT_EQ(gc->opponentShips[2].hits, 1);
    }
}

TEST_F(GameControllerTest, PlayerNamesOutsideTheTwoSlotsAreRefused) {
    gc->SetPlayerName(1, "Ada");
    gc->SetPlayerName(2, "Grace");
    // Players are numbered from 1 but stored from index 0. The refused third name must leave both
    // slots as they were.
    gc->SetPlayerName(3, "Nobody");
    EXPECT_EQ(gc->GetOpponentName(), "Grace");
    EXPECT_EQ(gc->playersName[0], "Ada");
}

}  // namespace
}  // namespace gsd
