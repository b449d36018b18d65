/*
 * Builds a draw list from the control calls of a pass and decides which button call answers a
 * press. Hit testing uses the buttons of the last finished pass: BeginPass picks the press target
 * among them, DoButton recognises it in the new pass by place and rank, and EndPass swaps the
 * lists so that the new buttons serve the next frame. Items are created through AddItem, which
 * stamps them with the public state of the moment.
 */
#include "platform/gui/Gui.h"

#include <algorithm>
#include <limits>

namespace gsd {

namespace {

// The picture's proportions kept, centred in the rectangle; stretched when its size is unknown.
UiRect FitInside(const UiRect& rect, const Texture* image) {
    if (!image || image->width <= 0 || image->height <= 0) return rect;
    // The smaller ratio wins so that both sides fit: a 200 by 100 picture in a 100 by 100
    // rectangle gets scale 0.5, becomes 100 by 50 and sits 25 pixels down.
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

// skin and mMeasurer point into this object, so a memberwise copy would refer to the members of
// the one it came from.
Gui::Gui() : mDefaultSkin(GuiSkin::Default()), mMeasurer(&mMonospace) { ResetState(); }

void Gui::ResetState() {
    // Only the pointer is reset. Changes made to the default skin itself, through DefaultSkin(),
    // last from pass to pass.
    skin = &mDefaultSkin;
    color = UiColor{};
    enabled = true;
    depth = 0;
    focusable = true;
}

void Gui::SetTextMeasurer(TextMeasurer* measurer) { mMeasurer = measurer ? measurer : &mMonospace; }

void Gui::BeginPass(const GuiPointer& pointer) {
    mPointer = pointer;
    mBuilding.Clear();
    mHits.clear();
    mPressTargetSeen = 0;
    // mPreviousHits is still the pass on screen here. The target is kept while the pointer is
    // held, and a press on no button replaces an old target with none.
    if (pointer.pressed) mPressTarget = TopmostAt(pointer.position);
    ResetState();
}

void Gui::EndPass() {
    // This must wait until the pass is over, because the buttons need the target to answer a
    // release in this same pass.
    if (!mPointer.down || mPointer.released || mPointer.canceled) mPressTarget.reset();
    // A keyboard press lasts for one pass, even if its button was not drawn.
    mKeyPress.reset();
    mBuilding.Finish();
    std::swap(mBuilding, mFinished);
    mChanged = mFinished.Fingerprint() != mPreviousFingerprint;
    mPreviousFingerprint = mFinished.Fingerprint();
    // After the swaps mBuilding and mHits hold the older pass until BeginPass clears them, so
    // Drawing is only meaningful between BeginPass and EndPass.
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
    // Stored hits carry rank 0; the real rank is worked out only for the one chosen.
    target.rank = RankOf(mPreviousHits, *best);
    return target;
}

int Gui::RankOf(const std::vector<HitTarget>& hits, std::size_t index) {
    const HitTarget& target = hits[index];
    // Counts the earlier entries of the same place, so three buttons sharing rectangle and depth
    // get ranks 0, 1 and 2.
    return static_cast<int>(std::count_if(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(index),
                                          [&](const HitTarget& h) { return h.SamePlace(target.rect, target.depth); }));
}

std::vector<Gui::FocusStop> Gui::FocusStops() const {
    std::vector<FocusStop> stops;
    for (std::size_t i = 0; i < mPreviousHits.size(); ++i) {
        const HitTarget& hit = mPreviousHits[i];
        // The rank also counts buttons that are not focusable, as in Drawing and DoButton, so an
        // id taken here matches there.
        if (hit.focusable)
            stops.push_back(FocusStop{ButtonId{hit.rect, hit.depth, RankOf(mPreviousHits, i)}, hit.text});
    }
    return stops;
}

bool Gui::Drawing(const ButtonId& button) const {
    // Sees only the buttons called so far in this pass, so a button drawn later is not found yet.
    for (std::size_t i = 0; i < mHits.size(); ++i) {
        if (mHits[i].focusable && mHits[i].SamePlace(button.rect, button.depth) && RankOf(mHits, i) == button.rank)
            return true;
    }
    return false;
}

void Gui::DrawFocusOutline(const UiRect& rect, float width) {
    constexpr UiColor kOuter{0.05f, 0.05f, 0.1f, 0.95f};
    constexpr UiColor kInner{1.0f, 0.84f, 0.0f, 1.0f};
    constexpr UiColor kVeil{1.0f, 1.0f, 1.0f, 0.2f};
    const auto bar = [&](const UiRect& r, const UiColor& colour) {
        GuiDrawItem& item = AddItem(GuiControl::Label, r);
        // Finish sorts higher depths first, so the lowest int is painted last. Depth, tint and
        // enabled replace what AddItem took from the public state, which may be dimmed or
        // disabled.
        item.depth = std::numeric_limits<int>::min();
        item.tint = UiColor{};
        item.enabled = true;
        item.fill = colour;
    };
    const auto ring = [&](float inset, const UiColor& colour) {
        const UiRect r{rect.x - inset, rect.y - inset, rect.width + 2.0f * inset, rect.height + 2.0f * inset};
        // The side bars leave out the corners, which the top and bottom bars cover, so translucent
        // colours are not painted twice there.
        const UiRect bars[] = {{r.x, r.y, r.width, width},
                               {r.x, r.y + r.height - width, r.width, width},
                               {r.x, r.y + width, width, r.height - 2.0f * width},
                               {r.x + r.width - width, r.y + width, width, r.height - 2.0f * width}};
        for (const UiRect& b : bars) bar(b, colour);
    };
    bar(rect, kVeil);
    // With width 2 the outer ring covers 4 to 2 pixels outside the rectangle and the inner one 2
    // to 0, so they touch without overlapping.
    ring(2.0f * width, kOuter);
    ring(width, kInner);
}

GuiDrawItem& Gui::AddItem(GuiControl control, const UiRect& rect) {
    // The reference points into the list's vector and holds only until the next item is added.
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
    // The runs of all items share one store. If it holds 5 runs and the layout appends 2, the item
    // gets firstRun 5 and runCount 2.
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
    // A disabled button is drawn but never enters mHits, so it takes no press and does not count
    // in the ranks.
    if (!enabled) return false;

    // A picture button goes by its picture's name.
    mHits.push_back(HitTarget{rect, depth, 0, focusable, std::string(text.empty() && image ? image->name : text)});
    // The entry just added is the last one, so its rank is that of this call. Clearing the key
    // press makes it answer once.
    if (mKeyPress && focusable && mKeyPress->rect == rect && mKeyPress->depth == depth &&
        RankOf(mHits, mHits.size() - 1) == mKeyPress->rank) {
        mKeyPress.reset();
        return true;
    }
    if (!mPressTarget || !mPressTarget->SamePlace(rect, depth)) return false;
    // The counter goes up at each enabled button of the target's place. For rank 1 the first such
    // call compares 0 and fails, and the second compares 1 and goes on.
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
    // Without a run store the layout only measures, so the empty rectangle does not matter.
    return LayoutText(block, {}, *mMeasurer, nullptr);
}

}  // namespace gsd
