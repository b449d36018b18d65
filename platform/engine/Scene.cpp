/*
 * Owns the components and services of one game and drives them through Step, which advances the
 * clocks, drains the queue, routes input, runs the component hooks and routines, and ends with the
 * GUI pass. Entry points that call component hooks first make the scene current for the thread
 * through Activation, so code inside them can find it with Current.
 */
#include "platform/engine/Scene.h"

#include <exception>

#include "platform/audio/HeadlessAudio.h"
#include "platform/prefs/MemoryStore.h"

namespace gsd {

namespace {
thread_local Scene* tCurrent = nullptr;
}

Scene* Scene::Current() { return tCurrent; }

// The previous scene is remembered, so activations can nest and must end in reverse order, as
// local objects do.
Scene::Activation::Activation(Scene& scene) : mPrevious(tCurrent) { tCurrent = &scene; }

Scene::Activation::~Activation() { tCurrent = mPrevious; }

Scene::Scene() : Scene(Options{}) {}

Scene::Scene(Options options)
    : mLog(mQueue, std::this_thread::get_id()),
      mRandom(options.seed),
      mScreen(options.screen),
      mRealClock(std::move(options.realClock)),
      mAudio(options.audio ? std::move(options.audio) : std::make_unique<HeadlessAudio>()),
      mStore(options.store ? std::move(options.store) : std::make_unique<MemoryStore>()),
      mUrlOpener(options.urlOpener ? std::move(options.urlOpener) : std::make_unique<HeadlessUrlOpener>()),
      mClipboard(options.clipboard ? std::move(options.clipboard) : std::make_unique<MemoryClipboard>()),
      mRoutines([this](const std::exception_ptr& error) { ReportRoutineError(error); }) {}

// Components go from the last adopted to the first while the scene's members still exist, since
// destructors may call back into it, as Camera's does.
Scene::~Scene() {
    Activation active(*this);
    mRoutines.StopAll();
    mRoutines.Resume(mNow);  // frees the stopped routines while their components still exist
    while (!mComponents.empty()) mComponents.pop_back();
}

void Scene::Adopt(std::unique_ptr<Component> component) {
    Activation active(*this);
    Component& ref = *component;
    // Must precede Awake, which may already use GetScene or start a routine.
    ref.mScene = this;
    mComponents.push_back(std::move(component));
    ref.Awake();
    if (ref.mEnabled) ref.OnEnable();
}

template <class Hook>
void Scene::ForEnabled(Hook hook) {
    // Components created during the pass wait for the next frame.
    const std::size_t count = mComponents.size();
    // Walked by index because a hook may add components and so move the vector's storage.
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *mComponents[i];
        if (component.mEnabled) hook(component);
    }
}

void Scene::Step(float deltaTime) {
    Activation active(*this);
    mDeltaTime = deltaTime;
    ++mNow.frame;
    mNow.time += deltaTime;
    mNow.realTime = mRealClock ? mRealClock() : mNow.realTime + deltaTime;

    mFrameRequested = false;
    mQueue.Drain();
    mInput.BeginFrame(mNow.time);
    mUiRouter.Route(mScreen);
    // A component that is disabled now gets its Start in the first frame that finds it enabled.
    ForEnabled([](Component& c) {
        if (!c.mStarted) {
            c.mStarted = true;
            c.Start();
        }
    });
    ForEnabled([](Component& c) { c.Update(); });
    // Between Update and LateUpdate, so LateUpdate sees what the routines changed this frame.
    mRoutines.Resume(mNow);
    ForEnabled([](Component& c) { c.LateUpdate(); });
    mFocus.Route(mScreen);
    mGui.BeginPass(mInput.Pointer());
    ForEnabled([this](Component& c) {
        mGui.ResetState();
        c.OnGUI();
    });
    mFocus.DrawOutline(mScreen);
    mGui.EndPass();
    mUiDrawing.Collect(mUi, static_cast<float>(mScreen.width), static_cast<float>(mScreen.height));
}

void Scene::Pause(bool paused) {
    Activation active(*this);
    for (auto& component : mComponents) component->OnApplicationPause(paused);
}

void Scene::Quit() {
    if (mQuit) return;
    mQuit = true;
    Activation active(*this);
    for (auto& component : mComponents) component->OnApplicationQuit();
    mRoutines.StopAll();
}

void Scene::ReportRoutineError(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to reach the exception's type and message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        mLog.Write(LogType::Exception, e.what());
    } catch (...) {
        mLog.Write(LogType::Exception, "unknown exception in a routine");
    }
}

}  // namespace gsd
