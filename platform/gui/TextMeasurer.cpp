/*
 * Sizes text by arithmetic alone, per code point, not per byte: "abc" at size 10 measures 18 by
 * 12.
 */
#include "platform/gui/TextMeasurer.h"

#include "platform/ui/UiUtf8.h"

namespace gsd {

Vector2 MonospaceMeasurer::Measure(std::string_view text, int fontSize, FontStyle /*style*/) {
    const auto size = static_cast<float>(fontSize);
    return {static_cast<float>(Utf8CodePointCount(text)) * kAdvance * size, kLineHeight * size};
}

}  // namespace gsd
