#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SdlText.h"
#include "platform/ui/UiTypes.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace gsd {

class Scene;
class SdlGuiRenderer;
class SdlOffscreen;
class SdlSubsystem;

struct SdlWindowOptions {
    int width = 720;
    int height = 1280;
    std::string title = "Grid Strike Duels";
    std::filesystem::path assetRoot = "assets";
    FontFiles fonts;
    UiColor background{0.0f, 0.0f, 0.0f, 1.0f};
};

// A resizable window running one scene: its events become the scene's input, its shape the
// scene's screen (taller than wide: portrait), and each frame's GUI pass is painted when it
// changed. Between frames the loop sleeps as FramePacer says; a post to the scene's queue wakes
// it. The scene must outlive the window.
class SdlWindow {
public:
    // Throws std::runtime_error naming the cause when no window can be opened (no display).
    SdlWindow(Scene& scene, SdlWindowOptions options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Frames until the scene quits or the window is closed.
    void Run();
    // Waits for the next frame's time, takes the events, steps the scene and paints; false once
    // the scene has quit.
    bool RunFrame();

    // The last painted frame as PNG.
    bool SaveScreenshot(const std::filesystem::path& path, std::string& error);

private:
    static double Now();
    void WaitForNextFrame();
    void Handle(const SDL_Event& event);
    void UpdateScreen();
    void ApplyNeverSleep();
    float ToPixels(int windowCoordinate) const { return static_cast<float>(windowCoordinate) * mPixelScale; }

    Scene& mScene;
    SdlWindowOptions mOptions;
    std::unique_ptr<SdlSubsystem> mVideo;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    std::unique_ptr<SdlGuiRenderer> mPainter;
    std::unique_ptr<SdlOffscreen> mOffscreen;
    FramePacer mPacer;
    std::uint32_t mWakeEvent = 0;
    double mLastFrameStart = -1.0;
    float mPixelScale = 1.0f;  // renderer pixels per window coordinate
    bool mNeedsPaint = true;
    int mNeverSleepApplied = -1;  // -1: not yet applied
};

}  // namespace gsd
