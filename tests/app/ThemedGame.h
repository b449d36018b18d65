#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "board_ui/BoardRenderer.h"
#include "core/GameController.h"
#include "platform/sdl/SdlOffscreen.h"
#include "tests/platform/gui/PngPicture.h"
#include "tests/platform/prefs/TemporaryDirectory.h"

namespace gsd {

// WCAG 2 relative luminance of an sRGB colour, channels 0..1.
inline double Luminance(double r, double g, double b) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The game in a window of that size, its board drawn in the chosen theme, and a way to see every
// label of the board against what lies behind it on screen.
class ThemedGame {
public:
    ThemedGame(int width, int height, GameController::GameTheme theme)
        : mGame(Options(width, height, mData.Path())), mActive(mGame.GetScene()), mOffscreen(mGame.AssetRoot(), {}) {
        Scene& scene = mGame.GetScene();
        scene.Log().SetEcho(false);
        std::string error;
        mText = mOffscreen.Text(width, height, error);
        if (mText) scene.GetGui().SetTextMeasurer(mText);
        Frame();
        EXPECT_TRUE(scene.GetUiInput().Click("MainMenuPanel/Menu/Singleplayer"));
        Frame();
        if (Controller().Theme() != theme) PressThemeButton();
        EXPECT_EQ(Controller().Theme(), theme);
    }
    ~ThemedGame() { mGame.GetScene().GetGui().SetTextMeasurer(nullptr); }

    GameController& Controller() { return *GameController::Instance(); }
    Scene& GetScene() { return mGame.GetScene(); }

    void Frame(float seconds = 1.0f / 60.0f) {
        mGame.GetScene().Step(seconds);
        if (mText) mText->EndFrame();
    }

    void PressThemeButton() {
        Scene& scene = mGame.GetScene();
        for (const GuiDrawItem& item : scene.GetGui().DrawList().Items())
            if (item.image == BoardRenderer::Instance()->themeSwitchTex) scene.GetInput().Injector().Press(item.rect);
        while (scene.GetInput().Injector().Busy()) Frame();
        Frame();
    }

    // The screen as the last frame left it, both lists painted by the same offscreen painter frame
    // after frame, as a window's painter would; empty, or why not.
    std::string Screenshot(const std::filesystem::path& path) {
        Scene& scene = mGame.GetScene();
        const Screen& screen = scene.GetScreen();
        std::string error;
        mOffscreen.SavePng(scene.UiDrawing().List(), scene.GetGui().DrawList(), screen.width, screen.height,
                           {0.0f, 0.0f, 0.0f, 1.0f}, path, error);
        return error;
    }

    // Paints the screen as the last frame left it with the painter kept across frames, without
    // saving it.
    void Paint() {
        const Screen& screen = mGame.GetScene().GetScreen();
        std::string error;
        EXPECT_TRUE(mOffscreen.Paint(mGame.GetScene().UiDrawing().List(), mGame.GetScene().GetGui().DrawList(),
                                     screen.width, screen.height, {0.0f, 0.0f, 0.0f, 1.0f}, error))
            << error;
    }

    // The screen painted whole by a painter that has painted nothing before; empty, or why not.
    std::string FreshScreenshot(const std::filesystem::path& path) {
        Scene& scene = mGame.GetScene();
        const Screen& screen = scene.GetScreen();
        SdlOffscreen fresh(mGame.AssetRoot(), {});
        std::string error;
        fresh.SavePng(scene.UiDrawing().List(), scene.GetGui().DrawList(), screen.width, screen.height,
                      {0.0f, 0.0f, 0.0f, 1.0f}, path, error);
        return error;
    }

    // Sinks the computer's fleet square by square.
    void SinkTheOpponent() {
        GameController& controller = Controller();
        for (const Ship& ship : std::vector<Ship>(controller.opponentShips))
            for (const Vector2& cell : ship.GetPositions(false))
                controller.FireOnPosition(static_cast<int>(cell.y), static_cast<int>(cell.x),
                                          controller.opponentShips, controller.opponentSquareState, 1);
    }

    const std::filesystem::path& DataPath() const { return mData.Path(); }

    // Every label of the last GUI pass whose text contrasts less than 4.5:1 with the mean colour of
    // the screen behind it (the retained UI, the background picture included, over the window's
    // black), one line each.
    std::string IllegibleLabels() {
        Scene& scene = mGame.GetScene();
        const Screen& screen = scene.GetScreen();
        const std::filesystem::path shot = mData.Path() / "behind.png";
        std::string error;
        const GuiDrawList nothing;
        if (!mOffscreen.SavePng(scene.UiDrawing().List(), nothing, screen.width, screen.height,
                                {0.0f, 0.0f, 0.0f, 1.0f}, shot, error))
            return "no picture of the screen: " + error;
        const PngPicture behind(shot);
        const GuiDrawList& drawn = scene.GetGui().DrawList();
        std::ostringstream illegible;
        int labels = 0;
        for (const GuiDrawItem& item : drawn.Items()) {
            if (item.control != GuiControl::Label) continue;
            for (const GuiTextRun& run : drawn.Runs(item)) {
                ++labels;
                const UiColor text = run.color * item.Modulation();
                const double background = MeanLuminance(behind, run.position, run.size);
                const double ratio = Contrast(Luminance(text.r, text.g, text.b), background);
                if (ratio < 4.5) illegible << "\"" << run.text << "\": " << ratio << ":1\n";
            }
        }
        if (labels == 0) return "no label drawn";
        return illegible.str();
    }

private:
    static GameScene::Options Options(int width, int height, const std::filesystem::path& data) {
        GameScene::Options options;
        options.width = width;
        options.height = height;
        options.dataDir = data;
        options.seed = 5;
        return options;
    }

    static double MeanLuminance(const PngPicture& picture, Vector2 position, Vector2 size) {
        double r = 0.0, g = 0.0, b = 0.0;
        int count = 0;
        const int x0 = std::max(0, static_cast<int>(position.x));
        const int y0 = std::max(0, static_cast<int>(position.y));
        const int x1 = std::min(picture.Width(), static_cast<int>(position.x + size.x));
        const int y1 = std::min(picture.Height(), static_cast<int>(position.y + size.y));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba p = picture.At(x, y);
                r += p.r, g += p.g, b += p.b;
                ++count;
            }
        if (count == 0) return 0.0;
        return Luminance(r / count / 255.0, g / count / 255.0, b / count / 255.0);
    }

    testing::TemporaryDirectory mData;
    GameScene mGame;
    Scene::Activation mActive;
    SdlOffscreen mOffscreen;
    SdlText* mText = nullptr;
};

}  // namespace gsd
