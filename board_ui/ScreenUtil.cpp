/*
 * Answers size, density and orientation questions from the current scene's screen and scales
 * design sizes to device pixels. CalcPixels scales by density; CalcDimension scales by the shorter
 * side, over a divisor that grows in steps with that side.
 */
#include "board_ui/ScreenUtil.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"

namespace gsd::ScreenUtil {

namespace {

const Screen& CurrentScreen() {
    // Stands in while no scene is current; static, so the returned reference stays valid.
    static const Screen kNoScene;
    Scene* scene = Scene::Current();
    return scene ? scene->GetScreen() : kNoScene;
}

int DimensionDivisor(int m) {
    if (m < 1000) return 1000;
    if (m < 1500) return 1350;
    if (m < 2000) return 1500;
    if (m < 2500) return 1800;
    return 2200;
}

int ShortSide() { return std::min(width(), height()); }

}  // namespace

int width() { return CurrentScreen().width; }
int height() { return CurrentScreen().height; }
float dpi() { return CurrentScreen().dpi; }

float aspectRatio() {
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    return w < h ? w / h : h / w;
}

float displaySize() {
    // Zero density would make the divisions below meaningless.
    if (dpi() == 0.0f) return 0.0f;
    const float w = static_cast<float>(width()) / dpi();
    const float h = static_cast<float>(height()) / dpi();
    return std::sqrt(w * w + h * h);
}

Orientation screenOrientation() {
    using Device = Screen::DeviceOrientation;
    // The device's report counts only when the screen's shape agrees; otherwise the shape decides,
    // a square being landscape.
    const Device device = CurrentScreen().orientation;
    const int w = width();
    const int h = height();
    if ((device == Device::Portrait || device == Device::PortraitUpsideDown) && w < h) return Orientation::Portrait;
    if ((device == Device::LandscapeLeft || device == Device::LandscapeRight) && h < w) return Orientation::Landscape;
    return w >= h ? Orientation::Landscape : Orientation::Portrait;
}

float CalcPixels(float pixels) { return dpi() / 160.0f * pixels; }
int CalcPixels(int pixels) { return static_cast<int>(dpi() / 160.0f * static_cast<float>(pixels)); }

float CalcDimension(float pixels) {
    const int m = ShortSide();
    return pixels * static_cast<float>(m) / static_cast<float>(DimensionDivisor(m));
}

int CalcDimension(int pixels) {
    const int m = ShortSide();
    // Multiplied in 64 bits before dividing, then truncated: 135 on a 1080 short side gives 135 *
    // 1080 / 1350 = 108.
    return static_cast<int>(static_cast<long long>(pixels) * m / DimensionDivisor(m));
}

Vector2 CalcSize(float /*w*/, float /*h*/) { return {0.0f, 0.0f}; }

}  // namespace gsd::ScreenUtil
