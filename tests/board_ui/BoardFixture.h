/*
 * Builds a small playable board without a window: a scene with the match controller, the board's
 * screens, named textures and stub ports for adverts and analytics. Tests derive from the fixture
 * classes or create a world directly, start a match, inject presses or keys, step frames and then
 * read the GUI draw list of the last frame. A drawn item is recognised by its rectangle, depth,
 * text or texture pointer, so no pixels are compared. Everything hangs on the one scene, which is
 * kept active for the life of the world.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board_ui/BoardRenderer.h"
#include "board_ui/FinishedScreen.h"
#include "board_ui/GameSetupUI.h"
#include "board_ui/GameUI.h"
#include "board_ui/Gu.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/QuitToMainMenuUI.h"

namespace gsd::test {

// The board's pictures, each with its own name so a drawn item tells which one it shows.
struct BoardPictures {
    Texture square{"square", 64, 64}, highlight{"highlight", 64, 64}, target{"target", 64, 64}, hit{"hit", 64, 64},
        miss{"miss", 64, 64}, missWhite{"miss_white", 64, 64}, miss2White{"miss2_white", 64, 64},
        destroyed{"destroyed", 64, 64}, themeSwitch{"theme_switch", 64, 64}, overlay{"result_overlay", 4, 4};
    Texture ship[4][2][2];  // [type - 1][vertical, horizontal][normal, white]

    // The index runs from the longest ship to the shortest, so type 1 carries the size 5:
    // ship[0][1][1] becomes "ship5_h_white".
    BoardPictures() {
        const char* sizes[4] = {"5", "4", "3", "2"};
        for (int t = 0; t < 4; ++t)
            for (int o = 0; o < 2; ++o)
                for (int theme = 0; theme < 2; ++theme)
                    ship[t][o][theme] = Texture{
                        std::string("ship") + sizes[t] + (o == 0 ? "_v_" : "_h_") + (theme == 0 ? "normal" : "white"),
                        64, 64};
    }

    // Types count from 1 to 4, and anything outside that range would index past the array. The
    // result holds the addresses of the normal and white pictures, in that order, and every
    // orientation other than vertical gets the horizontal pair.
    TextureArray ShipPictures(int type, int orientation) const {
        const auto& pair = ship[type - 1][orientation == Ship::ORIENTATION_VERTICAL ? 0 : 1];
        return {&pair[0], &pair[1]};
    }

    // Hands out addresses of this object's own members, so it must stay in place and outlive both
    // components.
    void AssignTo(GameController& gc, BoardRenderer& board) const {
        gc.ship5VTex = ShipPictures(1, Ship::ORIENTATION_VERTICAL);
        gc.ship5HTex = ShipPictures(1, Ship::ORIENTATION_HORIZONTAL);
        gc.ship4VTex = ShipPictures(2, Ship::ORIENTATION_VERTICAL);
        gc.ship4HTex = ShipPictures(2, Ship::ORIENTATION_HORIZONTAL);
        gc.ship3VTex = ShipPictures(3, Ship::ORIENTATION_VERTICAL);
        gc.ship3HTex = ShipPictures(3, Ship::ORIENTATION_HORIZONTAL);
        gc.ship2VTex = ShipPictures(4, Ship::ORIENTATION_VERTICAL);
        gc.ship2HTex = ShipPictures(4, Ship::ORIENTATION_HORIZONTAL);
        board.squareTex = &square;
        board.highlightTex = &highlight;
        board.targetTex = &target;
        board.hitTex = &hit;
        // One picture for the normal theme, then two for the white one, which tells the two kinds
        // of miss apart.
        board.missTex = {&miss, &missWhite, &miss2White};
        board.destroyedTex = &destroyed;
        board.themeSwitchTex = &themeSwitch;
    }
};

class RecordingAnalytics : public AnalyticsPort {
public:
    std::vector<std::string> events;
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) override {
        // The views are copied into one owned string, so an event stays readable after the
        // caller's text is gone. A test compares against the form "name/parameter/value".
        events.push_back(std::string(name) + "/" + std::string(parameter) + "/" + std::string(value));
    }
};

// A banner of a fixed height that is always showing (none at height 0).
class FixedBanner : public AdsPort {
public:
    explicit FixedBanner(int height) : mHeight(height) {}
    void ShowBanner() override {}
    void LoadInterstitial() override {}
    void ShowInterstitial() override {}
    int BannerHeight() const override { return mHeight; }
    bool IsBannerVisible() const override { return mHeight > 0; }
    bool IsBannerLoading() const override { return false; }
    void ReloadBanner() override {}

private:
    int mHeight;
};

// A running scene with the match controller, the set-up screen, the game screen, its result overlay
// and the quit-to-menu dialog, their panels built the way the scene file lays them out. The scene
// stays current while the world lives, as it would be inside a frame.
class BoardWorld {
public:
    struct Size {
        int width;
        int height;
    };
    static constexpr Size kPortrait{1080, 1920};
    static constexpr Size kLandscape{1920, 1080};

    // The panels come first because the screens receive the root in their constructors, and the
    // controller comes before the board that refers to it. Without pictures the controller and
    // board keep their textures unset, while the result overlay still gets its own. The closing
    // step of zero seconds runs one frame without letting time pass.
    explicit BoardWorld(Size size = kPortrait, bool pictures = true) : scene(Options(size)), active(scene) {
        scene.Log().SetEcho(false);
        BuildPanels();
        gc = &scene.AddComponent<GameController>();
        board = &scene.AddComponent<BoardRenderer>(*gc);
        if (pictures) art.AssignTo(*gc, *board);
        setup = &scene.AddComponent<GameSetupUI>(*root);
        gameUI = &scene.AddComponent<GameUI>(*root);
        finished = &scene.AddComponent<FinishedScreen>();
        finished->transpTex = &art.overlay;
        quitDialog = &scene.AddComponent<QuitToMainMenuUI>(*root);
        scene.RegisterInstance<AnalyticsPort>(&analytics);
        scene.Step(0.0f);
    }

    // Static because it supplies the scene's constructor argument, before the world is complete.
    // The fixed seed starts every world from the same point.
    static Scene::Options Options(Size size) {
        Scene::Options options;
        options.seed = 4321;
        options.screen.width = size.width;
        options.screen.height = size.height;
        return options;
    }

    // Children are found by name, so these names and their nesting have to match what the screens
    // look up.
    void BuildPanels() {
        UiObject& canvas = root->AddChild("Canvas");
        canvas.AddChild("GameSetupPanel").AddChild("BackButton").AddComponent<UiButton>();
        UiObject& game = canvas.AddChild("GamePanel");
        game.AddChild("BackButton").AddComponent<UiButton>();
        game.AddChild("PlayerTurnText").AddComponent<UiText>();
        UiObject& result = game.AddChild("ResultPanel");
        result.AddChild("GameResult").AddComponent<UiText>();
        result.AddChild("RematchButton").AddComponent<UiButton>();
        result.AddChild("WaitingText").AddComponent<UiText>();
        UiObject& dialog = canvas.AddChild("QuitToMainMenuPanel");
        UiObject& buttons = dialog.AddChild("Dialog").AddChild("Buttons");
        buttons.AddChild("NegativeButton").AddComponent<UiButton>();
        buttons.AddChild("PositiveButton").AddComponent<UiButton>();
        // The dialog starts closed; a test opens it through quitDialog.
        dialog.SetActive(false);
    }

    // A match of the local player (first to move) against the computer, both fleets placed at random.
    void StartMatch() {
        // Sets the state directly instead of clicking through the menu, then lets the controller
        // deploy the fleets and start as it would in play.
        gc->gameState = GameController::GameState::Setup;
        gc->DeployRandomShipsPosition();
        gc->StartGame();
        scene.Step(0.0f);
    }

    // Steps frames until the injected gestures are played out, then one more so their effect is drawn.
    void PlayInput(float frameTime = 1.0f / 60.0f) {
        while (scene.GetInput().Injector().Busy()) scene.Step(frameTime);
        scene.Step(frameTime);
    }

    // Gives the GUI's own list rather than a copy, so the look-ups below return pointers into the
    // last frame's items.
    const std::vector<GuiDrawItem>& Drawn() { return scene.GetGui().DrawList().Items(); }

    // Keeps the drawing order, which tests rely on when they index the result or expect the own
    // fleet before the opponent's.
    std::vector<const GuiDrawItem*> DrawnWhere(const std::function<bool(const GuiDrawItem&)>& match) {
        std::vector<const GuiDrawItem*> found;
        for (const GuiDrawItem& item : Drawn())
            if (match(item)) found.push_back(&item);
        return found;
    }

    // Matches a prefix because some labels go on with changing text, such as the clock after
    // "Time: ". The first match in drawing order wins.
    const GuiDrawItem* LabelStartingWith(std::string_view prefix) {
        for (const GuiDrawItem& item : Drawn())
            if (item.control == GuiControl::Label && item.text.starts_with(prefix)) return &item;
        return nullptr;
    }

    // The square button drawn at (row, col) of the grid whose top-left corner is (x, y), if any.
    const GuiDrawItem* SquareAt(int x, int y, int row, int col) {
        // Comparing floats exactly works because each value comes from whole numbers. With squares
        // of 78 and the corner at (150, 656), row 5, column 5 must lie at (540, 1046).
        const int s = gc->SquareSize();
        const UiRect rect{static_cast<float>(x + col * s), static_cast<float>(y + row * s), static_cast<float>(s),
                          static_cast<float>(s)};
        for (const GuiDrawItem& item : Drawn())
            if (item.control == GuiControl::Button && item.depth == 2 && item.rect == rect) return &item;
        return nullptr;
    }
    const GuiDrawItem* OpponentSquare(int row, int col) {
        return SquareAt(gc->opponentGridOffsetX, gc->opponentGridOffsetY, row, col);
    }
    // Computed from the layout instead of the draw list, so it also gives a place to press while
    // the board is not being drawn.
    UiRect OpponentSquareRect(int row, int col) const {
        const int s = gc->SquareSize();
        return {static_cast<float>(gc->opponentGridOffsetX + col * s),
                static_cast<float>(gc->opponentGridOffsetY + row * s), static_cast<float>(s), static_cast<float>(s)};
    }

    // Taps the immediate-mode button showing `text`; false when none is drawn.
    bool PressButton(std::string_view text) {
        // Needs a frame that already shows the button, since the press is aimed at the rectangle
        // found there. On return the gesture is finished and its effect drawn.
        const GuiDrawItem* button = scene.GetGui().DrawList().FindButton(text);
        if (!button) return false;
        scene.GetInput().Injector().Press(button->rect);
        PlayInput();
        return true;
    }

    // Declared before the scene, which refers to them until it is gone.
    BoardPictures art;
    std::shared_ptr<UiObject> root = UiObject::Create("UI");
    RecordingAnalytics analytics;
    Scene scene;
    // Declared after the scene, so it is destroyed before the scene it keeps active.
    Scene::Activation active;
    // These point at components held by the scene and are valid only as long as it is.
    GameController* gc = nullptr;
    BoardRenderer* board = nullptr;
    GameSetupUI* setup = nullptr;
    GameUI* gameUI = nullptr;
    FinishedScreen* finished = nullptr;
    QuitToMainMenuUI* quitDialog = nullptr;
};

// Kept apart from the world itself so that a table test can create a fresh world for each row.
class BoardFixture : public ::testing::Test, public BoardWorld {
protected:
    explicit BoardFixture(Size size = kPortrait, bool pictures = true) : BoardWorld(size, pictures) {}
};

class LandscapeBoardFixture : public BoardFixture {
protected:
    LandscapeBoardFixture() : BoardFixture(kLandscape) {}
};

}  // namespace gsd::test
