#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/engine/Component.h"
#include "platform/engine/LogHub.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/frame/KeyboardFocus.h"
#include "platform/frame/UiFrameDrawing.h"
#include "platform/frame/UiPointerRouter.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/prefs/KeyValueStore.h"
#include "platform/screen/Screen.h"
#include "platform/system/Clipboard.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiTree.h"

namespace gsd {

// Everything of one running game (one device): its components, their instance slots, routines,
// clocks, random generator, main-thread queue, log, screen, sound and preference store. Several
// scenes may live in one process; each component sees only its own.
class Scene {
public:
    struct Options {
        std::uint64_t seed = 0x5eedu;
        // Real time: by default it follows the stepped frame times, so headless runs repeat exactly.
        std::function<double()> realClock;
        std::unique_ptr<AudioOutput> audio;  // default: HeadlessAudio
        std::unique_ptr<KeyValueStore> store;  // default: MemoryStore
        std::unique_ptr<UrlOpener> urlOpener;  // default: HeadlessUrlOpener
        std::unique_ptr<Clipboard> clipboard;  // default: MemoryClipboard
        Screen screen;
    };

    Scene();
    explicit Scene(Options options);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates a component: Awake, then OnEnable. Start runs before its first Update.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Adopt(std::move(component));
        return ref;
    }

    // The instance slot of a class or interface in this scene; null when nothing is registered.
    template <class T>
    T* Find() const {
        const auto it = mInstances.find(std::type_index(typeid(T)));
        return it == mInstances.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void RegisterInstance(T* instance) {
        mInstances[std::type_index(typeid(T))] = instance;
    }
    template <class T>
    void UnregisterInstance(T* instance) {
        const auto it = mInstances.find(std::type_index(typeid(T)));
        if (it != mInstances.end() && it->second == instance) mInstances.erase(it);
    }

    // One frame: queue, input (then the pointer, typed text and back key routed to the UI, see
    // UiPointerRouter), Start of new components, Update, routines, LateUpdate, the keys nothing took
    // (KeyboardFocus), GUI pass with the focus outline on top, and the
    // UI laid out and collected for painting.
    void Step(float deltaTime);
    // Asks for another frame soon although nothing may change on screen (an animation, a running
    // countdown); holds for the frame being stepped. A window backend idles otherwise.
    void RequestNextFrame() { mFrameRequested = true; }
    bool NextFrameRequested() const { return mFrameRequested; }
    void Pause(bool paused);
    void Quit();
    bool QuitRequested() const { return mQuit; }

    const FrameTime& Now() const { return mNow; }
    float DeltaTime() const { return mDeltaTime; }
    double Time() const { return mNow.time; }
    double RealTime() const { return mNow.realTime; }
    std::int64_t FrameCount() const { return mNow.frame; }

    Random& Rng() { return mRandom; }
    MainThreadQueue& Queue() { return mQueue; }
    LogHub& Log() { return mLog; }
    Screen& GetScreen() { return mScreen; }
    AudioOutput& Audio() { return *mAudio; }
    KeyValueStore& Store() { return *mStore; }
    UrlOpener& GetUrlOpener() { return *mUrlOpener; }
    Clipboard& GetClipboard() { return *mClipboard; }
    RoutineRunner& Routines() { return mRoutines; }
    Input& GetInput() { return mInput; }
    Gui& GetGui() { return mGui; }
    // The retained-mode UI (its panels are loaded into it) and presses and typing on it.
    UiTree& GetUi() { return mUi; }
    UiInput& GetUiInput() { return mUiInput; }
    // The keyboard focus over the UI and the GUI; it takes the keys after LateUpdate.
    KeyboardFocus& GetFocus() { return mFocus; }
    // What the UI showed at the end of the last frame, painted under the GUI's last pass.
    const UiFrameDrawing& UiDrawing() const { return mUiDrawing; }

    // The scene whose code is running on this thread now (set while it steps or creates components).
    static Scene* Current();

    // Makes a scene current for a block of code, restoring the previous one afterwards.
    class Activation {
    public:
        explicit Activation(Scene& scene);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;

    private:
        Scene* mPrevious;
    };

private:
    void Adopt(std::unique_ptr<Component> component);
    void ReportRoutineError(const std::exception_ptr& error);
    template <class Hook>
    void ForEnabled(Hook hook);

    MainThreadQueue mQueue;
    LogHub mLog;
    Random mRandom;
    Screen mScreen;
    Input mInput{mScreen};
    Gui mGui;
    UiTree mUi;
    UiInput mUiInput{mUi};
    UiPointerRouter mUiRouter{mInput, mGui, mUi, mUiInput};
    KeyboardFocus mFocus{mInput, mGui, mUi, mUiInput};
    UiFrameDrawing mUiDrawing;
    std::function<double()> mRealClock;
    std::unique_ptr<AudioOutput> mAudio;
    std::unique_ptr<KeyValueStore> mStore;
    std::unique_ptr<UrlOpener> mUrlOpener;
    std::unique_ptr<Clipboard> mClipboard;
    std::unordered_map<std::type_index, void*> mInstances;
    std::vector<std::unique_ptr<Component>> mComponents;
    RoutineRunner mRoutines;  // after the components: routines die first
    FrameTime mNow;
    float mDeltaTime = 0.0f;
    bool mQuit = false;
    bool mFrameRequested = false;
};

// The instance of T registered in the scene that is running now, or null.
template <class T>
T* CurrentInstance() {
    Scene* scene = Scene::Current();
    return scene ? scene->Find<T>() : nullptr;
}

}  // namespace gsd
