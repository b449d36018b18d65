#pragma once

#include <string_view>

#include "platform/engine/Vector2.h"
#include "platform/gui/GuiStyle.h"

namespace gsd {

// Sizes of text as the renderer will draw it. The height is the font's line height, whatever the
// characters.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Vector2 Measure(std::string_view text, int fontSize, FontStyle style) = 0;
};

// Without fonts: every character is 0.6 of the font size wide and a line 1.2 of it high, so
// headless layouts are the same on every machine.
class MonospaceMeasurer : public TextMeasurer {
public:
    static constexpr float kAdvance = 0.6f;
    static constexpr float kLineHeight = 1.2f;

    Vector2 Measure(std::string_view text, int fontSize, FontStyle style) override;
};

}  // namespace gsd
