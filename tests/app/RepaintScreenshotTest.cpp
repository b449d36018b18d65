#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/frame/RepaintPlanner.h"
#include "tests/app/ThemedGame.h"

namespace gsd {
namespace {

const std::filesystem::path kReferences = GSD_REPAINT_REFERENCE_DIR;

// Empty when both pictures are the same pixel for pixel, else how they differ.
std::string Difference(const std::filesystem::path& painted, const std::filesystem::path& reference) {
    if (!std::filesystem::exists(reference)) return "no reference " + reference.string();
    const PngPicture a(painted), b(reference);
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "size differs";
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const Rgba p = a.At(x, y), q = b.At(x, y);
            if (p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) continue;
            if (differing++ == 0) firstX = x, firstY = y;
        }
    if (differing == 0) return "";
    std::ostringstream out;
    out << differing << " pixels differ, the first at " << firstX << "," << firstY;
    return out.str();
}

// Paints each screen one painter keeps painting, so what it keeps between frames is used, and
// compares it with the picture the painter drew before it kept anything.
// GSD_WRITE_REPAINT_REFERENCES=1 writes the references instead.
class RepaintScreenshots {
public:
    explicit RepaintScreenshots(ThemedGame& game, std::string prefix) : mGame(game), mPrefix(std::move(prefix)) {}

    void Check(const std::string& screen) {
        const std::string name = mPrefix + "-" + screen + ".png";
        const std::filesystem::path painted = mGame.DataPath() / name;
        const std::string error = mGame.Screenshot(painted);
        ASSERT_EQ(error, "") << name;
        if (std::getenv("GSD_WRITE_REPAINT_REFERENCES")) {
            std::filesystem::copy_file(painted, kReferences / name, std::filesystem::copy_options::overwrite_existing);
            return;
        }
        EXPECT_EQ(Difference(painted, kReferences / name), "") << name;
    }

private:
    ThemedGame& mGame;
    std::string mPrefix;
};

TEST(RepaintScreenshotTest, EveryScreenOfAMatchIsPaintedAsBeforeInBothThemesAndOrientations) {
    const struct {
        int width, height;
    } sizes[] = {{540, 960}, {960, 540}};
    for (const auto theme : {GameController::GameTheme::Normal, GameController::GameTheme::White}) {
        for (const auto& size : sizes) {
            ThemedGame game(size.width, size.height, theme);
            RepaintScreenshots shots(game, std::string(theme == GameController::GameTheme::White ? "white" : "normal") +
                                               "-" + std::to_string(size.width) + "x" + std::to_string(size.height));
            GameController& controller = game.Controller();
            shots.Check("empty-setup");
            controller.DeployRandomShipsPosition();
            game.Frame();
            shots.Check("setup");
            controller.StartGame();
            game.Frame();
            shots.Check("match");
            ASSERT_TRUE(controller.OnOpponentSquarePressed(4, 4));
            game.Frame(0.8f);
            game.Frame();
            shots.Check("shot");
            game.PressThemeButton();  // the pictures under the board change
            shots.Check("shot-other-theme");
        }
    }
}

// Frames of the game, each painted by the painter kept across frames, as a window paints them.
void PaintedFrames(ThemedGame& game, int frames, float seconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
        game.Frame(seconds);
        game.Paint();
    }
}

// Empty when what the kept painter shows is what a painter that paints everything shows.
std::string AgainstAWholePaint(ThemedGame& game, const std::string& name) {
    const std::filesystem::path kept = game.DataPath() / (name + "-kept.png");
    const std::filesystem::path whole = game.DataPath() / (name + "-whole.png");
    if (std::string error = game.Screenshot(kept); !error.empty()) return error;
    if (std::string error = game.FreshScreenshot(whole); !error.empty()) return error;
    return Difference(kept, whole);
}

TEST(RepaintScreenshotTest, APaintOfWhatChangedEqualsAWholePaintInBothOrientations) {
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}}) {
        ThemedGame game(width, height, GameController::GameTheme::Normal);
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        GameController& controller = game.Controller();
        controller.DeployRandomShipsPosition();
        PaintedFrames(game, 16);
        Input& input = game.GetScene().GetInput();
        for (const Key key : {Key::Digit1, Key::Down, Key::Right, Key::R}) {  // a stretched ship over the squares
            input.KeyEvent(key, true);
            PaintedFrames(game, 1);
            input.KeyEvent(key, false);
            PaintedFrames(game, 1);
            EXPECT_EQ(AgainstAWholePaint(game, name + "-setup"), "");
        }
        controller.DeployRandomShipsPosition();
        controller.StartGame();
        PaintedFrames(game, 16);

        PaintedFrames(game, 1, 1.0f);  // the clock's label alone changes
        EXPECT_EQ(AgainstAWholePaint(game, name + "-clock"), "");
        ASSERT_TRUE(controller.OnOpponentSquarePressed(4, 4));
        PaintedFrames(game, 60);
        EXPECT_EQ(AgainstAWholePaint(game, name + "-shot"), "");

        game.SinkTheOpponent();
        PaintedFrames(game, 90);
        ASSERT_EQ(controller.gameState, GameController::GameState::Ended);
        for (int look = 0; look < 3; ++look) {  // sparks moving a little each frame over the result
            PaintedFrames(game, 7);
            EXPECT_EQ(AgainstAWholePaint(game, name + "-sparks-" + std::to_string(look)), "");
        }
        // A button of the result, kept in the layer under the sparks, lights up under the pointer.
        const GuiDrawItem* back = game.GetScene().GetGui().DrawList().FindButton("Back to menu");
        ASSERT_NE(back, nullptr);
        const UiRect& button = back->rect;
        game.GetScene().GetInput().MouseMove({button.x + button.width / 2, button.y + button.height / 2});
        PaintedFrames(game, 2);
        ASSERT_TRUE(game.GetScene().GetGui().DrawList().FindButton("Back to menu")->hover);
        EXPECT_EQ(AgainstAWholePaint(game, name + "-hover"), "");

        // Back on the menu, a retained screen: a button's picture changes, then a panel opens over it.
        game.GetScene().GetInput().Injector().Press(button);
        PaintedFrames(game, 60);
        ASSERT_TRUE(game.GetScene().GetUiInput().Click("MainMenuPanel/Top/SoundButton"));
        PaintedFrames(game, 2);
        EXPECT_EQ(AgainstAWholePaint(game, name + "-menu-sound"), "");
        ASSERT_TRUE(game.GetScene().GetUiInput().Click("MainMenuPanel/Menu/Settings"));
        PaintedFrames(game, 60);
        EXPECT_EQ(AgainstAWholePaint(game, name + "-settings"), "");
    }
}

}  // namespace
}  // namespace gsd
