/*
 * Holds the behaviour of the UI components: text runs, selectable tints, toggles and their groups,
 * input fields, scroll content and canvas scale. Components find each other through their owner's
 * place in the object tree, by path or by walking up the parents, so those methods need an
 * attached component. Toggles and input fields store a new value first and call listeners last.
 * Listeners may change or destroy objects, so the code around those calls keeps copies or shared
 * pointers.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiUtf8.h"

namespace gsd {

// Compares the whole mask, so only a single kind or one of the three exact group masks has its own
// name; UI_IMAGE | UI_BUTTON gives "component".
std::string_view UiKindName(unsigned kinds) {
    switch (kinds) {
        case UI_IMAGE:
            return "Image";
        case UI_TEXT:
            return "Text";
        case UI_BUTTON:
            return "Button";
        case UI_TOGGLE:
            return "Toggle";
        case UI_TOGGLE_GROUP:
            return "ToggleGroup";
        case UI_INPUT_FIELD:
            return "InputField";
        case UI_SCROLL_VIEW:
            return "ScrollView";
        case UI_GRID_LAYOUT_GROUP:
            return "GridLayoutGroup";
        case UI_VERTICAL_LAYOUT_GROUP:
            return "VerticalLayoutGroup";
        case UI_HORIZONTAL_LAYOUT_GROUP:
            return "HorizontalLayoutGroup";
        case UI_LAYOUT_ELEMENT:
            return "LayoutElement";
        case UI_CANVAS_SCALER:
            return "CanvasScaler";
        case UI_GRAPHICS:
            return "graphic";
        case UI_SELECTABLES:
            return "selectable";
        case UI_LAYOUT_GROUPS:
            return "layout group";
        default:
            return "component";
    }
}

// --- UiText

void UiText::SetText(std::string text) {
    mText = std::move(text);
    Parse();
}

void UiText::SetRichText(bool rich) {
    if (rich == mRichText) return;
    mRichText = rich;
    Parse();
}

// mRuns is derived from mText and mRichText, so whatever changes either must call this. Plain text
// becomes one run with any markup kept literally; empty plain text gives no runs.
void UiText::Parse() {
    if (mRichText) {
        mRuns = ParseRichText(mText);
    } else {
        mRuns.clear();
        if (!mText.empty()) mRuns.push_back(UiTextRun{mText});
    }
}

std::string UiText::PlainText() const {
    std::string plain;
    for (const UiTextRun& run : mRuns) plain += run.text;
    return plain;
}

// --- UiSelectable

UiColor UiSelectable::StateTint() const {
    // Disabled outranks the pointer state, so a disabled control shows no highlight or press.
    if (!mInteractable) return UI_DISABLED_TINT;
    switch (mPointerState) {
        case PointerState::Over: return UI_HIGHLIGHTED_TINT;
        case PointerState::Down: return UI_PRESSED_TINT;
        case PointerState::Away: break;
    }
    return UiColor{};
}

// --- UiButton

std::unique_ptr<UiComponent> UiButton::Clone() const {
    auto copy = std::make_unique<UiButton>();
    copy->SetInteractable(Interactable());
    copy->mTargetGraphicPath = mTargetGraphicPath;
    return copy;
}

void UiButton::Press() const {
    if (Interactable()) mOnClick.Invoke();
}

// --- UiToggle

std::unique_ptr<UiComponent> UiToggle::Clone() const {
    auto copy = std::make_unique<UiToggle>();
    copy->SetInteractable(Interactable());
    // Set directly: SetIsOn needs an owner, and a fresh copy has none until it is attached.
    copy->mIsOn = mIsOn;
    // Being a path, it is resolved from the copy's own owner.
    copy->mGraphicPath = mGraphicPath;
    return copy;
}

void UiToggle::SetIsOn(bool on) {
    if (on == mIsOn) return;
    const std::shared_ptr<UiObject> keep = Owner().shared_from_this();  // listeners may destroy it
    // Stored before the group is told, so listeners of the toggles switched off already see this
    // one on. With A on, turning B on sets B, switches A off and runs A's listeners, then runs
    // B's. Switching off never enters the group branch, so the calls between members end there.
    mIsOn = on;
    if (on) {
        if (const UiToggleGroup* group = Group()) group->SwitchOffAllBut(*this);
    }
    mOnValueChanged.Invoke(on);
}

void UiToggle::Press() {
    if (!Interactable()) return;
    if (mIsOn) {
        // Only a press obeys AllowSwitchOff. SetIsOn(false) ignores it, which SwitchOffAllBut
        // relies on to switch off the previous member.
        const UiToggleGroup* group = Group();
        if (group && !group->AllowSwitchOff()) return;
    }
    SetIsOn(!mIsOn);
}

UiObject* UiToggle::Graphic() const { return mGraphicPath.empty() ? nullptr : Owner().Find(mGraphicPath); }

// The nearest group above wins; the search starts at the parent, so a group on the toggle's own
// object does not count.
UiToggleGroup* UiToggle::Group() const {
    for (UiObject* object = Owner().Parent(); object; object = object->Parent()) {
        if (UiToggleGroup* group = object->Get<UiToggleGroup>()) return group;
    }
    return nullptr;
}

namespace {

// Goes depth first through all descendants, including those under nested groups, which the caller
// filters out. The shared pointers keep the objects' memory valid while listeners run.
void CollectToggles(UiObject& object, std::vector<std::shared_ptr<UiObject>>& out) {
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        UiObject& child = object.Child(i);
        if (child.Has(UI_TOGGLE)) out.push_back(child.shared_from_this());
        CollectToggles(child, out);
    }
}

}  // namespace

void UiToggleGroup::SwitchOffAllBut(const UiToggle& keep) const {
    // Collected first: the members' listeners may change the tree.
    std::vector<std::shared_ptr<UiObject>> toggles;
    CollectToggles(Owner(), toggles);
    for (const auto& object : toggles) {
        UiToggle* toggle = object->Get<UiToggle>();
        // Checked again for each member, since an earlier listener may have removed, moved or
        // destroyed it. The Group() test leaves toggles of a nested group alone.
        if (toggle && toggle != &keep && toggle->Group() == this && !object->Destroyed()) toggle->SetIsOn(false);
    }
}

// --- UiInputField

namespace {

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// `text` is what has been accepted so far, not the whole input, so a '-' passes only in first
// place and a '.' only once: as a decimal, "1.2.3" becomes "1.23".
bool Accepts(UiInputField::ContentType type, std::string_view text, char32_t c) {
    using Type = UiInputField::ContentType;
    if (c < 0x20 || c == 0x7f) return false;
    switch (type) {
        case Type::Standard:
        case Type::Password:
            return true;
        case Type::Pin:
            return IsAsciiDigit(c);
        case Type::IntegerNumber:
            return IsAsciiDigit(c) || (c == U'-' && text.empty());
        case Type::DecimalNumber:
            return IsAsciiDigit(c) || (c == U'-' && text.empty()) ||
                   (c == U'.' && text.find('.') == std::string_view::npos);
        case Type::Alphanumeric:
            return IsAsciiDigit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    return false;
}

}  // namespace

std::unique_ptr<UiComponent> UiInputField::Clone() const {
    auto copy = std::make_unique<UiInputField>();
    copy->SetInteractable(Interactable());
    // Fields are copied directly because the setters may refresh the display, which needs an
    // owner.
    copy->mText = mText;
    copy->mCharacterLimit = mCharacterLimit;
    copy->mContentType = mContentType;
    copy->mTextComponentPath = mTextComponentPath;
    copy->mPlaceholderPath = mPlaceholderPath;
    return copy;
}

void UiInputField::SetText(std::string_view text) {
    std::string accepted;
    std::size_t count = 0;
    Utf8ForEachCodePoint(text, [&](char32_t c, std::string_view bytes) {
        // The limit counts code points, not bytes, and 0 means none. A refused character is
        // skipped and the rest still tried: an integer field with limit 3 turns "a1b234" into
        // "123".
        if ((mCharacterLimit != 0 && count >= mCharacterLimit) || !Accepts(mContentType, accepted, c)) return;
        accepted += bytes;
        ++count;
    });
    Assign(std::move(accepted));
}

// Filters the joined text again, so the limit and the sign rule see what is already there: "-"
// typed after "4" is dropped.
void UiInputField::Append(std::string_view typed) { SetText(mText + std::string(typed)); }

void UiInputField::Backspace() {
    if (mText.empty()) return;
    std::string text = mText;
    // Cuts at the start of the last code point, so a multi-byte character goes as a whole.
    text.resize(Utf8LastCodePointStart(text));
    Assign(std::move(text));
}

void UiInputField::EndEdit() {
    const std::string value = mText;  // listeners may change or destroy the field
    mOnEndEdit.Invoke(value);
}

void UiInputField::SetCharacterLimit(std::size_t limit) {
    mCharacterLimit = limit;
    // Filters the current text again, so a lower limit shortens it at once; listeners hear of it
    // only if the text changed.
    SetText(std::string(mText));
}

void UiInputField::SetContentType(ContentType type) {
    mContentType = type;
    SetText(std::string(mText));
    RefreshDisplay();  // masking may have changed with the same value
}

std::string UiInputField::ShownText() const {
    const bool masked = mContentType == ContentType::Password || mContentType == ContentType::Pin;
    // One star per code point, so a two-byte letter does not show as two.
    return masked ? std::string(Utf8CodePointCount(mText), '*') : mText;
}

void UiInputField::RefreshDisplay() const {
    if (UiObject* textObject = Owner().Find(mTextComponentPath)) {
        if (UiText* text = textObject->Get<UiText>()) {
            // Typed markup must appear as typed, not be parsed as formatting.
            text->SetRichText(false);
            text->SetText(ShownText());
        }
    }
    if (UiObject* placeholder = Owner().Find(mPlaceholderPath)) placeholder->SetActive(mText.empty());
}

void UiInputField::Assign(std::string text) {
    // Stops here for an unchanged value, so setting the same text again from a listener does not
    // loop.
    if (text == mText) return;
    mText = std::move(text);
    RefreshDisplay();
    // A listener may set new text while this call is still running; the copy keeps the reported
    // value steady.
    const std::string value = mText;
    mOnValueChanged.Invoke(value);
}

// --- UiScrollView

UiObject* UiScrollView::Content() const {
    // A set path decides alone, even if it finds nothing. Without one, the content is the first
    // child of the first child.
    if (!mContentPath.empty()) return Owner().Find(mContentPath);
    UiObject& owner = Owner();
    if (owner.ChildCount() == 0 || owner.Child(0).ChildCount() == 0) return nullptr;
    return &owner.Child(0).Child(0);
}

void UiScrollView::SetVerticalNormalizedPosition(float position) {
    // clamp would let NaN through, since its comparisons are all false, so it is caught first.
    mVerticalPosition = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
}

// --- UiCanvasScaler

float UiCanvasScaler::ScaleFactor(float screenWidth, float screenHeight) const {
    float referenceWidth = referenceResolution.x;
    float referenceHeight = referenceResolution.y;
    if (referenceWidth <= 0.0f || referenceHeight <= 0.0f) return 1.0f;
    // Turns the reference to the screen's orientation: a 1080x1920 reference serves a 1920x1080
    // screen as 1920x1080. A square counts as not wide.
    if ((screenWidth > screenHeight) != (referenceWidth > referenceHeight)) std::swap(referenceWidth, referenceHeight);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the width and height ratios linearly: reference 800x600, screen 1600x900 and match
    // 0.5 give 0.5 * 2 + 0.5 * 1.5 = 1.75.
    return (1.0f - match) * screenWidth / referenceWidth + match * screenHeight / referenceHeight;
}

}  // namespace gsd
