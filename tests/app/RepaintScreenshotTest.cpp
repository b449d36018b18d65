#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace gsd
