#include "platform/gui/Gui.h"

#include <algorithm>

namespace gsd {

namespace {

// The picture's proportions kept, centred in the rectangle; stretched when its size is unknown.
UiRect FitInside(const UiRect& rect, const Texture* image) {
    if (!image || image->width <= 0 || image->height <= 0) return rect;
    const float scale = std::min(rect.width / static_cast<float>(image->width),
                                 rect.height / static_cast<float>(image->height));
    const float w = static_cast<float>(image->width) * scale;
    const float h = static_cast<float>(image->height) * scale;
    return {rect.x + (rect.width - w) / 2.0f, rect.y + (rect.height - h) / 2.0f, w, h};
}

}  // namespace

GuiSkin GuiSkin::Default() {
    GuiSkin skin;
    skin.label.name = "label";
    skin.label.normal.textColor = {1.0f, 1.0f, 1.0f, 1.0f};
    skin.label.hover = skin.label.normal;
    skin.button.name = "button";
    skin.button.alignment = UiAlignment::MiddleCenter;
    skin.button.normal.fill = {0.16f, 0.29f, 0.42f, 0.95f};
    skin.button.normal.textColor = {1.0f, 1.0f, 1.0f, 1.0f};
    skin.button.hover = skin.button.normal;
    skin.button.hover.fill = {0.24f, 0.41f, 0.58f, 0.95f};
    return skin;
}

Gui::Gui() : mDefaultSkin(GuiSkin::Default()), mMeasurer(&mMonospace) { ResetState(); }

void Gui::ResetState() {
    skin = &mDefaultSkin;
    color = UiColor{};
    enabled = true;
    depth = 0;
}

void Gui::SetTextMeasurer(TextMeasurer* measurer) { mMeasurer = measurer ? measurer : &mMonospace; }

void Gui::BeginPass(const GuiPointer& pointer) {
    mPointer = pointer;
    mBuilding.Clear();
    mHits.clear();
    mPressTargetSeen = 0;
    if (pointer.pressed) mPressTarget = TopmostAt(pointer.position);
    ResetState();
}

void Gui::EndPass() {
    if (!mPointer.down || mPointer.released || mPointer.canceled) mPressTarget.reset();
    mBuilding.Finish();
    std::swap(mBuilding, mFinished);
    mChanged = mFinished.Fingerprint() != mPreviousFingerprint;
    mPreviousFingerprint = mFinished.Fingerprint();
    std::swap(mHits, mPreviousHits);
}

std::optional<Gui::HitTarget> Gui::TopmostAt(Vector2 point) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < mPreviousHits.size(); ++i) {
        const HitTarget& hit = mPreviousHits[i];
        // Later calls lie on top of earlier ones of the same depth.
        if (hit.rect.Contains(point) && (!best || hit.depth <= mPreviousHits[*best].depth)) best = i;
    }
    if (!best) return std::nullopt;
    HitTarget target = mPreviousHits[*best];
    target.rank = static_cast<int>(std::count_if(mPreviousHits.begin(), mPreviousHits.begin() + *best,
                                                 [&](const HitTarget& h) { return h.SamePlace(target.rect, target.depth); }));
    return target;
}

GuiDrawItem& Gui::AddItem(GuiControl control, const UiRect& rect) {
    GuiDrawItem& item = mBuilding.Add();
    item.control = control;
    item.rect = rect;
    item.depth = depth;
    item.tint = color;
    item.enabled = enabled;
    return item;
}

void Gui::AddText(GuiDrawItem& item, std::string_view text, const GuiStyle& style, const GuiStyleState& state) {
    if (text.empty()) return;
    item.text = text;
    std::vector<GuiTextRun>& runs = mBuilding.RunStore();
    item.firstRun = static_cast<std::uint32_t>(runs.size());
    const TextBlock block{text, style.richText, style.EffectiveFontSize(), style.fontStyle, state.textColor,
                          style.alignment};
    LayoutText(block, item.rect, *mMeasurer, &runs);
    item.runCount = static_cast<std::uint32_t>(runs.size()) - item.firstRun;
}

void Gui::Label(const UiRect& rect, std::string_view text) { Label(rect, text, skin->label); }

void Gui::Label(const UiRect& rect, std::string_view text, const GuiStyle& style) {
    GuiDrawItem& item = AddItem(GuiControl::Label, rect);
    item.background = style.normal.background;
    item.fill = style.normal.fill;
    AddText(item, text, style, style.normal);
}

bool Gui::Button(const UiRect& rect, std::string_view text) { return DoButton(rect, text, nullptr, skin->button); }

bool Gui::Button(const UiRect& rect, std::string_view text, const GuiStyle& style) {
    return DoButton(rect, text, nullptr, style);
}

bool Gui::Button(const UiRect& rect, const Texture* image) { return DoButton(rect, {}, image, skin->button); }

bool Gui::Button(const UiRect& rect, const Texture* image, const GuiStyle& style) {
    return DoButton(rect, {}, image, style);
}

bool Gui::DoButton(const UiRect& rect, std::string_view text, const Texture* image, const GuiStyle& style) {
    const bool hover = enabled && mPointer.present && rect.Contains(mPointer.position);
    const GuiStyleState& state = hover ? style.hover : style.normal;
    GuiDrawItem& item = AddItem(GuiControl::Button, rect);
    item.hover = hover;
    item.background = state.background;
    item.fill = state.fill;
    item.image = image;
    item.imageRect = FitInside(rect, image);
    AddText(item, text, style, state);
    if (!enabled) return false;

    mHits.push_back(HitTarget{rect, depth});
    if (!mPressTarget || !mPressTarget->SamePlace(rect, depth)) return false;
    if (mPressTargetSeen++ != mPressTarget->rank) return false;
    return mPointer.released && rect.Contains(mPointer.position);
}

void Gui::DrawTexture(const UiRect& rect, const Texture* texture) {
    GuiDrawItem& item = AddItem(GuiControl::Texture, rect);
    item.image = texture;
    item.imageRect = rect;
}

Vector2 Gui::CalcSize(const GuiStyle& style, std::string_view text) {
    const TextBlock block{text, style.richText, style.EffectiveFontSize(), style.fontStyle, style.normal.textColor,
                          style.alignment};
    return LayoutText(block, {}, *mMeasurer, nullptr);
}

}  // namespace gsd
