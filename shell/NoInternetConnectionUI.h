#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;

// "No internet connection" with a retry of the connectivity probe.
class NoInternetConnectionUI : public Component {
public:
    // "NoInternetConnectionPanel" is found under the first child of `sceneObject`.
    explicit NoInternetConnectionUI(UiObject& sceneObject);
    ~NoInternetConnectionUI() override;

    static NoInternetConnectionUI* Instance() { return CurrentInstance<NoInternetConnectionUI>(); }

    UiObject& panel;

    void Show();
    void Hide();
    void RetryConnection();

protected:
    void Awake() override;

private:
    // Busy: the indicator turns and the retry button takes no press until the dialog closes.
    void SetRetrying(bool retrying);

    UiObject& mRetryButton;
};

}  // namespace gsd
