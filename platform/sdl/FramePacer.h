#pragma once

#include <optional>

namespace gsd {

// When a window loop steps its next frame: at most 60 times a second while anything moves, and
// not at all while nothing does. Then the loop sleeps until an event arrives (input, a resize, a
// post to the scene's queue) or the next routine is due.
class FramePacer {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // After a frame that began at `frameStart` (seconds): whether it wants another one at once (an
    // animation asked for it, the screen changed, the pointer is held, work is queued) and how long
    // until its next routine is due.
    void FrameDone(double frameStart, bool busy, std::optional<double> routineDue);

    // When the next frame should begin, given whether an event has arrived since the last one;
    // infinity: only when one arrives.
    double NextFrameAt(bool eventArrived) const;

private:
    double mFrameStart = 0.0;
    bool mBusy = true;
    std::optional<double> mRoutineDue;
};

}  // namespace gsd
