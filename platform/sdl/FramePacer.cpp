/*
 * Works out the next frame's start time from what the last frame reported.
 */
#include "platform/sdl/FramePacer.h"

#include <algorithm>
#include <limits>

namespace gsd {

void FramePacer::FrameDone(double frameStart, bool busy, std::optional<double> routineDue) {
    mFrameStart = frameStart;
    mBusy = busy;
    mRoutineDue = routineDue;
}

double FramePacer::NextFrameAt(bool eventArrived) const {
    const double earliest = mFrameStart + kFrameInterval;
    if (mBusy || eventArrived) return earliest;
    // After a frame at 10.0, a routine due in 0.5 gives 10.5; one due in 0.005 waits for about
    // 10.0167.
    if (mRoutineDue) return std::max(earliest, mFrameStart + *mRoutineDue);
    return std::numeric_limits<double>::infinity();
}

}  // namespace gsd
