#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace gsd {

// A stretch of text drawn in one style. `size` 0 and no `color` mean the text's own font size and
// colour.
struct UiTextRun {
    std::string text;
    bool bold = false;
    float size = 0.0f;
    std::optional<UiColor> color = std::nullopt;

    friend bool operator==(const UiTextRun&, const UiTextRun&) = default;
};

// Splits text with the tags <b>, <size=N> and <color=C> (C as ParseUiColor reads it; N and C may be
// quoted) into runs. A tag that is unknown, malformed or left without its partner (an opening tag
// never closed, a closing tag that does not close the innermost open one) is shown as literal text.
// Adjacent runs of the same style are merged; empty runs are dropped.
std::vector<UiTextRun> ParseRichText(std::string_view text);

}  // namespace gsd
