#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/assets/PixelPicture.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiObject;
class UiImage;

// A dialog for picking any colour by touching a hue/saturation picture. Closing it calls back once
// with the colour picked, or with the start colour when cancelled.
class ColorPicker : public Component {
public:
    using ColorCallback = std::function<void(UiColor color)>;

    // "ColorPickerPanel" is found under the first child of `sceneObject`.
    explicit ColorPicker(UiObject& sceneObject);
    ~ColorPicker() override;

    static ColorPicker* Instance() { return CurrentInstance<ColorPicker>(); }

    UiObject& panel;
    // The picture "HSVImage" shows, one pixel per canvas unit; read when the dialog first opens.
    std::filesystem::path hsvPictureFile;

    UiColor CurrentColor() const { return mCurrentColor; }

    void Show(UiColor startColor, ColorCallback callback);
    void Hide();
    void Confirm();
    void Cancel();
    // Samples the picture at a point in input coordinates (pixels, y up); outside it nothing changes.
    void GetColor(Vector2 inputPos);

protected:
    void Awake() override;
    void Update() override;

private:
    void PaintSwatch(UiColor color);
    // The picture's pixels, read once; empty when it cannot be read (nothing is picked then).
    const PixelPicture& HsvPixels();

    UiObject& mHSVImage;
    UiImage& mColorImage;
    UiColor mOldColor{0.0f, 0.0f, 0.0f, 1.0f};
    UiColor mCurrentColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mTouchStarted = false;
    bool mSkipFrame = false;
    ColorCallback mCallback;
    std::optional<PixelPicture> mHsvPixels;
};

}  // namespace gsd
