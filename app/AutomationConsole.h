#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace gsd {

class Scene;

// Scripted play: one command per line in, one JSON line out ({"ok":true,...} or
// {"ok":false,"error":"..."}). The commands act as a player would: through the scene's buttons,
// the immediate-mode GUI and the input of fingers and keys.
class AutomationConsole {
public:
    struct Frames {
        std::function<void(float deltaTime)> step;  // one frame: headless stepping, or a painted window frame
        std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
        // A window asks for that size in pixels; none (headless): the screen takes it at once.
        std::function<void(int width, int height)> resize;
    };

    AutomationConsole(Scene& scene, Frames frames);

    // Answers one command; `quit` is set by "quit".
    std::string Execute(std::string_view line, bool& quit);
    // Reads commands until "quit" or the end of input.
    void Run(std::istream& in, std::ostream& out);

    static constexpr float kFrameTime = 1.0f / 60.0f;
    // What one command may ask for: ten minutes of frames at 60 per second, frames of at most a
    // second, waits of at most ten minutes of game time and drags of at most half a minute.
    static constexpr int kMaxFrames = 36000;
    static constexpr double kMaxFrameTime = 1.0;
    static constexpr double kMaxWaitSeconds = 600.0;
    static constexpr double kMaxDragSeconds = 30.0;  // well within the frames a gesture may take

private:
    std::string Click(std::string_view path);
    std::string Press(std::string_view text);
    std::string Tap(float x, float y);
    std::string Drag(float x1, float y1, float x2, float y2, double seconds);
    std::string Fire(int row, int col);
    std::string BackKey();
    // A key by its name (platform/input/Key.h), "shift+" before it holding Shift.
    std::string PressKey(std::string_view name);
    std::string RunFrames(int count, float deltaTime);
    std::string Wait(double seconds);
    std::string Resize(int width, int height);
    std::string State();
    std::string Text(std::string_view path);
    std::string List(std::string_view path);
    std::string Screenshot(const std::filesystem::path& file);

    // Plays the injected gestures to their end, and one frame more so their effects are drawn.
    void FinishInput();

    Scene& mScene;
    Frames mFrames;
};

}  // namespace gsd
