#pragma once

#include <string>

namespace gsd {

// A restartable countdown in seconds. Its owner advances it once per frame and polls Finished.
class Countdown {
public:
    Countdown(bool active, float time) : mActive(active), mInitTime(time) {}

    float InitTime() const { return mInitTime; }
    void SetInitTime(float time) { mInitTime = time; }
    bool Active() const { return mActive; }
    bool Finished() const { return mFinished; }
    float TimeLeft() const { return mTimeLeft; }
    float Elapsed() const { return mInitTime - mTimeLeft; }

    void Start();
    void Update(float deltaTime);
    void Pause() { mActive = false; }
    void Resume() { mActive = true; }
    void Stop() { mActive = false; }
    void Reset();

    std::string ToString() const;

private:
    bool mActive;
    float mInitTime;
    float mTimeLeft = 0.0f;
    bool mFinished = false;
};

}  // namespace gsd
