#pragma once

#include "board_ui/ScreenUtil.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace gsd {

class Scene;

// The hub through which the screen watch, the ad adapter, the game-service sign-in and the
// connectivity probe tell the screens what changed. One per scene, created on first use.
class EventHandler : public Component {
public:
    static EventHandler& Of(Scene& scene);
    // The running scene's hub.
    static EventHandler& Current();

    Event<ScreenUtil::Orientation> onScreenOrientationChanged;
    Event<float, float> onScreenResolutionChanged;
    Event<bool> onAdBannerVisibilityChanged;
    Event<bool> onPlayServicesConnectionChanged;
    Event<bool> onInternetConnectionStatusChanged;

    static void ScreenOrientationChanged(ScreenUtil::Orientation orientation) {
        Current().onScreenOrientationChanged.Raise(orientation);
    }
    static void ScreenResolutionChanged(float width, float height) {
        Current().onScreenResolutionChanged.Raise(width, height);
    }
    static void OnAdBannerVisibilityChanged(bool visible) { Current().onAdBannerVisibilityChanged.Raise(visible); }
    static void OnPlayServicesConnectionChanged(bool connected) {
        Current().onPlayServicesConnectionChanged.Raise(connected);
    }
    static void InternetConnectionStatusChanged(bool isConnected) {
        Current().onInternetConnectionStatusChanged.Raise(isConnected);
    }

protected:
    void Awake() override;
};

}  // namespace gsd
