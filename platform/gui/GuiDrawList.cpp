/*
 * Collects the items and text runs of one pass, then sorts the items for painting and hashes them
 * so that passes can be compared cheaply. Items name their runs by index range, so sorting them
 * leaves the run store untouched. Finish must follow the last item and run, since it computes the
 * fingerprints.
 */
#include "platform/gui/GuiDrawList.h"

#include <algorithm>

#include "platform/gui/Fingerprinter.h"

namespace gsd {

namespace {

// Going through 32 bits keeps a negative value out of the upper half: -1 gives 0xffffffff.
std::uint64_t Word(int value) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

float GuiDrawItem::Opacity() const { return Clamp01(tint.a * (enabled ? 1.0f : 0.5f)); }

UiColor GuiDrawItem::Modulation() const { return {Clamp01(tint.r), Clamp01(tint.g), Clamp01(tint.b), Opacity()}; }

std::span<const GuiTextRun> GuiDrawList::Runs(const GuiDrawItem& item) const {
    return std::span<const GuiTextRun>(mRuns).subspan(item.firstRun, item.runCount);
}

const GuiDrawItem* GuiDrawList::FindButton(std::string_view text) const {
    // Searches from the end, because after Finish the last item painted is on top.
    for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
        if (it->control == GuiControl::Button && it->text == text) return &*it;
    }
    return nullptr;
}

GuiDrawItem& GuiDrawList::Add() {
    const auto order = static_cast<int>(mItems.size());
    GuiDrawItem& item = mItems.emplace_back();
    item.order = order;
    return item;
}

void GuiDrawList::Finish() {
    const auto deeper = [](const GuiDrawItem& a, const GuiDrawItem& b) { return a.depth > b.depth; };
    // The sort must be stable to keep call order within a depth: depths 0, 5, 0 become 5, 0, 0
    // with the two zeros in their old order.
    if (!std::is_sorted(mItems.begin(), mItems.end(), deeper)) std::stable_sort(mItems.begin(), mItems.end(), deeper);
    Fingerprinter whole;
    mItemFingerprints.clear();
    for (const GuiDrawItem& item : mItems) {
        Fingerprinter f;
        // The control takes the low bits, enabled bit 8 and hover bit 9: an enabled, hovered
        // button gives 1 + 256 + 512 = 769.
        f.Add(Word(static_cast<int>(item.control)) | Word(item.enabled) << 8 | Word(item.hover) << 9);
        f.Add(item.rect);
        f.Add(Word(item.depth));
        f.Add(item.tint);
        // Textures are hashed by address, so new pixels behind the same pointer do not change the
        // fingerprint.
        f.Add(item.background);
        f.Add(item.fill);
        f.Add(item.image);
        f.Add(item.imageRect);
        for (const GuiTextRun& run : Runs(item)) {
            f.Add(std::string_view(run.text));
            f.Add(run.position.x, run.position.y);
            f.Add(Word(run.fontSize) << 1 | Word(static_cast<int>(run.fontStyle)));
            f.Add(run.color);
        }
        mItemFingerprints.push_back(f.Value());
        whole.Add(f.Value());
    }
    mFingerprint = whole.Value();
}

void GuiDrawList::Clear() {
    mItems.clear();
    mRuns.clear();
    mItemFingerprints.clear();
    mFingerprint = 0;
}

}  // namespace gsd
