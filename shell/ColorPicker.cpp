/*
 * Runs the colour dialog from opening to callback. Show stores the start colour and the callback
 * and enables the component; Update then turns presses into GetColor calls, which map a screen
 * point to a picture pixel and repaint the swatch. Confirm and Cancel both close through Hide,
 * which reports mCurrentColor, so that field must hold the final answer by then.
 */
#include "shell/ColorPicker.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/Debug.h"
#include "platform/input/Input.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/PanelLookup.h"
#include "shell/UIController.h"

namespace gsd {

ColorPicker::ColorPicker(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "ColorPickerPanel")),
      mHSVImage(panel.Require("HSVImage")),
      mColorImage(panel.Require("ColorImage").Require<UiImage>()) {
    mHSVImage.Require<UiImage>();
    OnClick(panel, "CancelButton", [this] { Cancel(); });
    OnClick(panel, "ConfirmButton", [this] { Confirm(); });
    PaintSwatch(mCurrentColor);
}

ColorPicker::~ColorPicker() { GetScene().UnregisterInstance(this); }

void ColorPicker::Awake() {
    GetScene().RegisterInstance(this);
    SetEnabled(false);
}

void ColorPicker::Show(UiColor startColor, ColorCallback callback) {
    SetEnabled(true);
    mCurrentColor = mOldColor = startColor;
    mCallback = std::move(callback);
    mTouchStarted = false;
    mSkipFrame = true;
    HsvPixels();  // read before the first touch needs it
    PaintSwatch(startColor);
    panel.SetActive(true);
}

// A press counts from the frame it begins (or once one has): sliding onto the picture from
// elsewhere, or the press that opened the dialog, picks nothing.
void ColorPicker::Update() {
    // Reads and clears the flag at once, so only the first Update after Show is skipped.
    if (std::exchange(mSkipFrame, false)) return;
    const Input& input = GetScene().GetInput();
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        if (!mTouchStarted && touch.phase != TouchPhase::Began) return;
        // Stays set until the next Show, so after one proper press later drags count wherever they
        // began.
        mTouchStarted = true;
        GetColor(touch.position);
    } else if (input.GetMouseButton(Input::kLeftButton)) {
        if (!mTouchStarted && !input.GetMouseButtonDown(Input::kLeftButton)) return;
        mTouchStarted = true;
        GetColor(input.MousePosition());
    }
}

void ColorPicker::GetColor(Vector2 inputPos) {
    const UIController* controller = UIController::Instance();
    if (!controller) return;
    const float k = controller->canvasScaler();
    const UiRect& rect = mHSVImage.ScreenRect();
    const Vector2 size = mHSVImage.RectTransform().sizeDelta;
    const float screenHeight = static_cast<float>(GetScene().GetScreen().height);
    // The rectangle measures y downwards and input upwards, so y is flipped: on a screen 1000
    // high, a top of 200 and a height of 100 give a centre at 750.
    const Vector2 centre{rect.x + rect.width / 2.0f, screenHeight - (rect.y + rect.height / 2.0f)};
    // Distance from the left edge in canvas units. With the centre at 400, width 200 and k 2, the
    // edge is at 200 and an input of 300 gives column 50.
    const auto x = static_cast<int>(std::lround((inputPos.x - (centre.x - size.x * k / 2.0f)) / k));
    const auto y = static_cast<int>(std::lround((inputPos.y - (centre.y - size.y * k / 2.0f)) / k));
    if (x < 0 || y < 0 || static_cast<float>(x) >= size.x || static_cast<float>(y) >= size.y) return;
    const PixelPicture& pixels = HsvPixels();
    // The picture may be smaller than its rectangle, or empty when it could not be read.
    if (!pixels.Contains(x, y)) return;
    mCurrentColor = pixels.FromBottomLeft(x, y);
    PaintSwatch(mCurrentColor);
}

void ColorPicker::Confirm() { Hide(); }

void ColorPicker::Cancel() {
    // Restored before Hide, which hands mCurrentColor to the callback.
    mCurrentColor = mOldColor;
    PaintSwatch(mCurrentColor);
    Hide();
}

void ColorPicker::Hide() {
    panel.SetActive(false);
    // The member is emptied before the call, so a second Hide reports nothing.
    if (const ColorCallback callback = std::exchange(mCallback, nullptr)) callback(mCurrentColor);
    SetEnabled(false);
}

void ColorPicker::PaintSwatch(UiColor color) { mColorImage.SetColor(color); }

const PixelPicture& ColorPicker::HsvPixels() {
    if (mHsvPixels) return *mHsvPixels;
    // Filled with an empty picture first, so after a failed read later calls return that instead
    // of trying the file again. hsvPictureFile must therefore be set before the first Show.
    mHsvPixels.emplace();
    try {
        *mHsvPixels = ReadPixelPicture(hsvPictureFile);
    } catch (const std::runtime_error& e) {
        Debug::LogWarning(std::string("colour picker: ") + e.what());
    }
    return *mHsvPixels;
}

}  // namespace gsd
