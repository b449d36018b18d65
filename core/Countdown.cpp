/*
 * Runs down from the initial time while active, then deactivates itself and raises a finished flag
 * that stays up until Start or Reset.
 */
#include "core/Countdown.h"

#include <algorithm>
#include <charconv>

namespace gsd {

namespace {
std::string FormatFloat(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace

void Countdown::Start() {
    mActive = true;
    mFinished = false;
    mTimeLeft = mInitTime;
}

void Countdown::Update(float deltaTime) {
    if (!mActive) return;
    // Clamped at zero, so a long frame leaves no negative time: 0.1 s left less 0.3 s gives 0.
    mTimeLeft = std::max(mTimeLeft - deltaTime, 0.0f);
    if (mTimeLeft <= 0.0f) {
        mActive = false;
        mFinished = true;
    }
}

void Countdown::Reset() {
    mActive = false;
    mFinished = false;
    mTimeLeft = mInitTime;
}

std::string Countdown::ToString() const {
    return "[Countdown: active=" + std::string(mActive ? "True" : "False") + ", initTime=" + FormatFloat(mInitTime) +
           ", timeLeft=" + FormatFloat(mTimeLeft) + "]";
}

}  // namespace gsd
