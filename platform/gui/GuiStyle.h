#pragma once

#include <string>
#include <vector>

#include "platform/gui/Texture.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

enum class FontStyle { Normal, Bold };

// How a control looks in one state: an optional picture stretched over its rectangle, an optional
// flat fill (alpha 0: none) under it, and the colour of its text.
struct GuiStyleState {
    const Texture* background = nullptr;
    UiColor fill{0.0f, 0.0f, 0.0f, 0.0f};
    UiColor textColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// The look of one kind of control. A hover state is used while the pointer is over an enabled
// control.
struct GuiStyle {
    static constexpr int kDefaultFontSize = 16;

    std::string name;
    GuiStyleState normal;
    GuiStyleState hover;
    int fontSize = 0;  // 0: kDefaultFontSize
    FontStyle fontStyle = FontStyle::Normal;
    UiAlignment alignment = UiAlignment::UpperLeft;
    bool richText = true;  // off: tags are shown as typed

    int EffectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
};

// The styles a component draws with. The custom styles are the component's own, by position.
struct GuiSkin {
    GuiStyle label;
    GuiStyle button;
    std::vector<GuiStyle> customStyles;

    // Plain white labels and steel-blue text buttons that need no picture.
    static GuiSkin Default();
};

}  // namespace gsd
