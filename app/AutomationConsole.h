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
    };

    AutomationConsole(Scene& scene, Frames frames);

    // Answers one command; `quit` is set by "quit".
    std::string Execute(std::string_view line, bool& quit);
    // Reads commands until "quit" or the end of input.
    void Run(std::istream& in, std::ostream& out);

    static constexpr float kFrameTime = 1.0f / 60.0f;

private:
    std::string Click(std::string_view path);
    std::string Press(std::string_view text);
    std::string Tap(float x, float y);
    std::string Drag(float x1, float y1, float x2, float y2, double seconds);
    std::string Fire(int row, int col);
    std::string BackKey();
    std::string RunFrames(int count, float deltaTime);
    std::string Wait(double seconds);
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
