#pragma once

#include <map>
#include <string>

#include "multiplayer/MatchHooks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;
class UiToggle;

// The game variants and a three-step custom-game editor (board, dice, options). The host of a
// Bluetooth or Wi-Fi lobby opens it on top of the lobby to choose the variant of the match. The
// custom-game options are stored and shown back; the naval game plays the same whatever they say.
//
// Scene: under "Main"/"Variants" a button per variant named "Variant" + its number, whose text is
// the variant's name, and "CustomGame"; the board and dice choices are buttons "Board" + type and
// "Dice" + type; the options end with "DoneButton".
//
// Registered in its scene as itself and as the game variant screen.
class GameVariantUI : public Component, public GameVariantScreen {
public:
    static constexpr const char* PANEL = "GameVariantsPanel";
    static constexpr const char* CUSTOM_GAME_OPTIONS_BOARD_TYPE = "custom_game_options_board_type";
    static constexpr const char* CUSTOM_GAME_OPTIONS_DICE_TYPE = "custom_game_options_dice_type";
    static constexpr const char* CUSTOM_GAME_OPTIONS_MOVEMENT_DIRECTION = "custom_game_options_movement_direction";
    static constexpr const char* CUSTOM_GAME_OPTIONS_MAX_PIECES_ON_FIELD = "custom_game_options_max_pieces_on_field";
    static constexpr const char* CUSTOM_GAME_OPTIONS_CAN_PASS_TURN = "custom_game_options_can_pass_turn";
    static constexpr const char* CUSTOM_GAME_OPTIONS_CASTLE_FIELDS_ENABLED =
        "custom_game_options_castle_fields_enabled";
    static constexpr const char* CUSTOM_GAME_OPTIONS_TEAM_PLAY = "custom_game_options_team_play";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECE_NEEDS_CAPTURE_TO_GO_HOME =
        "custom_game_options_piece_needs_capture_to_go_home";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECE_CAN_GO_MULTIPLE_TIMES =
        "custom_game_options_piece_can_go_multiple_times";
    static constexpr const char* CUSTOM_GAME_OPTIONS_ALL_PIECES_NEEDS_TO_BE_OUT_OF_HOME =
        "custom_game_options_all_pieces_needs_to_be_out_of_home";
    static constexpr const char* CUSTOM_GAME_OPTIONS_GROUP_MOVE_ONLY_WITH_DOUBLET =
        "custom_game_options_group_move_only_with_doublet";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECE_GROUP_BLOCKS_WAY =
        "custom_game_options_piece_group_blocks_way";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECES_STARTS_OUTSIDE_HOME =
        "custom_game_options_pieces_starts_outside_home";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECE_ENTER_ONLY_WITH_GRACE =
        "custom_game_options_piece_enter_only_with_grace";
    static constexpr const char* CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW =
        "custom_game_options_first_piece_enter_with_any_throw";
    static constexpr const char* CUSTOM_GAME_OPTIONS_PIECE_CAPTURE_BONUS_TURN =
        "custom_game_options_piece_capture_bonus_turn";
    static constexpr const char* CUSTOM_GAME_OPTIONS_DICE_THROW_BONUS_TURN =
        "custom_game_options_dice_throw_bonus_turn";
    static constexpr const char* PREF_IS_FIRST_CUSTOM_GAME = "is_first_custom_game";

    // "GameVariantsPanel" is found under the first child of `sceneObject`.
    explicit GameVariantUI(UiObject& sceneObject);
    ~GameVariantUI() override;

    static GameVariantUI* Instance() { return CurrentInstance<GameVariantUI>(); }

    UiObject& panel;
    // The options content: its first child holds the choices, its second the switches.
    UiObject& customGameOptions;

    bool isCustomGameBoardVisible() const;
    bool isCustomGameDiceVisible() const;
    bool isCustomGameOptionsVisible() const;
    static bool isFirstCustomGame();

    void SetMainScreenVisibility(bool visible);
    void SetCustomGameScreenVisibility(bool visible);
    void SetCustomGameBoardVisibility(bool visible);
    void SetCustomGameDiceVisibility(bool visible);
    void SetCustomGameOptionsVisibility(bool visible);

    // GameVariantScreen
    void Show() override;
    std::string GetVariantName(int variant) const override;

    void OnVariantSelected(int variant);
    void CustomGameClick();
    void CustomGameBoardClick(int type);
    void CustomGameDiceClick(int type);
    void CustomGameOptionsDone();
    void ShowCustomGameOptions();
    void ShowCustomGameBoardSelection();
    void ShowCustomGameDiceSelection();
    // Sets the option controls from the stored options.
    void SetCustomGameOptions();
    void MovementDirectionChange(int type);
    void MaxPiecesOnFieldChange(int count);
    // The first piece's rule only matters while entering needs grace: otherwise it is shown on and
    // locked.
    void PieceEnterOnlyWithGraceChange();

    void InitUIPosition();
    void InitOffsetPosition();
    void InitLoadGameButton();
    void HideLoadGameButton();

    // The back key while the screen is shown: a step back through the editor, or out.
    void WalkBack();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void WireVariantButtons();
    void WireOptionControls();
    UiToggle& Toggle(const char* name) const;
    bool IsMultiplayer() const;
    static void ShowSetup();
    void SetToggleFromStore(const char* toggle, const char* key, bool defaultValue);

    UiObject& mMain;
    UiObject& mCustomGame;
    UiObject& mBoard;
    UiObject& mDice;
    UiObject& mOptions;
    UiObject& mLoadGameButton;
    std::map<int, std::string> mVariants;
    // Set while the controls are being set from the store or forced: their changes are not choices.
    bool mApplying = false;
    int mOrientationSubscription = 0;
    int mBannerSubscription = 0;
};

}  // namespace gsd
