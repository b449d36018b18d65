/*
 * Launches pooled fireworks from a coroutine while mRun is set, and moves and draws the active
 * ones from the frame callbacks. Update watches the match result and sets or clears mRun as a win
 * appears or goes away. Clearing the flag stops nothing at once: the coroutine sees it at its next
 * step, empties the pool and ends.
 */
#include "board_ui/FireworkSpawner.h"

#include <array>

#include "core/GameController.h"

namespace gsd {

namespace {

constexpr UiColor Rgb(float r, float g, float b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Start and end colour of each firework's particles; a firework picks one pair at random.
constexpr std::array<ColorGradient, 8> kColours{{
    {Rgb(220, 255, 0), Rgb(129, 255, 172)},
    {Rgb(129, 255, 172), Rgb(220, 255, 0)},
    {Rgb(86, 239, 253), Rgb(195, 0, 0)},
    {Rgb(195, 0, 0), Rgb(86, 239, 253)},
    {Rgb(142, 255, 120), Rgb(255, 164, 0)},
    {Rgb(255, 164, 0), Rgb(142, 255, 120)},
    {Rgb(72, 223, 217), Rgb(147, 7, 197)},
    {Rgb(147, 7, 197), Rgb(72, 223, 217)},
}};

constexpr float kFireworkLifetime = 1.0f;

// A random offset between -d and d: with d = 7, a Value() of 0.25 gives -3.5. A zero or negative d
// gives 0 without drawing a random number.
float Spread(Random& random, float d) { return d > 0.0f ? d * (2.0f * random.Value() - 1.0f) : 0.0f; }

}  // namespace

FireworkSpawner::~FireworkSpawner() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<FireworksPort>(this);
}

void FireworkSpawner::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<FireworksPort>(this);
}

void FireworkSpawner::StartFirework() {
    mRun = true;
    // A start while the spawning still runs (or has not yet seen a stop) keeps that one going.
    if (!GetScene().Routines().IsRunning(mRoutine)) mRoutine = StartRoutine(SpawnRoutine());
}

// The deadline is set before the start, so the routine's first check already sees it. If spawning
// is under way, the call only moves the deadline.
void FireworkSpawner::StartFirework(float duration) {
    mTimeEnd = GetScene().RealTime() + duration;
    StartFirework();
}

void FireworkSpawner::StopFirework() { mRun = false; }

FireworkSpawner::Firework* FireworkSpawner::GetPooledObject() { return mPool.GetPooledObject(); }

Routine FireworkSpawner::SpawnRoutine() {
    for (;;) {
        // The deadline is tested only here, between launches, so the end can come up to `speed`
        // seconds late. An mTimeEnd of 0 means no limit.
        if (mRun && mTimeEnd > 0.0 && GetScene().RealTime() >= mTimeEnd) {
            mRun = false;
            mTimeEnd = 0.0;
        }
        if (!mRun) {
            mPool.Clear();
            co_return;
        }
        // The pool starts empty and may grow, so there is an object to launch even when every
        // earlier firework is still flying.
        Launch(*GetPooledObject());
        co_await Seconds{speed};
    }
}

void FireworkSpawner::Launch(Firework& object) {
    Random& random = GetScene().Rng();
    object.active = true;
    object.particles.burst = firework;
    // The bound 8 is the size of kColours and must change together with it.
    object.particles.colorOverLifetime = kColours[static_cast<std::size_t>(random.Range(0, 8))];
    object.position = position + Vector3{Spread(random, dispersion.x), Spread(random, dispersion.y),
                                         Spread(random, dispersion.z)};
    object.particles.Play(object.position, random);
    object.deactivation.Deactivate(kFireworkLifetime);
}

void FireworkSpawner::Update() {
    FollowResult();
    // While spawning is on, frames are requested even if no firework is active at the moment.
    bool flying = mRun;
    const float dt = GetScene().DeltaTime();
    mPool.ForEach([&](Firework& object) {
        if (!object.active) return;
        object.particles.Simulate(dt);
        object.deactivation.Update(dt);
        // Set even when the timer has just put this firework away, so one more frame follows and
        // is drawn without it.
        flying = true;
    });
    if (flying) GetScene().RequestNextFrame();
}

// The local player's win is celebrated while its result is on screen.
void FireworkSpawner::FollowResult() {
    const GameController* controller = GameController::Instance();
    const bool winShown = controller && controller->gameState == GameController::GameState::Ended &&
                          controller->GameResult() == GameController::GameResultType::Win;
    // Only a change of winShown acts, so a run started by other callers is not stopped on each
    // frame without a win.
    if (winShown && !mWinShown) StartFirework();
    if (!winShown && mWinShown) StopFirework();
    mWinShown = winShown;
}

void FireworkSpawner::OnGUI() {
    const Camera* camera = Camera::Main();
    if (mPool.Count() == 0 || !camera) return;
    Scene& scene = GetScene();
    Gui& gui = scene.GetGui();
    gui.depth = 0;  // over the result's veil, which would pale them; pictures take no presses
    const auto w = static_cast<float>(scene.GetScreen().width);
    const auto h = static_cast<float>(scene.GetScreen().height);
    mPool.ForEach([&](const Firework& object) {
        if (object.active) object.particles.Draw(gui, *camera, sparkTex, w, h);
    });
}

// The routine is stopped here and never reaches its own clean-up step, so the pool is cleared
// directly.
void FireworkSpawner::OnApplicationQuit() {
    mRun = false;
    StopRoutine(mRoutine);
    mPool.Clear();
}

}  // namespace gsd
