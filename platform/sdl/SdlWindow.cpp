/*
 * Runs a scene in an SDL window: events become scene input, a frame steps the scene and paints if
 * something changed, and the loop sleeps in between. Run and RunFor repeat RunFrame, which waits
 * in WaitForNextFrame and then calls Advance; StepFrame takes the pending events and calls Advance
 * without waiting. Advance tells mPacer how busy the frame was, and the next wait asks mPacer for
 * its deadline. Handle leaves requests for painting in mNeedsPaint and mShowAll, which Advance and
 * Present clear once served.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/Scene.h"
#include "platform/sdl/SdlGuiRenderer.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlPaint.h"
#include "platform/sdl/SdlSubsystem.h"

namespace gsd {

namespace {

// Under the asset root as in the sources, so an installed game finds it beside its other assets.
constexpr std::string_view kIconFile = "icons/hicolor/128x128/apps/gridstrikeduels.png";

int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// An OpenGL renderer whose driver rasterises on the CPU (Mesa's llvmpipe, softpipe or swrast).
bool RasterisesInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // The prefix covers SDL's opengl, opengles and opengles2 drivers. Other renderers stop here,
    // because glGetString needs the current GL context that an OpenGL renderer brings.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view driver(reinterpret_cast<const char*>(name));
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (driver.find(software) != std::string_view::npos) return true;
    return false;
}

std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_TAB: return Key::Tab;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_r: return Key::R;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        default: break;
    }
    // Relies on the codes for 1 to 6 being consecutive both in SDL and in Key: SDLK_3 lies 2 above
    // SDLK_1 and gives Digit1 + 2. The digits 0 and 7 to 9 give no key.
    if (code >= SDLK_1 && code <= SDLK_6) return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_1));
    if (code >= SDLK_KP_1 && code <= SDLK_KP_6)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_KP_1));
    return std::nullopt;
}

}  // namespace

SdlWindow::SdlWindow(Scene& scene, SdlWindowOptions options)
    : mScene(scene), mOptions(std::move(options)),
      mVideo(std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    if (!mVideo->Ok()) throw std::runtime_error("no window: video did not start: " + mVideo->Error());
    const WindowSize wanted{mOptions.width, mOptions.height};
    // There is no window yet, so DisplayArea measures display 0 and takes no frame off.
    const WindowSize opening = FitWindowSize(wanted, DisplayArea());
    mWindow = SDL_CreateWindow(mOptions.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opening.width,
                               opening.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!mWindow) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
    SetIcon();
    SetWindowSize(wanted);  // again, now that the window's frame may be known
    mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A driver named in SDL's hint, which the environment can set too, is kept even if it
    // rasterises on the CPU. Otherwise such a renderer is dropped here and the software one below
    // takes its place.
    if (mRenderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && RasterisesInSoftware(mRenderer)) {
        SDL_DestroyRenderer(mRenderer);
        mRenderer = nullptr;
    }
    if (!mRenderer) {
        // Without a GPU, SDL's own renderer presenting straight to the window costs a fraction of an
        // OpenGL emulated on the CPU, and paints what screenshots show.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!mRenderer) {
        // The message is copied before SDL_DestroyWindow can replace it. The window is destroyed
        // by hand because the destructor does not run when the constructor throws; mVideo, a
        // finished member, is released by itself.
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(mWindow);
        throw std::runtime_error("no renderer for the window: " + error);
    }
    mOnWindowPixels = SdlRasterisesItself(mRenderer);
    mPainter = std::make_unique<SdlGuiRenderer>(mRenderer, mOptions.assetRoot, mOptions.fonts);
    mScene.GetGui().SetTextMeasurer(&mPainter->Text());

    mWakeEvent = SDL_RegisterEvents(1);
    const std::uint32_t wakeEvent = mWakeEvent;
    // The handler captures the event number and not the window. SDL_PushEvent may be called from
    // any thread, so a post made on another thread can end the wait in WaitForNextFrame.
    mScene.Queue().SetWakeHandler([wakeEvent] {
        SDL_Event wake{};
        wake.type = wakeEvent;
        SDL_PushEvent(&wake);
    });
    UpdateScreen();
}

SdlWindow::~SdlWindow() {
    // The scene outlives the window, so it first lets go of the wake handler and of the measurer,
    // which points into mPainter. Then the painter goes before the renderer it draws with, and the
    // renderer before its window. mVideo is released after this body, so the SDL calls here still
    // have video.
    mScene.Queue().SetWakeHandler(nullptr);
    mScene.GetGui().SetTextMeasurer(nullptr);
    mOffscreen.reset();
    mPainter.reset();
    SDL_DestroyRenderer(mRenderer);
    SDL_DestroyWindow(mWindow);
    SDL_EnableScreenSaver();
}

double SdlWindow::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlWindow::Run() {
    while (RunFrame()) {
    }
}

bool SdlWindow::RunFrame() {
    WaitForNextFrame();
    if (mScene.QuitRequested()) return false;

    const double start = Now();
    // The first frame has no predecessor (mLastFrameStart is -1) and counts as one nominal
    // interval. Later frames get the real gap, sleep included: after 2 idle seconds the scene
    // steps by about 2.0.
    const double dt = mLastFrameStart < 0.0 ? FramePacer::kFrameInterval : start - mLastFrameStart;
    mLastFrameStart = start;
    Advance(static_cast<float>(dt), start);
    return !mScene.QuitRequested();
}

bool SdlWindow::RunFor(double seconds) {
    const double until = Now() + seconds;
    // An idle loop sleeps until an event: a timer's event ends the run on time.
    const SdlSubsystem timers(SDL_INIT_TIMER);
    // Called on SDL's timer thread, where pushing an event is allowed. Returning 0 keeps the timer
    // from firing again.
    const auto wake = [](Uint32, void*) -> Uint32 {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
        return 0;
    };
    // Rounded up with 1 ms on top, so that the event comes after `until` and the loop's test then
    // fails: 0.25 s gives 251 ms. An event that came too early could let an idle loop fall asleep
    // again with nothing to wake it.
    const SDL_TimerID timer =
        SDL_AddTimer(static_cast<Uint32>(std::ceil(std::max(0.0, seconds) * 1000.0)) + 1, wake, nullptr);
    bool running = true;
    while (running && Now() < until) running = RunFrame();
    if (timer != 0) SDL_RemoveTimer(timer);
    return running;
}

bool SdlWindow::StepFrame(float deltaTime) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (mScene.QuitRequested()) return false;
    // The scene moves by the caller's time, while the pacer is given the real clock, which its
    // deadlines are compared with.
    Advance(deltaTime, Now());
    return !mScene.QuitRequested();
}

void SdlWindow::Advance(float deltaTime, double start) {
    mScene.Step(deltaTime);
    ApplyNeverSleep();

    const Gui& gui = mScene.GetGui();
    const UiFrameDrawing& ui = mScene.UiDrawing();
    const bool changed = gui.LastPassChanged() || ui.Changed();
    // The window opens on the screen its start settles into: what the first frame posted (the
    // banner's answer) runs at the next frame, painted instead of a picture that moves a frame later.
    const bool settling = mFramesStepped++ == 0 && !mScene.Queue().Empty();
    // When settling holds back the first picture, mNeedsPaint stays true, so the second frame
    // paints even if nothing changes in it. The waiting queue also makes the first frame count as
    // busy below.
    if ((changed || mNeedsPaint) && !settling) {
        Present(mPainter->Render(ui.List(), gui.DrawList(), mOptions.background));
        mNeedsPaint = false;
        ++mFramesPainted;
    }
    Input& input = mScene.GetInput();
    // A held button or finger counts as busy even while it rests and sends no events. The time
    // until the next routine is due goes to the pacer as well, since no event announces it.
    const bool busy = mScene.NextFrameRequested() || changed || input.Pointer().down ||
                      input.TouchCount() > 0 || input.Injector().Busy() || !mScene.Queue().Empty();
    mPacer.FrameDone(start, busy, mScene.Routines().SecondsUntilDue(mScene.Now()));
}

void SdlWindow::Present(std::span<const PixelRect> painted) {
    if (!mOnWindowPixels) {
        SDL_RenderPresent(mRenderer);
        return;
    }
    // SDL batches its drawing. SDL_RenderPresent is not called on this path, so the batch has to
    // be flushed for the window's surface to hold the new pixels before they are shown.
    SDL_RenderFlush(mRenderer);
    // After an expose the whole surface is shown, because this frame's rectangles need not cover
    // what the screen lost. The flag starts out true, so the first picture is shown whole too.
    if (mShowAll) {
        SDL_UpdateWindowSurface(mWindow);
        mShowAll = false;
        return;
    }
    mShown.clear();
    for (const PixelRect& r : painted) mShown.push_back({r.x, r.y, r.width, r.height});
    if (!mShown.empty()) SDL_UpdateWindowSurfaceRects(mWindow, mShown.data(), static_cast<int>(mShown.size()));
}

void SdlWindow::WaitForNextFrame() {
    SDL_Event event;
    bool arrived = false;
    while (SDL_PollEvent(&event)) {
        Handle(event);
        arrived = true;
    }
    while (!mScene.QuitRequested()) {
        // Asked again on each turn, because an event that has arrived since can change the answer.
        const double at = mPacer.NextFrameAt(arrived);
        const double now = Now();
        if (now >= at) return;
        // An infinite deadline means that only an event can bring the next frame, so the wait has
        // no timeout. Otherwise the time left is rounded up to whole milliseconds: 4.2 ms waits 5.
        // Rounding down would turn the last fraction into a timeout of 0 and spin the loop.
        const bool got = std::isinf(at)
                             ? SDL_WaitEvent(&event) == 1
                             : SDL_WaitEventTimeout(&event, std::max(1, static_cast<int>(std::ceil((at - now) * 1000.0)))) == 1;
        if (!got) continue;
        Handle(event);
        arrived = true;
        while (SDL_PollEvent(&event)) Handle(event);
    }
}

void SdlWindow::Handle(const SDL_Event& event) {
    Input& input = mScene.GetInput();
    const Screen& screen = mScene.GetScreen();
    switch (event.type) {
        case SDL_QUIT:
            mScene.Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            mScene.Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            mScene.Pause(false);
            break;
        case SDL_WINDOWEVENT:
            // SDL sends this event for size changes made by the program as well as by the user.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) mNeedsPaint = mShowAll = true;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) input.MouseLeave();
            break;
        case SDL_KEYDOWN:
            // Repeats are skipped, so holding the key goes back once only.
            if (event.key.repeat == 0 && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                input.BackKey();
            // SDL sends no text event for Backspace and Enter, so their characters are added here.
            // Repeats are let through, and a held Backspace goes on deleting.
            if (event.key.keysym.sym == SDLK_BACKSPACE) input.Text("\b");
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) input.Text("\n");
            if (const std::optional<Key> key = KeyOf(event.key.keysym.sym))
                input.KeyEvent(*key, true, event.key.repeat != 0);
            break;
        case SDL_KEYUP:
            if (const std::optional<Key> key = KeyOf(event.key.keysym.sym)) input.KeyEvent(*key, false);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // What was painted into textures may be lost, so the painter must not build on it, and
            // the next frame has to paint even if the scene stands still.
            mPainter->ForgetPainted();
            mNeedsPaint = true;
            break;
        case SDL_TEXTINPUT:
            input.Text(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are dropped here and in the button
            // and wheel cases, as the finger events below already report the touch.
            if (event.motion.which != SDL_TOUCH_MOUSEID) input.MouseMove({ToPixels(event.motion.x), ToPixels(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                input.MouseButton(MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                                  {ToPixels(event.button.x), ToPixels(event.button.y)});
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                // With flipped (natural) scrolling SDL reports the opposite sign; multiplying by
                // -1 restores the usual direction.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                input.MouseScroll({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they are scaled by the
            // screen's pixels and not by ToPixels: 0.5 on a screen 720 wide is 360.
            const Vector2 position{event.tfinger.x * static_cast<float>(screen.width),
                                   event.tfinger.y * static_cast<float>(screen.height)};
            const auto finger = static_cast<std::int64_t>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) input.FingerDown(finger, position);
            if (event.type == SDL_FINGERMOTION) input.FingerMove(finger, position);
            if (event.type == SDL_FINGERUP) input.FingerUp(finger, position);
            break;
        }
        default:
            break;  // the wake event only ends the wait
    }
}

void SdlWindow::UpdateScreen() {
    int width = 0, height = 0, windowWidth = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    SDL_GetWindowSize(mWindow, &windowWidth, nullptr);
    // On a high-DPI display, 1440 pixels of output in a window 720 wide give 2, and a mouse at 100
    // is then reported at 200.
    mPixelScale = windowWidth > 0 ? static_cast<float>(width) / static_cast<float>(windowWidth) : 1.0f;
    Screen& screen = mScene.GetScreen();
    screen.width = width;
    screen.height = height;
    screen.orientation = height > width ? Screen::DeviceOrientation::Portrait : Screen::DeviceOrientation::LandscapeLeft;
    float dpi = 0.0f;
    screen.dpi = SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(mWindow), &dpi, nullptr, nullptr) == 0 ? dpi : 0.0f;
    mNeedsPaint = true;
}

WindowSize SdlWindow::DisplayArea() const {
    // The dummy and offscreen drivers have no screen a window could leave.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // An empty size tells FitWindowSize that there is no limit, here and where the bounds cannot
    // be read.
    if (driver == "dummy" || driver == "offscreen") return {};
    const int display = mWindow ? std::max(0, SDL_GetWindowDisplayIndex(mWindow)) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return {};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!mWindow || SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    // SDL's window sizes count the inside only, so the frame comes off: 1920x1040 usable with a 30
    // pixel title bar leaves 1920x1010.
    return {usable.w - left - right, usable.h - top - bottom};
}

void SdlWindow::SetWindowSize(WindowSize wanted) {
    const WindowSize size = FitWindowSize(wanted, DisplayArea());
    WindowSize current;
    SDL_GetWindowSize(mWindow, &current.width, &current.height);
    // A window that already has the right size is left alone, so it also keeps its position.
    if (size != current) {
        SDL_SetWindowSize(mWindow, size.width, size.height);
        const int display = std::max(0, SDL_GetWindowDisplayIndex(mWindow));
        const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        SDL_SetWindowPosition(mWindow, centred, centred);
    }
    if (size != wanted)
        mScene.Log().Write(LogType::Warning, "a window of " + std::to_string(wanted.width) + "x" +
                                                 std::to_string(wanted.height) + " does not fit the display; it is " +
                                                 std::to_string(size.width) + "x" + std::to_string(size.height));
}

void SdlWindow::Resize(int width, int height) {
    // The caller counts renderer pixels and SDL window coordinates: a width of 1440 at a scale of
    // 2 asks for 720.
    SetWindowSize({static_cast<int>(static_cast<float>(width) / mPixelScale),
                   static_cast<int>(static_cast<float>(height) / mPixelScale)});
    UpdateScreen();
}

void SdlWindow::SetIcon() {
    const std::filesystem::path file = mOptions.assetRoot / kIconFile;
    SDL_Surface* icon = IMG_Load(file.string().c_str());
    if (!icon) {
        mScene.Log().Write(LogType::Warning, "the window has no icon: " + file.string() + ": " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(mWindow, icon);  // keeps a copy
    mIconSize = {icon->w, icon->h};
    SDL_FreeSurface(icon);
}

void SdlWindow::ApplyNeverSleep() {
    const int wanted = mScene.GetScreen().neverSleep ? 1 : 0;
    // The initial -1 equals neither 0 nor 1, so the first frame applies the scene's wish whatever
    // it is; after that SDL is called only on a change.
    if (wanted == mNeverSleepApplied) return;
    mNeverSleepApplied = wanted;
    if (wanted) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

bool SdlWindow::SaveScreenshot(const std::filesystem::path& path, std::string& error) {
    // Made at the first screenshot and kept for later ones, so a run without screenshots does not
    // pay for it.
    if (!mOffscreen) mOffscreen = std::make_unique<SdlOffscreen>(mOptions.assetRoot, mOptions.fonts);
    return mOffscreen->SavePng(mScene, path, error, mOptions.background);
}

}  // namespace gsd
