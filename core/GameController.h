#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/ComputerOpponent.h"
#include "core/Countdown.h"
#include "core/ProbabilityOpponent.h"
#include "core/Ship.h"
#include "core/SquareGrid.h"
#include "platform/audio/AudioOutput.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include "platform/gui/Texture.h"

namespace gsd {

// Runs one match: both fleets and grids, whose turn it is, each shot, the turn hand-over, the
// computer opponent, the end of the match and its statistics, and the entry points through which
// the multiplayer layer feeds the opponent's placement and shots.
class GameController : public Component {
public:
    enum class GameState { Menu = 0, Setup = 1, Running = 2, Ended = 3 };
    enum class GameType { Singleplayer = 0, Multiplayer = 1 };
    enum class GameResultType { Win = 0, Lose = 1 };
    enum class GameTheme { Normal = 0, White = 1 };
    enum class CameraView { TwoDimensional = 0, ThreeDimensional = 1 };
    enum class ComputerLevel { Standard = 0, Hard = 1 };
    using Direction = ComputerOpponent::Direction;

    static constexpr int SQUARE_EMPTY = 0;
    static constexpr int SQUARE_HIT = 1;
    static constexpr int SQUARE_MISS = 2;
    static constexpr int SQUARE_MISS_2 = 3;
    static constexpr int SQUARE_DESTROYED = 4;
    static constexpr int SQUARE_HIGHLIGHT = 5;
    static constexpr const char* PREF_SOUND = "pref_sound";
    // 1: the computer plays the hard level; anything else: standard.
    static constexpr const char* PREF_COMPUTER_LEVEL = "settings_computer_level";
    // The ship types of a fleet, in fleet order (ids 1 to 6).
    static constexpr std::array<int, 6> FLEET_TYPES{Ship::TYPE1, Ship::TYPE2, Ship::TYPE3,
                                                    Ship::TYPE3, Ship::TYPE4, Ship::TYPE4};

    // Sound clips, in the order of `audioClip`.
    enum Clip { CLIP_MISS = 0, CLIP_HIT = 1, CLIP_HIT_2 = 2, CLIP_WIN = 3, CLIP_LOSE = 4 };

    static GameController* Instance() { return CurrentInstance<GameController>(); }

    ~GameController() override;

    // --- state (public where other parts read or set it directly)
    GameState gameState = GameState::Menu;
    GameType gameType = GameType::Singleplayer;
    CameraView cameraView = CameraView::TwoDimensional;
    std::vector<Ship> ships;
    std::vector<Ship> opponentShips;
    SquareGrid mySquareState;
    SquareGrid opponentSquareState;
    int myGridOffsetX = 0;
    int myGridOffsetY = 0;
    int opponentGridOffsetX = 0;
    int opponentGridOffsetY = 0;
    int currentPlayer = 1;
    int round = 1;
    bool clickEnabled = false;
    bool lastShotHit = false;
    float time = 0.0f;
    std::array<std::string, 2> playersName;
    Countdown gameFinishedCountdown{false, 1.0f};
    Countdown nextPlayerCountdown{false, 0.7f};
    Countdown execAICountdown{false, 0.7f};
    ComputerLevel computerLevel = ComputerLevel::Standard;  // read from the preferences at match start
    ComputerOpponent ai;  // the standard level: aiPossibleTargets, aiHits, aiSkipHits
    ProbabilityOpponent hardAi{FleetSizes()};

    // Scene assets.
    TextureArray ship5HTex{}, ship5VTex{}, ship4HTex{}, ship4VTex{}, ship3HTex{}, ship3VTex{}, ship2HTex{},
        ship2VTex{};
    std::array<AudioClip, 5> audioClip{
        AudioClip{"miss"}, AudioClip{"hit"}, AudioClip{"hit2"}, AudioClip{"win"}, AudioClip{"lose"}};

    // --- properties
    GameResultType GameResult() const { return gameResult; }
    GameTheme Theme() const { return mGameTheme; }
    void SetTheme(GameTheme theme);
    int SquareSize() const { return mBoard.squareSize; }
    int GridSize() const { return mBoard.gridSize; }
    int MyPlayer() const { return myPlayer; }
    void SetMyPlayer(int player) { myPlayer = player; }
    int OpponentPlayer() const { return myPlayer == 1 ? 2 : 1; }
    bool IsAI() const { return gameType == GameType::Singleplayer && currentPlayer == 2; }
    int ShotMissCount() const { return shotMissCount; }
    int ShotHitCount() const { return shotHitCount; }
    int OpponentShotMissCount() const { return opponentShotMissCount; }
    int OpponentShotHitCount() const { return opponentShotHitCount; }
    bool Sound() const { return mSound; }
    void SetSound(bool sound);
    bool IgnoreInput() const { return mIgnoreInput; }
    void SetIgnoreInput(bool ignore) { mIgnoreInput = ignore; }
    int GameVariant() const { return mGameVariant; }
    void SetGameVariant(int variant) { mGameVariant = variant; }
    bool CanLoadGame() const;
    void SetCanLoadGame(bool canLoad);
    float ElapsedTime() const { return mElapsedTime; }

    // --- set-up and flow
    void InitVars();
    void Clear();
    void StartGame();
    void Rematch();

    // --- turns and shots
    void FireOnPosition(int row, int col, std::vector<Ship>& fleet, SquareGrid& squareState, int player);
    void AfterMove();
    void NextPlayer();
    bool CheckGameFinished();
    // A press on a square of the opponent's grid: fires when the local player may fire there now.
    bool OnOpponentSquarePressed(int row, int col);
    bool QuitDialogShown() const;

    // --- multiplayer entry points; each refuses data outside the grid or fleet (false, reported)
    bool MultiplayerSetOpponentShip(int id, int row, int col, int orientation);
    bool MultiplayerShotOnPosition(int row, int col);
    void MultiplayerPlayerDisconneted(const std::string& playerId);

    // --- names and time
    void SetPlayerName(int player, const std::string& name);
    std::string GetOpponentName() const;
    std::string ProcessTime() const;

    // --- layout
    void SetGridLayout();
    void HandleScreenOrientationChanged(int orientation);
    void HandleAdBannerVisibilityChanged(bool visible);

    // --- statistics and reports
    void SaveStats();
    void UpdateLeaderboard(int points);
    std::string GetGameInformation() const;

    // --- fleets
    const Ship* GetShipByType(int type) const;
    std::vector<std::pair<int, int>> GetRemainingShips(int player) const;  // (type, afloat) in fleet order

    // --- placement
    void CreateShips();
    void CreateOpponentShips();
    void InitShipsPosition(int player);
    void ShipPlacementVector(Ship& ship, Vector2 position, bool confirm);
    std::vector<Vector2> GetShipTmpPositions(const Ship& ship, int startRow, int startCol) const;
    bool IsPositionAvailable(const Ship& currentShip, int row, int col) const;
    void PlaceShip(Ship& ship, int startRow, int startCol, int offsetX, int offsetY);
    void HighlightSquares(const Ship& ship, int startRow, int startCol);
    void ChangeShipOrientationIfPossible(Ship& ship);
    void ResetShips();
    void DeployRandomShipsPosition();
    void AIDeployShips();
    void CreateShipPosition(Ship& ship, std::vector<Ship>& fleet, int offsetX, int offsetY);
    void ResetGrid();
    bool AllShipsPlaced() const;

    // --- computer opponent
    void AI();
    void AIFireOnPosition(int row, int col);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    static std::array<int, FLEET_TYPES.size()> FleetSizes();
    std::vector<Ship> BuildFleet() const;
    // The strategy of the level being played.
    ComputerStrategy& Computer();
    void PlayClip(int clip);
    void LogMatchEvent(const char* action);
    bool IsMultiplayer() const { return gameType == GameType::Multiplayer; }
    // Whether a shot of the multiplayer opponent may be applied now.
    bool OpponentMayFire();
    // A single-player match needs a deployed computer fleet, whatever built the fleets last.
    void EnsureComputerFleet();
    // The grids laid out for the screen as it is now, every ship moved with its grid or to its dock.
    void LayOutBoardAndFleets();
    // A window may change size without turning: every change of size lays the board out again.
    void FollowScreenSize();

    BoardMetrics mBoard;
    GameResultType gameResult = GameResultType::Win;
    GameTheme mGameTheme = GameTheme::Normal;
    int myPlayer = 1;
    int shotMissCount = 0;
    int shotHitCount = 0;
    int opponentShotMissCount = 0;
    int opponentShotHitCount = 0;
    bool mSound = true;
    bool mIgnoreInput = false;
    bool mGameLoaded = false;
    int mGameVariant = 0;
    int mStartedSingleplayerGamesCount = 0;
    int mStartedMultiplayerGamesCount = 0;
    float mElapsedTime = 0.0f;
    int mLayoutWidth = 0;  // the screen size SetGridLayout last laid the board out for
    int mLayoutHeight = 0;
    int mOrientationSubscription = 0;
    int mBannerSubscription = 0;
};

const char* ToString(GameController::GameState state);
const char* ToString(GameController::GameType type);

}  // namespace gsd
