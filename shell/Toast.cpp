/*
 * Shows one notice at a time and holds the others in a queue. Show starts a notice at once when
 * none is running or force is set, and otherwise queues it; ShowRoutine displays it for its time
 * and then clears mIsShowing, after which Update starts the next. mCheckQueue lets Update return
 * at once while nothing waits.
 */
#include "shell/Toast.h"

#include <algorithm>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"

namespace gsd {

Toast::Toast(UiObject& toastPanel) : panel(toastPanel), mText(toastPanel.Require("Toast/Text").Require<UiText>()) {}

Toast::~Toast() { GetScene().UnregisterInstance(this); }

void Toast::Awake() {
    GetScene().RegisterInstance(this);
    mList.clear();
    mIsShowing = false;
    mCheckQueue = false;
}

void Toast::Show(std::string text, int durationType, bool force) {
    ToastClass toast{std::move(text), durationType == DURATION_LONG ? 3.5f : 2.0f};
    if (force) {
        if (mIsShowing) {
            // The old routine has to be stopped, or it would wake up and hide the new notice
            // early. Waiting notices stay queued and follow later.
            StopRoutine(mRoutine);
            panel.SetActive(false);
            mIsShowing = false;
        }
        StartShowing(std::move(toast));
        return;
    }
    if (mIsShowing) {
        if (Pending(toast.text)) return;
        // With eight waiting, a ninth pushes out the front one, so the queue does not grow past
        // MAX_QUEUED.
        if (mList.size() == MAX_QUEUED) mList.pop_front();
        mList.push_back(std::move(toast));
        mCheckQueue = true;
        return;
    }
    StartShowing(std::move(toast));
}

void Toast::Clear() {
    mList.clear();
    panel.SetActive(false);
    mCheckQueue = false;
}

bool Toast::Pending(const std::string& text) const {
    // The label keeps its text after the panel is hidden, so the text counts only while the panel
    // is active.
    if (panel.ActiveSelf() && mText.Text() == text) return true;
    return std::ranges::any_of(mList, [&text](const ToastClass& waiting) { return waiting.text == text; });
}

void Toast::StartShowing(ToastClass toast) {
    mIsShowing = true;
    mRoutine = StartRoutine(ShowRoutine(std::move(toast)));
}

Routine Toast::ShowRoutine(ToastClass toast) {
    mIsShowing = true;
    mText.SetText(std::move(toast.text));
    panel.SetActive(true);
    co_await Seconds{toast.duration};
    panel.SetActive(false);
    mIsShowing = false;
}

void Toast::Update() {
    if (!mCheckQueue) return;
    if (mList.empty()) {
        mCheckQueue = false;
        return;
    }
    if (mIsShowing) return;
    ToastClass next = std::move(mList.front());
    mList.pop_front();
    StartShowing(std::move(next));
}

std::string Toast::ShownText() const { return panel.ActiveInHierarchy() ? mText.Text() : std::string(); }

void Toast::OnApplicationQuit() { StopAllRoutines(); }

void ShowToast(std::string text, int durationType, bool force) {
    if (Toast* toast = Toast::Instance()) toast->Show(std::move(text), durationType, force);
}

}  // namespace gsd
