#pragma once

#include "platform/engine/Vector2.h"

namespace gsd {

// The one pointer the GUI follows in a frame (the mouse, or the first finger on the screen), in
// GUI pixels: origin top-left, y down.
struct GuiPointer {
    bool present = false;   // over the screen: a mouse inside the window, a finger touching
    bool down = false;      // button or finger held after this frame's events
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool canceled = false;  // the system took the finger away: no press comes of it
    Vector2 position;
};

}  // namespace gsd
