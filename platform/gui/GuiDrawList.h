#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/GuiStyle.h"
#include "platform/gui/TextLayout.h"
#include "platform/gui/Texture.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

enum class GuiControl { Label, Button, Texture };

// One control as drawn by a pass: everything a renderer needs, and what tests look at.
struct GuiDrawItem {
    GuiControl control = GuiControl::Label;
    UiRect rect;
    int depth = 0;
    int order = 0;  // position among the calls of its pass
    UiColor tint;   // the pass's colour at the call, alpha possibly above 1
    bool enabled = true;
    bool hover = false;
    const Texture* background = nullptr;  // stretched over rect
    UiColor fill{0.0f, 0.0f, 0.0f, 0.0f};
    const Texture* image = nullptr;  // drawn in imageRect
    UiRect imageRect;
    std::string text;  // as given, tags included
    std::uint32_t firstRun = 0;
    std::uint32_t runCount = 0;

    // Tint alpha, halved for a disabled control, within 0..1: a doubled alpha on a disabled
    // control draws at full opacity.
    float Opacity() const;
    // What pictures and text are multiplied by.
    UiColor Modulation() const;
};

// The controls of one pass, in painting order once the pass has ended: higher depth first, equal
// depths in call order, so what is painted last is on top.
class GuiDrawList {
public:
    const std::vector<GuiDrawItem>& Items() const { return mItems; }
    std::span<const GuiTextRun> Runs(const GuiDrawItem& item) const;

    // The topmost button showing exactly this text, or null.
    const GuiDrawItem* FindButton(std::string_view text) const;

    // Equal for two passes that draw the same thing.
    std::uint64_t Fingerprint() const { return mFingerprint; }
    // One per item, equal for two items that draw the same thing.
    const std::vector<std::uint64_t>& ItemFingerprints() const { return mItemFingerprints; }

    // Used by the pass that fills the list.
    GuiDrawItem& Add();
    std::vector<GuiTextRun>& RunStore() { return mRuns; }
    void Finish();
    void Clear();

private:
    std::vector<GuiDrawItem> mItems;
    std::vector<GuiTextRun> mRuns;
    std::vector<std::uint64_t> mItemFingerprints;
    std::uint64_t mFingerprint = 0;
};

}  // namespace gsd
