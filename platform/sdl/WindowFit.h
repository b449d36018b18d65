#pragma once

namespace gsd {

struct WindowSize {
    int width = 0;
    int height = 0;

    bool operator==(const WindowSize&) const = default;
};

// The size a window asked to be `wanted` takes within `area` (where the display leaves room for
// it): as asked when it fits, else the largest of the same shape that does, so a portrait window
// stays portrait. An area that is not known (a side of 0 or less) takes any size.
WindowSize FitWindowSize(WindowSize wanted, WindowSize area);

}  // namespace gsd
