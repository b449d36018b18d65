#pragma once

#include "platform/engine/Vector2.h"

namespace gsd {

class UiObject;

// Keeps the bottom edge of a screen's scroll list above the ad banner: the edge the scene gives it,
// raised by the banner's height in canvas units while a banner shows.
class BannerClearance {
public:
    explicit BannerClearance(UiObject& scrollView);

    void Apply();

private:
    UiObject& mScrollView;
    Vector2 mSceneOffsetMin;
};

}  // namespace gsd
