/*
 * Lets a participant choose a colour from numbered swatch toggles and reports the choice through a
 * callback. The constructor collects the swatches, and Awake connects each toggle to ColorChanged,
 * which keeps the current index and colour in step with the toggle that is on. Show stores the
 * callback and the earlier selection; Confirm and Cancel both end in Hide, which delivers the
 * result. Indices count from 1, while the swatch list and the rows count from 0.
 */
#include "multiplayer/ColorPicker.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"

namespace gsd {

namespace {

constexpr std::string_view SWATCH_PREFIX = "Color";

std::string SwatchName(int index) { return std::string(SWATCH_PREFIX) + std::to_string(index); }

// The swatch's number from its name ("Color7" is 7), 0 for any other name.
int SwatchNumber(std::string_view name) {
    if (!name.starts_with(SWATCH_PREFIX)) return 0;
    const std::string_view digits = name.substr(SWATCH_PREFIX.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest of the name must be a number: "Color7b" parses as 7 but stops early and gives
    // 0, as does "Color" alone.
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

}  // namespace

MultiplayerColorPicker::MultiplayerColorPicker(UiObject& sceneObject)
    : panel(sceneObject.Child(0).Require(PANEL)), mColorGroup(panel.Require("ColorGroup")) {
    // Collecting stops at the first missing number, so with Color1, Color2 and Color4 only two
    // swatches are used. A swatch's position in the list is therefore its number minus 1.
    for (int index = 1; UiObject* swatch = mColorGroup.Find(SwatchName(index)); ++index) {
        swatch->Require<UiToggle>();
        if (swatch->ChildCount() == 0) throw UiMissingObject(swatch->Describe() + " has no child showing its colour");
        swatch->Child(0).Require<UiImage>();
        mSwatches.push_back(swatch);
    }
    if (mSwatches.empty()) throw UiMissingObject(mColorGroup.Describe() + " has no swatch \"Color1\"");
    mCurrentColor = GetColorOnIndex(mCurrentIndex);
}

MultiplayerColorPicker::~MultiplayerColorPicker() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MatchColorPicker>(this);
}

void MultiplayerColorPicker::Awake() {
    Scene& scene = GetScene();
    scene.RegisterInstance(this);
    scene.RegisterInstance<MatchColorPicker>(this);
    mCurrentIndex = mOldIndex = 1;
    panel.Require("CancelButton").Require<UiButton>().OnClick().AddListener([this] { Cancel(); });
    panel.Require("ConfirmButton").Require<UiButton>().OnClick().AddListener([this] { Confirm(); });
    // The new value is ignored here because ColorChanged reads the toggle's state itself.
    for (UiObject* swatch : mSwatches)
        swatch->Require<UiToggle>().OnValueChanged().AddListener([this, swatch](bool) { ColorChanged(*swatch); });
    SetEnabled(false);
}

UiToggle* MultiplayerColorPicker::Swatch(int index) const {
    if (index < 1 || index > SwatchCount()) return nullptr;
    return &mSwatches[static_cast<std::size_t>(index - 1)]->Require<UiToggle>();
}

void MultiplayerColorPicker::SetSwatchOn(int index, bool on) {
    // An index without a swatch is passed over, so callers need not check the range.
    if (UiToggle* toggle = Swatch(index)) toggle->SetIsOn(on);
}

bool MultiplayerColorPicker::IsShown() const { return panel.ActiveSelf(); }

void MultiplayerColorPicker::Show(int startIndex, Callback callback) {
    SetEnabled(true);
    mCallback = std::move(callback);
    // Must be saved before SetSelectedIndex overwrites it. With 4 selected, Show(9) keeps 4 as the
    // old index, and Cancel then reports 4. A second Show before closing replaces the first
    // callback without calling it.
    mOldIndex = mCurrentIndex;
    SetSelectedIndex(startIndex);
    panel.SetActive(true);
}

// Switches the former swatches off before the new one goes on, so the last change seen is the new
// selection. An index without a swatch is still stored, but no toggle goes on and the colour stays
// as it was.
void MultiplayerColorPicker::SetSelectedIndex(int index) {
    SetSwatchOn(mCurrentIndex, false);
    SetSwatchOn(mOldIndex, false);
    mCurrentIndex = index;
    SetSwatchOn(index, true);
}

void MultiplayerColorPicker::ColorChanged(UiObject& swatch) {
    const int number = SwatchNumber(swatch.Name());
    const UiToggle* toggle = Swatch(number);
    // A swatch going off is ignored; otherwise deselecting the old one could overwrite the index
    // just chosen.
    if (!toggle || !toggle->IsOn()) return;
    mCurrentIndex = number;
    mCurrentColor = GetColorOnIndex(number);
}

void MultiplayerColorPicker::Confirm() { Hide(); }

void MultiplayerColorPicker::Cancel() {
    SetSelectedIndex(mOldIndex);
    Hide();
}

void MultiplayerColorPicker::Hide() {
    panel.SetActive(false);
    // The callback is moved out before it runs, so hiding again finds none and the same choice is
    // not reported twice.
    const Callback callback = std::exchange(mCallback, nullptr);
    if (callback) callback(mCurrentIndex, mCurrentColor);
    SetEnabled(false);
}

UiColor MultiplayerColorPicker::GetColorOnIndex(int index) const {
    if (index < 1 || index > SwatchCount()) return {0.0f, 0.0f, 0.0f, 0.0f};
    return mSwatches[static_cast<std::size_t>(index - 1)]->Child(0).Require<UiImage>().Color();
}

void MultiplayerColorPicker::EnableAllRows() {
    for (UiObject* swatch : mSwatches) swatch->Require<UiToggle>().SetInteractable(true);
}

void MultiplayerColorPicker::DisableRow(int row) {
    // Row 1 starts at 6 * 1 + 1 = 7 and covers swatches 7 to 12.
    const int first = SWATCHES_PER_ROW * row + 1;
    for (int index = first; index < first + SWATCHES_PER_ROW; ++index)
        if (UiToggle* toggle = Swatch(index)) toggle->SetInteractable(false);
    // When the current selection lies in another row it is left alone; the row's toggles are
    // disabled either way.
    if (mCurrentIndex < first || mCurrentIndex >= first + SWATCHES_PER_ROW) return;
    SetSwatchOn(mCurrentIndex, false);
    // Moves the selection to the third swatch of the first available row, for example 6 * 1 + 3 =
    // 9 for row 1. The index and colour are not written here but in ColorChanged, when the toggle
    // reports its change.
    SetSwatchOn(SWATCHES_PER_ROW * GetAvailableRow() + 3, true);
}

// Looks only at the third swatch of a row, which is enough because DisableRow and EnableAllRows
// switch a row's swatches together.
int MultiplayerColorPicker::GetAvailableRow() const {
    for (int row = 0; row < MAX_ROWS; ++row)
        if (const UiToggle* toggle = Swatch(SWATCHES_PER_ROW * row + 3); toggle && toggle->Interactable()) return row;
    return 0;
}

}  // namespace gsd
