/*
 * Drives the panel where the player picks a numbered variant or sets up a custom game in steps:
 * board, dice, options. The controls are found by name and wired at construction, and their
 * listeners write each choice to Prefs. Show loads the stored choices back into the controls with
 * mApplying raised, which keeps those listeners from saving what was just loaded. The stored
 * first-game flag decides the route: the first time the steps follow one another, later the board
 * and dice pages are side trips from the options. In multiplayer the panel lies over the lobby and
 * closes itself where single player goes on to the setup screen.
 */
#include "shell/GameVariantUI.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "board_ui/GameSetupUI.h"
#include "board_ui/ScreenUtil.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/MainMenuUI.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/UIController.h"

namespace gsd {

namespace {

// Pairs the name of a toggle with the Prefs key its state is saved under. The grace toggle is not
// in the table, because its listener also has to update the first-piece toggle.
struct OptionSwitch {
    const char* toggle;
    const char* key;
};

// The switches whose state is stored as it is, under the key of the same name.
constexpr OptionSwitch kSwitches[] = {
    {"CanPassTurnToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_CAN_PASS_TURN},
    {"CastleFieldsEnabledToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_CASTLE_FIELDS_ENABLED},
    {"TeamPlayToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_TEAM_PLAY},
    {"PieceNeedsCaptureToGoHomeToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_PIECE_NEEDS_CAPTURE_TO_GO_HOME},
    {"PieceCanGoMultipleTimesToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_PIECE_CAN_GO_MULTIPLE_TIMES},
    {"AllPiecesNeedsToBeOutOfHomeToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_ALL_PIECES_NEEDS_TO_BE_OUT_OF_HOME},
    {"GroupMoveOnlyWithDoubletToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_GROUP_MOVE_ONLY_WITH_DOUBLET},
    {"PieceGroupBlocksWayToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_PIECE_GROUP_BLOCKS_WAY},
    {"PiecesStartsOutsideHomeToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_PIECES_STARTS_OUTSIDE_HOME},
    {"FirstPieceEnterWithAnyThrowToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW},
    {"PieceCaptureBonusTurnToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_PIECE_CAPTURE_BONUS_TURN},
    {"DiceThrowBonusTurnToggle", GameVariantUI::CUSTOM_GAME_OPTIONS_DICE_THROW_BONUS_TURN},
};
constexpr const char* GRACE_TOGGLE = "PieceEnterOnlyWithGraceToggle";
constexpr const char* FIRST_PIECE_TOGGLE = "FirstPieceEnterWithAnyThrowToggle";
constexpr const char* MAX_PIECES_GROUP = "MaxPiecesOnField";
// These two numbers are what is stored as the movement direction, so changing them would change
// the meaning of saved settings.
constexpr int CLOCKWISE = 1;
constexpr int ANTICLOCKWISE = 2;

struct Direction {
    const char* toggle;
    int type;
};
constexpr Direction kDirections[] = {{"ClockwiseToggle", CLOCKWISE}, {"AnticlockwiseToggle", ANTICLOCKWISE}};

const UiColor kCheckBoxEnabled{0.0f, 0.0f, 0.0f, 1.0f};
const UiColor kCheckBoxLocked{0.5f, 0.5f, 0.5f, 1.0f};

// The content must have two children: the first holds the choices (direction, piece count, board,
// dice), the second the switches. InitUIPosition and the wiring address them by index, so a wrong
// scene is rejected here, at construction.
UiObject& OptionsContent(UiObject& options) {
    UiObject& scrollView = options.Require("ScrollView");
    UiObject* content = scrollView.Require<UiScrollView>().Content();
    if (!content || content->ChildCount() < 2)
        throw UiMissingObject(scrollView.Describe() + " has no content with the choices and the switches");
    return *content;
}

// The number after `prefix` in a control's name ("Variant11" is 11); none for another name.
std::optional<int> NumberAfter(std::string_view name, std::string_view prefix, std::string_view suffix = "") {
    // The strict size check demands at least one character between prefix and suffix and keeps the
    // two from overlapping. "Number4Toggle" leaves "4", while "NumberToggle" is refused.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest has to be a number that fits an int: for "Variant1b" the parse stops at the
    // b, short of the end, and gives none.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Each numbered button of the grid "Variants" below `screen` calls `action` with its number.
template <class Action>
void WireNumberedButtons(UiObject& screen, std::string_view prefix, Action action) {
    UiObject& variants = screen.Require("Variants");
    for (std::size_t i = 0; i < variants.ChildCount(); ++i) {
        UiObject& button = variants.Child(i);
        // Children without a number, such as "CustomGame" among the variants, are passed over here
        // and wired by name elsewhere. The number is copied into the listener, as the local is
        // gone when the click comes.
        if (const std::optional<int> number = NumberAfter(button.Name(), prefix))
            button.Require<UiButton>().OnClick().AddListener([action, value = *number] { action(value); });
    }
}

// At least one column is kept, because an empty grid in landscape would ask for zero.
void SetGridColumns(UiObject& screen, int columns) {
    screen.Require("Variants").Require<UiGridLayoutGroup>().columns = columns < 1 ? 1 : columns;
}

// Counts all children of the grid, including those without a number, since they take up a cell
// too.
int ButtonCount(UiObject& screen) { return static_cast<int>(screen.Require("Variants").ChildCount()); }

}  // namespace

GameVariantUI::GameVariantUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, PANEL)),
      customGameOptions(OptionsContent(panel.Require("CustomGame/Options"))),
      mMain(panel.Require("Main")),
      mCustomGame(panel.Require("CustomGame")),
      mBoard(mCustomGame.Require("Board")),
      mDice(mCustomGame.Require("Dice")),
      mOptions(mCustomGame.Require("Options")),
      mLoadGameButton(panel.Require("LoadGameButton")) {
    // The result is not needed yet; asking for the header now reveals a missing one at
    // construction instead of later, when InitLoadGameButton moves it.
    mMain.Require("Header");
    WireBackButton(panel);
    WireVariantButtons();
    WireOptionControls();
}

GameVariantUI::~GameVariantUI() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<GameVariantScreen>(this);
}

void GameVariantUI::Awake() {
    // Registered under the concrete type and under the GameVariantScreen interface; the destructor
    // has to withdraw both.
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<GameVariantScreen>(this);
}

void GameVariantUI::OnEnable() {
    EventHandler& events = EventHandler::Of(GetScene());
    mOrientationSubscription = events.onScreenOrientationChanged.Subscribe([this](ScreenUtil::Orientation) {
        // A hidden panel is skipped because Show lays it out again before the player uses it.
        if (panel.ActiveInHierarchy()) InitUIPosition();
    });
    mBannerSubscription = events.onAdBannerVisibilityChanged.Subscribe([this](bool) { InitOffsetPosition(); });
}

void GameVariantUI::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
}

void GameVariantUI::WireVariantButtons() {
    UiObject& variants = mMain.Require("Variants");
    for (std::size_t i = 0; i < variants.ChildCount(); ++i) {
        UiObject& button = variants.Child(i);
        const std::optional<int> number = NumberAfter(button.Name(), "Variant");
        if (!number) continue;
        const UiText* caption = button.FindByName("Text") ? button.FindByName("Text")->Get<UiText>() : nullptr;
        // Keeps the captions by number for GetVariantName. A button without a caption gets an
        // empty name, the same answer GetVariantName gives for an unknown number.
        mVariants[*number] = caption ? caption->PlainText() : "";
    }
    WireNumberedButtons(mMain, "Variant", [this](int variant) { OnVariantSelected(variant); });
    OnClick(mMain, "Variants/CustomGame", [this] { CustomGameClick(); });
    WireNumberedButtons(mBoard, "Board", [this](int type) { CustomGameBoardClick(type); });
    WireNumberedButtons(mDice, "Dice", [this](int type) { CustomGameDiceClick(type); });
    OnClick(mOptions, "DoneButton", [this] { CustomGameOptionsDone(); });
}

void GameVariantUI::WireOptionControls() {
    UiObject& choices = customGameOptions.Child(0);
    for (const Direction& direction : kDirections) {
        UiToggle& choice = choices.Require("MovementDirection").Require(direction.toggle).Require<UiToggle>();
        choice.OnValueChanged().AddListener([this, type = direction.type](bool on) {
            // Acts on the toggle that turns on. The one turning off in exchange reports false, and
            // saving on that as well could store the direction just left.
            if (on) MovementDirectionChange(type);
        });
    }
    UiObject& maxPieces = choices.Require(MAX_PIECES_GROUP);
    for (std::size_t i = 0; i < maxPieces.ChildCount(); ++i) {
        const std::optional<int> count = NumberAfter(maxPieces.Child(i).Name(), "Number", "Toggle");
        // Children of the group that are not named like "Number2Toggle" are not choices and get no
        // listener.
        if (!count) continue;
        maxPieces.Child(i).Require<UiToggle>().OnValueChanged().AddListener([this, value = *count](bool on) {
            if (on) MaxPiecesOnFieldChange(value);
        });
    }
    OnClick(choices, "BoardSelection", [this] { ShowCustomGameBoardSelection(); });
    OnClick(choices, "DiceSelection", [this] { ShowCustomGameDiceSelection(); });
    for (const OptionSwitch& option : kSwitches) {
        Toggle(option.toggle).OnValueChanged().AddListener([this, key = option.key](bool on) {
            // The guard separates a change by the player from one made while the controls are
            // being filled from the store.
            if (!mApplying) Prefs::Save(key, on);
        });
    }
    Toggle(GRACE_TOGGLE).OnValueChanged().AddListener([this](bool) {
        if (!mApplying) PieceEnterOnlyWithGraceChange();
    });
}

// Throws when the toggle is missing, with its name in the message, so callers can use the
// reference without a check.
UiToggle& GameVariantUI::Toggle(const char* name) const {
    UiObject* toggle = customGameOptions.FindByName(name);
    if (!toggle) throw UiMissingObject(customGameOptions.Describe() + " has no toggle \"" + name + "\"");
    return toggle->Require<UiToggle>();
}

// Without a game controller the answer is false, so the panel then follows the single-player
// route.
bool GameVariantUI::IsMultiplayer() const {
    const auto* game = GetScene().Find<GameController>();
    return game && game->gameType == GameController::GameType::Multiplayer;
}

void GameVariantUI::ShowSetup() {
    if (auto* setup = GameSetupUI::Instance()) setup->Show();
}

// --- visibility

bool GameVariantUI::isCustomGameBoardVisible() const { return mBoard.ActiveInHierarchy(); }
// Asks for the state in the hierarchy, so a step left active below a hidden mCustomGame does not
// count as visible. WalkBack needs this to recognise the main page.
bool GameVariantUI::isCustomGameDiceVisible() const { return mDice.ActiveInHierarchy(); }
bool GameVariantUI::isCustomGameOptionsVisible() const { return mOptions.ActiveInHierarchy(); }
// True until a single-player custom game has been through its options once; the flag is stored, so
// it survives a restart.
bool GameVariantUI::isFirstCustomGame() { return Prefs::Load(PREF_IS_FIRST_CUSTOM_GAME, true); }

void GameVariantUI::SetMainScreenVisibility(bool visible) { mMain.SetActive(visible); }
void GameVariantUI::SetCustomGameScreenVisibility(bool visible) { mCustomGame.SetActive(visible); }
void GameVariantUI::SetCustomGameBoardVisibility(bool visible) { mBoard.SetActive(visible); }
void GameVariantUI::SetCustomGameDiceVisibility(bool visible) { mDice.SetActive(visible); }
void GameVariantUI::SetCustomGameOptionsVisibility(bool visible) { mOptions.SetActive(visible); }

// --- the variants

void GameVariantUI::Show() {
    if (IsMultiplayer())
        panel.SetActive(true);  // on top of the lobby, which stays open beneath
    else if (auto* controller = UIController::Instance())
        controller->ShowPanel(panel);
    // Needed on each opening, because orientation changes were ignored while the panel was hidden.
    InitUIPosition();
    InitOffsetPosition();
    InitLoadGameButton();
    mMain.SetActive(true);
    mCustomGame.SetActive(false);
    mOptions.SetActive(false);
    SetCustomGameOptions();
}

std::string GameVariantUI::GetVariantName(int variant) const {
    const auto it = mVariants.find(variant);
    return it == mVariants.end() ? std::string() : it->second;
}

void GameVariantUI::OnVariantSelected(int variant) {
    if (!IsMultiplayer()) {
        ShowSetup();
        return;
    }
    // The match is told of the choice and the panel closes, which uncovers the lobby beneath it.
    // Without a match the panel still closes.
    if (auto* match = GetScene().Find<Multiplayer>()) match->OnChangeGameVariant(variant);
    panel.SetActive(false);
}

// --- the custom game

void GameVariantUI::CustomGameClick() {
    HideLoadGameButton();
    // In single player a returning player goes straight to the setup, since the choices are
    // already stored. Multiplayer goes through the pages here each time.
    if (!IsMultiplayer() && !isFirstCustomGame()) {
        ShowSetup();
        return;
    }
    // An earlier visit may have left a step active. All are hidden first so that exactly one is
    // open, as WalkBack acts on the first visible step it finds.
    for (std::size_t i = 0; i < mCustomGame.ChildCount(); ++i) mCustomGame.Child(i).SetActive(false);
    mMain.SetActive(false);
    mCustomGame.SetActive(true);
    mBoard.SetActive(true);
}

void GameVariantUI::CustomGameBoardClick(int type) {
    // Saved at once, not at the end of the steps, so the choice stays stored even if the player
    // walks back. The first time the dice page follows; later this page was reached from the
    // options or replaces the dice step, so the options follow.
    Prefs::Save(CUSTOM_GAME_OPTIONS_BOARD_TYPE, type);
    mBoard.SetActive(false);
    (isFirstCustomGame() ? mDice : mOptions).SetActive(true);
}

void GameVariantUI::CustomGameDiceClick(int type) {
    Prefs::Save(CUSTOM_GAME_OPTIONS_DICE_TYPE, type);
    mDice.SetActive(false);
    mOptions.SetActive(true);
}

void GameVariantUI::CustomGameOptionsDone() {
    mOptions.SetActive(false);
    // Leaves before the first-game flag is touched, so finishing the options in multiplayer does
    // not count as the first custom game.
    if (IsMultiplayer()) {
        panel.SetActive(false);
        return;
    }
    ShowSetup();
    if (!isFirstCustomGame()) return;
    UiObject& choices = customGameOptions.Child(0);
    // Both entries were hidden during the first run, when the board and dice pages came up by
    // themselves. From now on they are the way back to those pages, so they appear together with
    // the change of the flag.
    choices.Require("BoardSelection").SetActive(true);
    choices.Require("DiceSelection").SetActive(true);
    Prefs::Save(PREF_IS_FIRST_CUSTOM_GAME, false);
}

void GameVariantUI::ShowCustomGameOptions() {
    if (auto* controller = UIController::Instance()) controller->ShowPanel(panel);
    mMain.SetActive(false);
    mCustomGame.SetActive(true);
    mOptions.SetActive(true);
}

void GameVariantUI::ShowCustomGameBoardSelection() {
    mOptions.SetActive(false);
    mBoard.SetActive(true);
}

void GameVariantUI::ShowCustomGameDiceSelection() {
    mOptions.SetActive(false);
    mDice.SetActive(true);
}

void GameVariantUI::SetToggleFromStore(const char* toggle, const char* key, bool defaultValue) {
    Toggle(toggle).SetIsOn(Prefs::Load(key, defaultValue));
}

// Fills the controls from Prefs, with a default for each value not stored yet. mApplying has to be
// up before the first SetIsOn and stay up to the last, or the listeners would treat the loaded
// values as the player's changes.
void GameVariantUI::SetCustomGameOptions() {
    mApplying = true;
    UiObject& choices = customGameOptions.Child(0);
    // Any stored value other than 2 counts as clockwise, so an unknown number still selects one of
    // the two toggles.
    const bool anticlockwise = Prefs::Load(CUSTOM_GAME_OPTIONS_MOVEMENT_DIRECTION, CLOCKWISE) == ANTICLOCKWISE;
    choices.Require(anticlockwise ? "MovementDirection/AnticlockwiseToggle" : "MovementDirection/ClockwiseToggle")
        .Require<UiToggle>()
        .SetIsOn(true);
    const int maxPieces = Prefs::Load(CUSTOM_GAME_OPTIONS_MAX_PIECES_ON_FIELD, 1);
    // A stored count of 3 selects "Number3Toggle". A count with no such toggle changes nothing in
    // the group.
    if (UiObject* count = choices.Require(MAX_PIECES_GROUP).Find("Number" + std::to_string(maxPieces) + "Toggle"))
        count->Require<UiToggle>().SetIsOn(true);
    // Hidden until the first custom game is done, because the first run leads through both pages
    // anyway.
    choices.Require("BoardSelection").SetActive(!isFirstCustomGame());
    choices.Require("DiceSelection").SetActive(!isFirstCustomGame());
    SetToggleFromStore("CanPassTurnToggle", CUSTOM_GAME_OPTIONS_CAN_PASS_TURN, false);
    SetToggleFromStore("PieceGroupBlocksWayToggle", CUSTOM_GAME_OPTIONS_PIECE_GROUP_BLOCKS_WAY, false);
    SetToggleFromStore("PiecesStartsOutsideHomeToggle", CUSTOM_GAME_OPTIONS_PIECES_STARTS_OUTSIDE_HOME, false);
    SetToggleFromStore(GRACE_TOGGLE, CUSTOM_GAME_OPTIONS_PIECE_ENTER_ONLY_WITH_GRACE, false);
    SetToggleFromStore(FIRST_PIECE_TOGGLE, CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW, true);
    // Called by hand because the listener of the grace toggle is muted by mApplying. It has to
    // follow both toggles above: it reads the first and has the last word on the state of the
    // second.
    PieceEnterOnlyWithGraceChange();
    SetToggleFromStore("PieceCaptureBonusTurnToggle", CUSTOM_GAME_OPTIONS_PIECE_CAPTURE_BONUS_TURN, false);
    SetToggleFromStore("DiceThrowBonusTurnToggle", CUSTOM_GAME_OPTIONS_DICE_THROW_BONUS_TURN, false);
    mApplying = false;
}

void GameVariantUI::MovementDirectionChange(int type) {
    if (!mApplying) Prefs::Save(CUSTOM_GAME_OPTIONS_MOVEMENT_DIRECTION, type);
}

void GameVariantUI::MaxPiecesOnFieldChange(int count) {
    if (!mApplying) Prefs::Save(CUSTOM_GAME_OPTIONS_MAX_PIECES_ON_FIELD, count);
}

// Ties the first-piece toggle to the grace toggle. With grace off, the first-piece toggle is shown
// as on and locked; with grace on, it can be changed and shows the stored choice. If that choice
// is off, switching grace off shows it as on, and switching grace on again brings back off.
void GameVariantUI::PieceEnterOnlyWithGraceChange() {
    const bool grace = Toggle(GRACE_TOGGLE).IsOn();
    UiToggle& firstPiece = Toggle(FIRST_PIECE_TOGGLE);
    // The forced state must not be saved over the player's own choice, so the listeners are muted
    // around SetIsOn. The previous value is put back instead of false, because
    // SetCustomGameOptions calls this with the flag already up and has more toggles to set.
    const bool applying = mApplying;
    mApplying = true;
    firstPiece.SetIsOn(grace ? Prefs::Load(CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW, false) : true);
    mApplying = applying;
    firstPiece.SetInteractable(grace);
    // The box is optional: without the child or its image the toggle is still locked, it just
    // keeps its colour.
    if (UiObject* box = firstPiece.Owner().Find("Background")) {
        if (auto* picture = box->Get<UiImage>()) {
            picture->SetRaycastTarget(grace);
            picture->SetColor(grace ? kCheckBoxEnabled : kCheckBoxLocked);
        }
    }
    // Not guarded by mApplying: when called while the controls are being filled, it writes back
    // the value just loaded.
    Prefs::Save(CUSTOM_GAME_OPTIONS_PIECE_ENTER_ONLY_WITH_GRACE, grace);
}

// --- layout

void GameVariantUI::InitUIPosition() {
    // Landscape puts the variants and boards in one row, portrait puts them in one column. The
    // options content follows: choices and switches stand side by side in landscape, at x -500 and
    // 400, and one below the other in portrait, at y -385 and -1275, which takes a taller content.
    const bool landscape = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Landscape;
    SetGridColumns(mMain, landscape ? ButtonCount(mMain) : 1);
    SetGridColumns(mBoard, landscape ? ButtonCount(mBoard) : 1);
    // The dice go into two rows in landscape, rounded up so that an odd count still fits: 5
    // buttons give (5 + 1) / 2 = 3 columns, filled with 3 and 2.
    SetGridColumns(mDice, landscape ? (ButtonCount(mDice) + 1) / 2 : 1);
    customGameOptions.RectTransform().sizeDelta = landscape ? Vector2{0.0f, 1200.0f} : Vector2{0.0f, 2000.0f};
    customGameOptions.Child(0).RectTransform().anchoredPosition =
        landscape ? Vector2{-500.0f, -440.0f} : Vector2{0.0f, -385.0f};
    customGameOptions.Child(1).RectTransform().anchoredPosition =
        landscape ? Vector2{400.0f, -475.0f} : Vector2{0.0f, -1275.0f};
}

void GameVariantUI::InitOffsetPosition() {
    const bool landscape = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Landscape;
    const auto* ads = GetScene().Find<AdsPort>();
    const auto* controller = UIController::Instance();
    // Raises the lower edge of the options list above the ad banner in landscape. Dividing by the
    // canvas scale turns the banner height into canvas units: 150 at a scale of 1.5 lifts by 100.
    // In all other cases the lift is zero, which also takes back an earlier one.
    float lift = 0.0f;
    if (landscape && ads && controller && ads->IsBannerVisible())
        lift = static_cast<float>(ads->BannerHeight()) / controller->canvasScaler();
    mOptions.Require("ScrollView").RectTransform().SetOffsetMin({0.0f, lift});
}

void GameVariantUI::InitLoadGameButton() {
    const auto* game = GetScene().Find<GameController>();
    // Offered just in single player and when there is a game to load; without a controller the
    // button is hidden.
    const bool visible = game && game->CanLoadGame() && game->gameType == GameController::GameType::Singleplayer;
    mLoadGameButton.SetActive(visible);
    // In portrait the header moves 47 units to the left while the button is shown, to make room
    // for it, and returns to the middle otherwise. In landscape its position is left alone.
    if (ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait)
        mMain.Require("Header").RectTransform().anchoredPosition =
            visible ? Vector2{-47.0f, -100.0f} : Vector2{0.0f, -100.0f};
}

void GameVariantUI::HideLoadGameButton() { mLoadGameButton.SetActive(false); }

// --- the back key

void GameVariantUI::WalkBack() {
    if (IsMultiplayer()) {
        Multiplayer* match = GetScene().Find<Multiplayer>();
        // In an online match, going back means leaving the match, and the panel is not closed
        // here. In any other multiplayer game the panel just closes over the lobby.
        if (match && match->technology == MultiplayerMatch::Technology::Online) {
            match->LeaveMatch();
            return;
        }
        panel.SetActive(false);
        return;
    }
    // Retraces the way the player came. In the first run that is options to dice, dice to board,
    // board to the main page. Later the board and dice pages lead back to the options, and the
    // options lead to the setup.
    const bool first = isFirstCustomGame();
    if (isCustomGameBoardVisible()) {
        SetCustomGameBoardVisibility(false);
        first ? SetMainScreenVisibility(true) : SetCustomGameOptionsVisibility(true);
    } else if (isCustomGameDiceVisible()) {
        SetCustomGameDiceVisibility(false);
        first ? SetCustomGameBoardVisibility(true) : SetCustomGameOptionsVisibility(true);
    } else if (isCustomGameOptionsVisible()) {
        SetCustomGameOptionsVisibility(false);
        if (first)
            SetCustomGameDiceVisibility(true);
        else
            ShowSetup();
    } else if (auto* menu = MainMenuUI::Instance()) {
        menu->Show();
    }
}

}  // namespace gsd
