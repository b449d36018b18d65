#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/frame/PixelRect.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/WindowFit.h"
#include "platform/ui/UiTypes.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;

namespace gsd {

class Scene;
class SdlGuiRenderer;
class SdlOffscreen;
class SdlSubsystem;

struct SdlWindowOptions {
    // Fitted to the room the display leaves, keeping the shape.
    int width = 720;
    int height = 1280;
    std::string title = "Grid Strike Duels";
    std::filesystem::path assetRoot = "assets";
    FontFiles fonts;
    UiColor background{0.0f, 0.0f, 0.0f, 1.0f};
};

// A resizable window running one scene: its events become the scene's input, its shape the
// scene's screen (taller than wide: portrait), and each frame's UI and GUI pass are painted when
// either changed. Between frames the loop sleeps as FramePacer says; a post to the scene's queue wakes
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
    // Frames as Run() paces them, for `seconds` of wall-clock time or until the scene quits; false
    // once it has quit.
    bool RunFor(double seconds);
    // One frame of `deltaTime` seconds at once, for scripted runs that decide the time themselves:
    // takes the events that have arrived, steps the scene and paints; false once it has quit.
    bool StepFrame(float deltaTime);

    // Asks for a window of that many pixels, fitted to the display as at opening; the scene's
    // screen follows at once.
    void Resize(int width, int height);

    // The screen as PNG (see SdlOffscreen::SavePng of a scene).
    bool SaveScreenshot(const std::filesystem::path& path, std::string& error);
    // Frames painted so far: a frame is painted only when the UI or the GUI drew something new, or
    // the window was resized or exposed; the first is not painted while tasks it posted wait.
    std::int64_t FramesPainted() const { return mFramesPainted; }
    // The icon the window was given for the taskbar and the window switcher; 0 x 0 when its file
    // could not be read.
    WindowSize IconSize() const { return mIconSize; }

private:
    static double Now();
    void WaitForNextFrame();
    // Steps the scene, paints when anything changed and tells the pacer how busy the frame was.
    void Advance(float deltaTime, double start);
    // Shows what was painted: only those rectangles when the window's own pixels were painted.
    void Present(std::span<const PixelRect> painted);
    void Handle(const SDL_Event& event);
    void UpdateScreen();
    // The room the display leaves for the window's inside (its frame taken off once known); none
    // when the display has no screen to leave.
    WindowSize DisplayArea() const;
    // Gives the window `wanted` (window coordinates) or, when the display has no room for it, the
    // largest size of the same shape that fits, centred, and says so in the log.
    void SetWindowSize(WindowSize wanted);
    void ApplyNeverSleep();
    // Gives the window the game's icon from the asset root; a missing or broken file is one log line.
    void SetIcon();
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
    bool mOnWindowPixels = false;  // SDL's software renderer on the window's surface
    bool mShowAll = true;          // the window's pixels on screen were lost (exposed)
    std::vector<SDL_Rect> mShown;
    std::int64_t mFramesPainted = 0;
    std::int64_t mFramesStepped = 0;
    int mNeverSleepApplied = -1;  // -1: not yet applied
    WindowSize mIconSize;
};

}  // namespace gsd
