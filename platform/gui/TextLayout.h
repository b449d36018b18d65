#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/gui/GuiStyle.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/ui/UiRichText.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// A piece of text in one font and colour at its place on the screen (top-left, whole pixels).
struct GuiTextRun {
    std::string text;
    Vector2 position;
    Vector2 size;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    UiColor color;  // before the control's tint

    friend bool operator==(const GuiTextRun&, const GuiTextRun&) = default;
};

// What to lay out: the string and the style it starts in. Tags of the rich-text subset (<b>,
// <size=N>, <color=C>) change the style of what they enclose; '\n' starts a new line.
struct TextBlock {
    std::string_view text;
    bool richText = true;
    int fontSize = GuiStyle::kDefaultFontSize;
    FontStyle fontStyle = FontStyle::Normal;
    UiColor color;
    UiAlignment alignment = UiAlignment::UpperLeft;
};

// Places the block in `rect` by its alignment, lines stacked, each line's pieces sharing its
// bottom edge. Appends the runs to `runs` when given; returns the size of the whole block.
Vector2 LayoutText(const TextBlock& block, const UiRect& rect, TextMeasurer& measurer,
                   std::vector<GuiTextRun>* runs);

// As LayoutText, for text already split into styled runs (a retained-mode UiText's): block.text and
// block.richText are not read, and each run's own size is multiplied by runSizeScale (the block's
// fontSize is taken as given).
Vector2 LayoutStyledText(std::span<const UiTextRun> styled, const TextBlock& block, float runSizeScale,
                         const UiRect& rect, TextMeasurer& measurer, std::vector<GuiTextRun>* runs);

}  // namespace gsd
