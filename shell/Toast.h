#pragma once

#include <deque>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;
class UiText;

// Short notices shown one at a time in a banner near the bottom of the screen.
class Toast : public Component {
public:
    static constexpr int DURATION_SHORT = 0;
    static constexpr int DURATION_LONG = 1;
    // Notices waiting beyond this many are stale by the time they would show: the oldest goes.
    static constexpr std::size_t MAX_QUEUED = 8;

    // `panel` is the "ToastPanel" object; its label sits at "Toast/Text".
    explicit Toast(UiObject& panel);
    ~Toast() override;

    static Toast* Instance() { return CurrentInstance<Toast>(); }

    // Without force, a text already on screen or waiting is not queued again.
    void Show(std::string text, int durationType, bool force = false);
    void Clear();

    bool IsShowing() const { return mIsShowing; }
    // The notice on screen, or "" when none is.
    std::string ShownText() const;
    std::size_t Queued() const { return mList.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    struct ToastClass {
        std::string text;
        float duration;
    };

    // The player sees `text` now, or will once the queue reaches it.
    bool Pending(const std::string& text) const;
    void StartShowing(ToastClass toast);
    Routine ShowRoutine(ToastClass toast);

    UiObject& panel;
    UiText& mText;
    std::deque<ToastClass> mList;
    bool mIsShowing = false;
    bool mCheckQueue = false;
    RoutineId mRoutine = 0;
};

// Shows a notice through the running scene's Toast, when it has one.
void ShowToast(std::string text, int durationType, bool force = false);

}  // namespace gsd
