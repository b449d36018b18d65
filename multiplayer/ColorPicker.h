#pragma once

#include <functional>
#include <vector>

#include "multiplayer/MatchHooks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiObject;
class UiToggle;

// The dialog from which a participant picks a colour: swatch toggles "Color1", "Color2", ... in
// rows of six, the rows taken by other participants disabled. Closing it always calls back once
// with the index and colour chosen.
//
// Registered in its scene as itself and as the match's colour picker (MatchColorPicker).
class MultiplayerColorPicker : public Component, public MatchColorPicker {
public:
    static constexpr const char* PANEL = "MultiplayerColorPickerPanel";
    static constexpr int SWATCHES_PER_ROW = 6;
    static constexpr int MAX_ROWS = 6;

    using Callback = std::function<void(int index, UiColor color)>;

    // "MultiplayerColorPickerPanel" is found under the first child of `sceneObject`.
    explicit MultiplayerColorPicker(UiObject& sceneObject);
    ~MultiplayerColorPicker() override;

    static MultiplayerColorPicker* Instance() { return CurrentInstance<MultiplayerColorPicker>(); }

    UiObject& panel;

    UiColor color() const { return mCurrentColor; }
    int selectedIndex() const { return mCurrentIndex; }
    void SetSelectedIndex(int index) override;

    void Show(int startIndex, Callback callback);
    void Hide();
    void Confirm();
    void Cancel() override;
    // The colour of swatch `index` (from 1); transparent black for a number without a swatch.
    UiColor GetColorOnIndex(int index) const override;
    void EnableAllRows() override;
    void DisableRow(int row) override;
    // The first row whose third swatch can be picked, 0 when none can.
    int GetAvailableRow() const;
    // A swatch toggle changed.
    void ColorChanged(UiObject& swatch);

    // --- MatchColorPicker
    bool IsShown() const override;
    int SelectedIndex() const override { return mCurrentIndex; }

protected:
    void Awake() override;

private:
    int SwatchCount() const { return static_cast<int>(mSwatches.size()); }
    // Swatch `index` (from 1), or null.
    UiToggle* Swatch(int index) const;
    void SetSwatchOn(int index, bool on);

    UiObject& mColorGroup;
    std::vector<UiObject*> mSwatches;  // "Color1" first
    int mOldIndex = 1;
    UiColor mCurrentColor{0.0f, 0.0f, 0.0f, 0.0f};
    int mCurrentIndex = 1;
    Callback mCallback;
};

}  // namespace gsd
