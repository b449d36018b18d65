/*
 * Collects the laid-out UI into a draw list and reduces it to one number, so two frames can be
 * compared without keeping the older list. The list's fingerprint is built from those of its items
 * in drawing order, so a change of order counts too. The canvas scale is read from the rectangles
 * the last layout left.
 */
#include "platform/frame/UiFrameDrawing.h"

#include "platform/gui/Fingerprinter.h"
#include "platform/ui/UiLayoutComponents.h"

namespace gsd {

void UiFrameDrawing::Collect(UiTree& tree, float screenWidth, float screenHeight) {
    tree.Layout(screenWidth, screenHeight);
    tree.CollectDrawList(mList);
    const std::uint64_t fingerprint = UiDrawListFingerprint(mList);
    mChanged = fingerprint != mFingerprint;
    mFingerprint = fingerprint;
}

std::uint64_t UiDrawListFingerprint(const UiDrawList& list) {
    Fingerprinter f;
    for (const UiDrawItem& item : list.Items()) f.Add(UiDrawItemFingerprint(item));
    return f.Value();
}

std::uint64_t UiDrawItemFingerprint(const UiDrawItem& item) {
    Fingerprinter f;
    // The shifts put the flag at bit 8 and the alignment from bit 16, apart from a type below 256.
    f.Add(static_cast<std::uint64_t>(item.type) | std::uint64_t{item.preserveAspect} << 8 |
          static_cast<std::uint64_t>(item.alignment) << 16);
    f.Add(item.rect);
    f.Add(item.clip);
    f.Add(item.color);
    f.Add(item.fontSize, 0.0f);
    // The name, not its address: a picture swapped for another is a change.
    if (item.texture) f.Add(std::string_view(*item.texture));
    for (const UiTextRun& run : item.runs) {
        f.Add(std::string_view(run.text));
        f.Add(run.size, run.bold ? 1.0f : 0.0f);
        // Minus ones mark a run without a colour of its own.
        f.Add(run.color.value_or(UiColor{-1.0f, -1.0f, -1.0f, -1.0f}));
    }
    return f.Value();
}

float UiCanvasScale(const UiObject& object) {
    const UiObject* root = &object;
    while (root->Parent()) root = root->Parent();
    const UiRect& screen = root->ScreenRect();
    // Walks upwards from the object itself, so an inner scaler wins over an outer one.
    for (const UiObject* at = &object; at; at = at->Parent()) {
        if (const UiCanvasScaler* scaler = at->Get<UiCanvasScaler>()) return scaler->ScaleFactor(screen.width, screen.height);
    }
    return 1.0f;
}

}  // namespace gsd
