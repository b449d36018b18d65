/*
 * Walks the game variant screen and its custom game editor by clicks, toggles and the back key,
 * and checks the visible step, the active panel and the stored options. The editor goes from board
 * to dice to options the first time; a stored flag makes later custom games skip straight to the
 * set-up. Preferences belong to the running scene, so a test that needs stored values creates the
 * scene, saves them and then adds the screens.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiSelectables.h"
#include "shell/GameVariantUI.h"
#include "shell/Prefs.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

using V = GameVariantUI;

class GameVariantUITest : public ShellScreensTest {
protected:
    // Adds the variant screen to the fixture's own screens; the frame lets it start before a test
    // uses it.
    void StartWithVariants() {
        Start();
        variants = &scene->AddComponent<GameVariantUI>(tree.Require("UI"));
        Frame();
    }
    // Searches by name at whatever depth and follows the result unchecked, so the name must exist
    // under the options.
    UiToggle& Toggle(const char* name) { return variants->customGameOptions.FindByName(name)->Require<UiToggle>(); }
    bool Visible(const char* path) { return Canvas().Require("GameVariantsPanel").Require(path).ActiveInHierarchy(); }
    // Which step of the editor shows: "Main", "Board", "Dice", "Options", or "" for none.
    std::string Step() {
        if (Visible("Main")) return "Main";
        for (const char* step : {"Board", "Dice", "Options"})
            if (variants->panel.Require("CustomGame").Require(step).ActiveInHierarchy()) return step;
        return "";
    }

    GameVariantUI* variants = nullptr;
};

TEST_F(GameVariantUITest, TheFirstCustomGameWalksEveryStepAndTheNextGoesStraightToTheSetUp) {
    StartWithVariants();
    variants->Show();
    EXPECT_EQ(controller->ActivePanel(), &variants->panel);
    EXPECT_EQ(Step(), "Main");
    Click("GameVariantsPanel/Main/Variants/CustomGame");
    EXPECT_EQ(Step(), "Board");
    Click("GameVariantsPanel/CustomGame/Board/Variants/Board2");
    EXPECT_EQ(Step(), "Dice");
    Click("GameVariantsPanel/CustomGame/Dice/Variants/Dice1");
    EXPECT_EQ(Step(), "Options");
    // On the first walk the player has just chosen board and dice, so the options do not offer
    // them again.
    EXPECT_FALSE(Visible("CustomGame/Options/ScrollView/Viewport/Content/Choices/BoardSelection"));
    Click("GameVariantsPanel/CustomGame/Options/DoneButton");
    EXPECT_EQ(controller->ActivePanel(), &setup->panel);
    // Board2 is stored as 2 and Dice1 as 1; the fallback 0 matches neither, so a missing value
    // fails.
    EXPECT_EQ(Prefs::Load(V::CUSTOM_GAME_OPTIONS_BOARD_TYPE, 0), 2);
    EXPECT_EQ(Prefs::Load(V::CUSTOM_GAME_OPTIONS_DICE_TYPE, 0), 1);
    EXPECT_FALSE(V::isFirstCustomGame());

    variants->Show();
    EXPECT_TRUE(variants->customGameOptions.Require("Choices/BoardSelection").ActiveSelf())
        << "later custom games reach the board and dice from the options";
    // The same button as before, but the first-game flag is now off, so no step of the editor is
    // shown.
    Click("GameVariantsPanel/Main/Variants/CustomGame");
    EXPECT_EQ(controller->ActivePanel(), &setup->panel);
}

TEST_F(GameVariantUITest, TheOptionsShowWhatIsStoredAndStoreOnlyWhatThePlayerChanges) {
    CreateScene();
    // Saved before the screens exist, so what they show can come just from the store: 2 is
    // anticlockwise, and 3 selects the third number toggle.
    Prefs::Save(V::CUSTOM_GAME_OPTIONS_MOVEMENT_DIRECTION, 2);
    Prefs::Save(V::CUSTOM_GAME_OPTIONS_MAX_PIECES_ON_FIELD, 3);
    Prefs::Save(V::CUSTOM_GAME_OPTIONS_CAN_PASS_TURN, true);
    AddScreens();
    variants = &scene->AddComponent<GameVariantUI>(tree.Require("UI"));
    variants->Show();
    EXPECT_TRUE(Toggle("AnticlockwiseToggle").IsOn());
    EXPECT_FALSE(Toggle("ClockwiseToggle").IsOn());
    EXPECT_TRUE(Toggle("Number3Toggle").IsOn());
    EXPECT_TRUE(Toggle("CanPassTurnToggle").IsOn());
    // Entering needs no grace: the first piece's rule is shown on and locked, and not stored so.
    UiToggle& firstPiece = Toggle("FirstPieceEnterWithAnyThrowToggle");
    EXPECT_TRUE(firstPiece.IsOn());
    EXPECT_FALSE(firstPiece.Interactable());
    // 7 is neither on nor off. Getting it back proves the key was not written when the locked
    // toggle was shown on.
    EXPECT_EQ(Prefs::Load(V::CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW, 7), 7);

    // Switching this rule on frees the first piece's toggle, which falls back from the forced on
    // to its stored choice; no choice stored counts as off.
    Toggle("PieceEnterOnlyWithGraceToggle").Press();
    EXPECT_TRUE(Prefs::Load(V::CUSTOM_GAME_OPTIONS_PIECE_ENTER_ONLY_WITH_GRACE, false));
    EXPECT_FALSE(firstPiece.IsOn()) << "unlocked, it shows the stored choice, none yet";
    EXPECT_TRUE(firstPiece.Interactable());
    firstPiece.Press();
    EXPECT_TRUE(Prefs::Load(V::CUSTOM_GAME_OPTIONS_FIRST_PIECE_ENTER_WITH_ANY_THROW, false));

    // Each of these replaces a value stored at the start: 3 pieces become 2, and direction 2
    // becomes 1.
    Toggle("Number2Toggle").Press();
    Toggle("ClockwiseToggle").Press();
    Toggle("TeamPlayToggle").Press();
    EXPECT_EQ(Prefs::Load(V::CUSTOM_GAME_OPTIONS_MAX_PIECES_ON_FIELD, 0), 2);
    EXPECT_EQ(Prefs::Load(V::CUSTOM_GAME_OPTIONS_MOVEMENT_DIRECTION, 0), 1);
    EXPECT_TRUE(Prefs::Load(V::CUSTOM_GAME_OPTIONS_TEAM_PLAY, false));
}

// During the first custom game the back key retraces the walk, from options to dice to board to
// main. Later, board and dice were reached from the options and return there, and the options
// themselves lead back to the set-up.
TEST_F(GameVariantUITest, TheBackKeyStepsBackThroughTheEditor) {
    const struct {
        bool firstCustomGame;
        const char* from;
        const char* to;  // a step, or the panel then shown: "GameSetupPanel", "MainMenuPanel"
    } cases[] = {
        {true, "Board", "Main"},         {true, "Dice", "Board"},    {true, "Options", "Dice"},
        {false, "Board", "Options"},     {false, "Dice", "Options"}, {false, "Options", "GameSetupPanel"},
        {true, "Main", "MainMenuPanel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.firstCustomGame ? ", first custom game" : ""));
        // Started anew for each case, so no step left open by the case before can show.
        StartWithVariants();
        Prefs::Save(V::PREF_IS_FIRST_CUSTOM_GAME, c.firstCustomGame);
        variants->Show();
        if (std::string(c.from) != "Main") {
            // The step is opened by hand because clicking through works just for a first custom
            // game; with the flag off the button would lead to the set-up.
            variants->SetMainScreenVisibility(false);
            variants->SetCustomGameScreenVisibility(true);
            variants->panel.Require("CustomGame").Require(c.from).SetActive(true);
        }
        PressBackKey();
        // While the variant panel shows, the expected name is a step of the editor; once it has
        // closed, it is the name of the panel that took over.
        if (variants->panel.ActiveInHierarchy())
            EXPECT_EQ(Step(), c.to);
        else
            EXPECT_EQ(controller->ActivePanel()->Name(), c.to);
    }
}

}  // namespace
}  // namespace gsd
