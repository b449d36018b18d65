/*
 * Runs a match from fleet set-up to the result, keeping both fleets, both square grids, the turn
 * and the counters. A shot marks its square, then AfterMove starts either the end pause or the
 * hand-over pause. Update runs these down; NextPlayer swaps the turn and, against the computer,
 * starts a further pause after which AI fires. In multiplayer the opponent's ships and shots come
 * in through MultiplayerSetOpponentShip and MultiplayerShotOnPosition instead. Screens, ads,
 * analytics and other services are reached through Notify.
 */
#include "core/GameController.h"

#include <algorithm>
#include <cmath>

#include "board_ui/Gu.h"
#include "core/MatchPorts.h"
#include "core/TimeUtil.h"
#include "shell/Error.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"

namespace gsd {

namespace {

template <class Port, class Call>
void Notify(Scene& scene, Call call) {
    // Ports are optional: with none in the scene the call is dropped.
    if (Port* port = scene.Find<Port>()) call(*port);
}

}  // namespace

const char* ToString(GameController::GameState state) {
    switch (state) {
        case GameController::GameState::Menu: return "Menu";
        case GameController::GameState::Setup: return "Setup";
        case GameController::GameState::Running: return "Running";
        case GameController::GameState::Ended: return "Ended";
    }
    return "Menu";
}

const char* ToString(GameController::GameType type) {
    return type == GameController::GameType::Multiplayer ? "Multiplayer" : "Singleplayer";
}

GameController::~GameController() { GetScene().UnregisterInstance(this); }

void GameController::Awake() {
    GetScene().RegisterInstance(this);
    mSound = Prefs::Load(PREF_SOUND, true);
    mGameLoaded = false;
    mStartedSingleplayerGamesCount = 0;
    mStartedMultiplayerGamesCount = 0;
    mElapsedTime = 0.0f;
}

void GameController::OnEnable() {
    EventHandler& events = EventHandler::Of(GetScene());
    // The handlers capture this, so the subscriptions are kept for OnDisable to remove.
    mOrientationSubscription = events.onScreenOrientationChanged.Subscribe(
        [this](ScreenUtil::Orientation orientation) { HandleScreenOrientationChanged(static_cast<int>(orientation)); });
    mBannerSubscription =
        events.onAdBannerVisibilityChanged.Subscribe([this](bool visible) { HandleAdBannerVisibilityChanged(visible); });
}

void GameController::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
}

void GameController::Start() {
    GetScene().GetScreen().neverSleep = true;
    // InitVars sets the grid size, so it goes before the layout and the fleets.
    InitVars();
    SetGridLayout();
    CreateShips();
    CreateOpponentShips();
}

void GameController::InitVars() {
    mBoard.gridSize = 10;
    playersName = {};
    // The pauses are created idle. A player's shot is followed by 0.7 s before the hand-over and
    // 0.7 s before the computer fires, about 1.4 s together.
    gameFinishedCountdown = Countdown(false, 1.0f);
    nextPlayerCountdown = Countdown(false, 0.7f);
    execAICountdown = Countdown(false, 0.7f);
    round = 1;
    mySquareState = SquareGrid(mBoard.gridSize);
    opponentSquareState = SquareGrid(mBoard.gridSize);
    ai.Reset(mBoard.gridSize);
    hardAi.Reset(mBoard.gridSize);
    clickEnabled = false;
    currentPlayer = 1;
    time = 0.0f;
    myPlayer = IsMultiplayer() ? 1 : Prefs::Load("my_player_type", 1);
    shotMissCount = shotHitCount = opponentShotMissCount = opponentShotHitCount = 0;
}

void GameController::Clear() {
    gameState = GameState::Menu;
    Notify<GameScreenPort>(GetScene(), [](GameScreenPort& screen) { screen.SetFinishedScreenEnabled(false); });
    InitVars();
    SetGridLayout();
    CreateShips();
    CreateOpponentShips();
    InitShipsPosition(1);
    InitShipsPosition(2);
}

void GameController::EnsureComputerFleet() {
    if (IsMultiplayer()) return;
    // One unplaced ship is enough to rebuild and deploy the whole fleet; in multiplayer the
    // opponent's placements are left alone.
    for (const Ship& ship : opponentShips)
        if (!ship.Placed()) {
            opponentShips = BuildFleet();
            AIDeployShips();
            return;
        }
}

void GameController::StartGame() {
    Scene& scene = GetScene();
    Notify<GameScreenPort>(scene, [](GameScreenPort& screen) { screen.Show(); });
    Notify<SetupMenuPort>(scene, [](SetupMenuPort& menu) { menu.HideSetup(); });
    if (IsMultiplayer()) Notify<MultiplayerPort>(scene, [](MultiplayerPort& mp) { mp.ClearReadiness(); });
    EnsureComputerFleet();
    // Read at the start, so a level changed in the preferences applies from the next match.
    computerLevel = Prefs::Load(PREF_COMPUTER_LEVEL, 0) == 1 ? ComputerLevel::Hard : ComputerLevel::Standard;

    mGameLoaded = false;
    ++(IsMultiplayer() ? mStartedMultiplayerGamesCount : mStartedSingleplayerGamesCount);
    gameState = GameState::Running;
    mElapsedTime = 0.0f;
    const Screen& screen = scene.GetScreen();
    // In landscape the own grid moves left before the ships are positioned, so that they land on
    // it.
    if (screen.height < screen.width) myGridOffsetX = Gu::Dim(20);
    InitShipsPosition(myPlayer);

    // When the computer opens, it fires at once without a pause, and AfterMove then starts the
    // usual hand-over.
    if (!IsMultiplayer() && currentPlayer == 2) {
        clickEnabled = false;
        AI();
    } else if (currentPlayer == myPlayer) {
        clickEnabled = true;
    }
    Notify<AdsPort>(scene, [](AdsPort& ads) {
        ads.ShowBanner();
        ads.LoadInterstitial();
    });
}

void GameController::Rematch() {
    Scene& scene = GetScene();
    Notify<FireworksPort>(scene, [](FireworksPort& fireworks) {
        if (fireworks.Running()) fireworks.Stop();
    });
    Notify<GameScreenPort>(scene, [](GameScreenPort& screen) {
        screen.HideResultPanel();
        screen.SetFinishedScreenEnabled(false);
    });
    round = 1;
    currentPlayer = 1;
    time = 0.0f;
    clickEnabled = false;
    mySquareState = SquareGrid(mBoard.gridSize);
    opponentSquareState = SquareGrid(mBoard.gridSize);
    // A rematch is a new match on the same placements: every ship afloat again, fresh counters
    // and a fresh computer memory, so the new match is neither decided nor counted in advance.
    for (Ship& ship : ships) ship = ship.Repaired();
    for (Ship& ship : opponentShips) ship = ship.Repaired();
    ai.Reset(mBoard.gridSize);
    hardAi.Reset(mBoard.gridSize);
    shotMissCount = shotHitCount = opponentShotMissCount = opponentShotHitCount = 0;

    // The loser of the last match moves first. The computer is always player 2, so in single-player
    // it opens by taking the first turn instead of swapping player numbers.
    if (IsMultiplayer()) {
        // Player 1 opens, so the loser must become or stay player 1. A loser with number 2 takes 1
        // and a winner with number 1 takes 2; gameResult does not change between the two lines, so
        // at most one applies.
        if (gameResult == GameResultType::Lose && myPlayer == 2) myPlayer = 1;
        if (gameResult == GameResultType::Win && myPlayer == 1) myPlayer = 2;
    } else if (gameResult == GameResultType::Win) {
        // Must be set before StartGame, which looks at currentPlayer to let the computer open.
        currentPlayer = 2;
    }
    StartGame();
    LogMatchEvent("Rematch");
}

void GameController::Update() {
    FollowScreenSize();
    if (gameState != GameState::Running) return;
    GetScene().RequestNextFrame();  // the clock and the turn pauses run on
    const float deltaTime = GetScene().DeltaTime();
    // The match clock stops at the deciding shot, while mElapsedTime runs through the end pause.
    if (!gameFinishedCountdown.Active()) time += deltaTime;
    mElapsedTime += deltaTime;

    if (gameFinishedCountdown.Active()) {
        gameFinishedCountdown.Update(deltaTime);
        if (gameFinishedCountdown.Finished()) {
            gameFinishedCountdown.Stop();
            gameState = GameState::Ended;
            Notify<GameScreenPort>(GetScene(), [](GameScreenPort& screen) { screen.SetFinishedScreenEnabled(true); });
            LogMatchEvent("Finished");
        }
    }
    if (nextPlayerCountdown.Active()) {
        nextPlayerCountdown.Update(deltaTime);
        if (nextPlayerCountdown.Finished()) {
            nextPlayerCountdown.Stop();
            NextPlayer();
        }
    }
    // Tested after the hand-over, so a pause started by NextPlayer above already loses this
    // frame's time.
    if (execAICountdown.Active()) {
        execAICountdown.Update(deltaTime);
        if (execAICountdown.Finished()) {
            execAICountdown.Stop();
            AI();
        }
    }
}

bool GameController::QuitDialogShown() const {
    const auto* overlay = GetScene().Find<BoardOverlayPort>();
    return overlay && overlay->QuitToMenuDialogShown();
}

// Returns true only when a shot was fired. The bounds test precedes the grid read, and a square
// already fired at is refused without using up the turn.
bool GameController::OnOpponentSquarePressed(int row, int col) {
    if (gameState != GameState::Running || !clickEnabled || mIgnoreInput || QuitDialogShown()) return false;
    if (currentPlayer != myPlayer || !opponentSquareState.Contains(row, col)) return false;
    if (opponentSquareState(row, col) != SQUARE_EMPTY) return false;
    if (IsMultiplayer())
        Notify<MultiplayerPort>(GetScene(), [row, col](MultiplayerPort& mp) { mp.ShotOnPosition(row, col); });
    FireOnPosition(row, col, opponentShips, opponentSquareState, myPlayer);
    return true;
}

void GameController::FireOnPosition(int row, int col, std::vector<Ship>& fleet, SquareGrid& squareState,
                                    int player) {
    // Marked as a miss until a ship reports a hit, so the loop has only to overwrite it.
    squareState(row, col) = SQUARE_MISS;
    lastShotHit = false;
    const bool byMe = player == myPlayer;
    for (Ship& ship : fleet) {
        if (!ship.CheckForHit(row, col)) continue;
        if (ship.Destroyed()) {
            // The last hit turns the whole ship: for a ship on (2,3) to (2,5), all three squares
            // become destroyed, the one just fired at included.
            for (const Vector2& cell : ship.GetPositions(false))
                squareState(static_cast<int>(cell.y), static_cast<int>(cell.x)) = SQUARE_DESTROYED;
            Notify<GameServicePort>(GetScene(), [&](GameServicePort& service) {
                service.IncrementAchievement(Achievement::Destroyer);
                // Goes by the match clock: a ship sunk at 29.9 s still qualifies, one at 30 s does
                // not.
                if (time < 30.0f && (!IsMultiplayer() || byMe)) service.UnclockAchievement(Achievement::Recon);
            });
        } else {
            squareState(row, col) = SQUARE_HIT;
        }
        // Set before AfterMove, which picks the sound by it; the return keeps AfterMove to one
        // call per shot.
        lastShotHit = true;
        ++(byMe ? shotHitCount : opponentShotHitCount);
        AfterMove();
        return;
    }
    ++(byMe ? shotMissCount : opponentShotMissCount);
    AfterMove();
}

void GameController::AfterMove() {
    clickEnabled = false;
    // CheckGameFinished also sets gameResult, which the clip needs. A decided match returns here,
    // so no hand-over pause starts and the turn stays put during the end pause.
    if (CheckGameFinished()) {
        gameFinishedCountdown.Start();
        PlayClip(gameResult == GameResultType::Win ? CLIP_WIN : CLIP_LOSE);
        SaveStats();
        return;
    }
    // The hit clip is drawn only when heard: the shared generator also places fleets and aims the
    // computer's shots, which must not depend on the sound setting.
    if (!lastShotHit)
        PlayClip(CLIP_MISS);
    else if (mSound)
        PlayClip(GetScene().Rng().Range(0, 2) == 0 ? CLIP_HIT : CLIP_HIT_2);
    nextPlayerCountdown.Start();
}

// The fleet fired at is looked at first, but a match is over whichever fleet is sunk.
bool GameController::CheckGameFinished() {
    const auto sunk = [](const std::vector<Ship>& fleet) {
        // all_of is true for an empty list, so a fleet without ships counts as sunk.
        return std::all_of(fleet.begin(), fleet.end(), [](const Ship& ship) { return ship.Destroyed(); });
    };
    // currentPlayer is still the one who fired, since the turn changes only after the pause.
    const bool myTurn = currentPlayer == myPlayer;
    if (sunk(myTurn ? opponentShips : ships)) {
        gameResult = myTurn ? GameResultType::Win : GameResultType::Lose;
        return true;
    }
    if (sunk(myTurn ? ships : opponentShips)) {
        gameResult = myTurn ? GameResultType::Lose : GameResultType::Win;
        return true;
    }
    return false;
}

void GameController::NextPlayer() {
    if (currentPlayer == 1) {
        currentPlayer = 2;
    } else {
        // The round goes up when player 2 hands over to player 1, so a match opened by the
        // computer enters round 2 after its first shot.
        ++round;
        currentPlayer = 1;
    }
    if (currentPlayer == myPlayer) {
        clickEnabled = true;
        return;
    }
    if (IsMultiplayer() || currentPlayer == 2) {
        clickEnabled = false;
        // In multiplayer the opponent's shot arrives from outside, so no pause leads to AI.
        if (!IsMultiplayer()) execAICountdown.Start();
    }
}

// Choosing and learning both go through here, so the strategy that aimed a shot also learns its
// result.
ComputerStrategy& GameController::Computer() {
    if (computerLevel == ComputerLevel::Hard) return hardAi;
    return ai;
}

void GameController::AI() {
    const Vector2 target = Computer().ChooseTarget(mySquareState, GetScene().Rng());
    if (target == ComputerStrategy::kNoCell) {
        // kNoCell is (-1, -1), so it must not reach the grid.
        Error("GameController", "AI", "no-target-left", false);
        return;
    }
    AIFireOnPosition(static_cast<int>(target.y), static_cast<int>(target.x));
}

void GameController::AIFireOnPosition(int row, int col) {
    mySquareState(row, col) = SQUARE_MISS;
    lastShotHit = false;
    for (Ship& ship : ships) {
        if (!ship.CheckForHit(row, col)) continue;
        mySquareState(row, col) = SQUARE_HIT;
        lastShotHit = true;
        ++opponentShotHitCount;
        if (ship.Destroyed())
            for (const Vector2& cell : ship.GetPositions(false))
                mySquareState(static_cast<int>(cell.y), static_cast<int>(cell.x)) = SQUARE_DESTROYED;
        break;
    }
    if (!lastShotHit) ++opponentShotMissCount;
    // Learn reads the square codes, so it runs after the marking: a sunk ship must already read as
    // destroyed for its hits to be forgotten.
    Computer().Learn(mySquareState, row, col);
    AfterMove();
}

bool GameController::MultiplayerSetOpponentShip(int id, int row, int col, int orientation) {
    const int count = static_cast<int>(opponentShips.size());
    // Ids count from 1, so id 1 is index 0.
    const bool knownShip = id >= 1 && id <= count;
    const bool knownOrientation = orientation == Ship::ORIENTATION_VERTICAL || orientation == Ship::ORIENTATION_HORIZONTAL;
    if (knownShip && knownOrientation) {
        Ship& ship = opponentShips[static_cast<std::size_t>(id - 1)];
        // The far end is checked as well as the start: a vertical ship of size 4 at row 7 ends at
        // row 10 and is refused on a grid of 10 rows. A refused ship keeps its former place.
        const int tailRow = row + (orientation == Ship::ORIENTATION_VERTICAL ? ship.size - 1 : 0);
        const int tailCol = col + (orientation == Ship::ORIENTATION_HORIZONTAL ? ship.size - 1 : 0);
        if (mySquareState.Contains(row, col) && mySquareState.Contains(tailRow, tailCol)) {
            ship.SetOrientation(orientation);
            ship.SetGridPosition(row, col, opponentGridOffsetX, opponentGridOffsetY);
            return true;
        }
    }
    Error("GameController", "MultiplayerSetOpponentShip",
          "ship-out-of-range;\r\nid: " + std::to_string(id) + "\r\nrow: " + std::to_string(row) +
              "\r\ncol: " + std::to_string(col) + "\r\norientation: " + std::to_string(orientation),
          false);
    return false;
}

bool GameController::MultiplayerShotOnPosition(int row, int col) {
    // The range is checked before the turn, because OpponentMayFire can hand the turn over and a
    // refused shot must not do that.
    if (!mySquareState.Contains(row, col)) {
        Error("GameController", "MultiplayerShotOnPosition",
              "shot-out-of-range;\r\nrow: " + std::to_string(row) + "\r\ncol: " + std::to_string(col), false);
        return false;
    }
    if (!OpponentMayFire()) {
        Error("GameController", "MultiplayerShotOnPosition",
              "shot-out-of-turn;\r\nrow: " + std::to_string(row) + "\r\ncol: " + std::to_string(col) +
                  "\r\ncurrentPlayer: " + std::to_string(currentPlayer),
              false);
        return false;
    }
    FireOnPosition(row, col, ships, mySquareState, OpponentPlayer());
    return true;
}

// The opponent fires once in each of its turns. It fires only once it has seen the local shot and
// run its own hand-over pause, so a local pause still running then (its frames ran slower) ends now.
bool GameController::OpponentMayFire() {
    if (gameState != GameState::Running || gameFinishedCountdown.Active()) return false;
    // After the opponent's shot currentPlayer stays the same while the pause runs, so a second
    // shot in that turn is refused.
    if (currentPlayer != myPlayer) return !nextPlayerCountdown.Active();
    if (!nextPlayerCountdown.Active()) return false;  // the local player has not fired yet
    // Stopped first, or Update would hand the turn over a second time.
    nextPlayerCountdown.Stop();
    NextPlayer();
    return true;
}

void GameController::MultiplayerPlayerDisconneted(const std::string& /*playerId*/) {}

void GameController::SetPlayerName(int player, const std::string& name) {
    if (player != 1 && player != 2) {
        Error("GameController", "SetPlayerName", "player-out-of-range;\r\nplayer: " + std::to_string(player), false);
        return;
    }
    playersName[static_cast<std::size_t>(player - 1)] = name;
}

std::string GameController::GetOpponentName() const { return playersName[static_cast<std::size_t>(OpponentPlayer() - 1)]; }

std::string GameController::ProcessTime() const {
    // Rounded up, so a started second counts in full: 61.2 s is formatted as 62 s.
    return TimeUtil::FormatMinutesSeconds(static_cast<long long>(std::ceil(time)));
}

void GameController::SetTheme(GameTheme theme) {
    mGameTheme = theme;
    mBoard.themeIndex = theme == GameTheme::White ? 1 : 0;
    // The saved number is one above themeIndex: White is index 1 and saved as 2, otherwise index 0
    // is saved as 1.
    Prefs::Save("game_theme", theme == GameTheme::White ? 2 : 1);
}

void GameController::SetSound(bool sound) {
    mSound = sound;
    Prefs::Save(PREF_SOUND, sound);
}

bool GameController::CanLoadGame() const { return Prefs::Load("can_load_game", false); }

void GameController::SetCanLoadGame(bool canLoad) { Prefs::Save("can_load_game", canLoad); }

void GameController::PlayClip(int clip) {
    if (mSound) GetScene().Audio().PlayOneShot(audioClip[static_cast<std::size_t>(clip)], 1.0f);
}

void GameController::LogMatchEvent(const char* action) {
    Notify<AnalyticsPort>(GetScene(), [this, action](AnalyticsPort& analytics) {
        // The game type's text is the event name, so changing ToString also changes what is
        // logged.
        analytics.LogEvent(ToString(gameType), "action", action);
    });
}

}  // namespace gsd
