#pragma once

namespace gsd {

// What the device reports about its display. A backend keeps it current.
struct Screen {
    enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

    int width = 720;
    int height = 1280;
    float dpi = 0.0f;  // 0 when unknown
    DeviceOrientation orientation = DeviceOrientation::Unknown;
    bool neverSleep = false;
};

}  // namespace gsd
