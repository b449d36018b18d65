#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiTypes.h"
#include "shell/BannerClearance.h"

namespace gsd {

class UiObject;
class UiToggle;
class UiImage;

// The list of stored options: the computer's level, camera view, piece picture, fast animations (which force the
// computer's fast animations on), automatic throw and automatic move.
class SettingsUI : public Component {
public:
    static constexpr const char* CAMERA_VIEW = "settings_camera_view";
    static constexpr const char* PIECE_TYPE = "settings_piece_type";
    static constexpr const char* FAST_ANIMATIONS = "settings_fast_animations";
    static constexpr const char* FAST_AI_ANIMATIONS = "settings_fast_ai_animations";
    static constexpr const char* AUTO_THROW = "settings_auto_throw";
    static constexpr const char* AUTO_MOVE = "settings_auto_move";

    // "SettingsPanel" is found under the first child of `sceneObject`.
    explicit SettingsUI(UiObject& sceneObject);
    ~SettingsUI() override;

    static SettingsUI* Instance() { return CurrentInstance<SettingsUI>(); }

    UiObject& panel;
    UiObject& options;  // the content of the panel's "ScrollView"

    void Show();
    // 0: standard, 1: hard.
    void ComputerLevelChange(int level);
    // 1: two-dimensional, 2: three-dimensional.
    void CameraViewChange(int type);
    // 1: piece, 2: pawn, 3: knob.
    void PieceTypeChange(int type);
    void FastAnimationsChange();
    void FastAIAnimationsChange();
    void AutoThrowChange();
    void AutoMoveChange();
    void InitPositions();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    UiToggle& Toggle(const char* path);
    void ShowStoredOptions();
    void StoreToggle(const char* key, const UiToggle& toggle);
    UiImage& CheckBox(UiToggle& toggle);

    UiToggle& mStandardToggle;
    UiToggle& mHardToggle;
    UiToggle& m2DToggle;
    UiToggle& m3DToggle;
    UiToggle& mPieceToggle;
    UiToggle& mPawnToggle;
    UiToggle& mKnobToggle;
    UiToggle& mFastAnimationsToggle;
    UiToggle& mFastAIAnimationsToggle;
    UiToggle& mAutoThrowToggle;
    UiToggle& mAutoMoveToggle;
    UiColor mCheckBoxColor;  // the scene's, shown while the fast-AI toggle can be changed
    BannerClearance mBannerClearance;
    bool mShowingStored = false;
    int mBannerSubscription = 0;
};

}  // namespace gsd
