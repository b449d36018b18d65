/*
 * Shows the stored options as toggles and writes each change straight back to Prefs. The
 * constructor finds the toggles and attaches the handlers, Start loads the stored values into
 * them, and from then on a click runs a handler that saves one key. mShowingStored keeps the
 * loading itself from being saved. The fast-AI toggle depends on the fast-animations toggle, so
 * the order in which those two are set matters, both when loading and when switching.
 */
#include "shell/SettingsUI.h"

#include <functional>
#include <utility>

#include "core/GameController.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/ShellScreens.h"
#include "shell/UIController.h"

namespace gsd {

namespace {

const UiColor kLockedCheckBoxColor{0.5f, 0.5f, 0.5f, 1.0f};

// Runs `action` when the toggle is switched on (one of a group switched on).
void OnSwitchedOn(UiToggle& toggle, std::function<void()> action) {
    // The change signal also reports switching off; skipping that lets only the newly chosen
    // toggle of a group store its value.
    toggle.OnValueChanged().AddListener([action = std::move(action)](bool on) {
        if (on) action();
    });
}

}  // namespace

// Members are initialised in the order the header declares them, and each step leans on the one
// before: panel, the options below it, the toggles below options, then the check box colour from
// the fast-AI toggle. Moving a declaration can make a lookup use a reference that is not yet
// bound.
SettingsUI::SettingsUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "SettingsPanel")),
      options(ScrollContent(panel)),
      mStandardToggle(Toggle("ComputerLevel/StandardToggle")),
      mHardToggle(Toggle("ComputerLevel/HardToggle")),
      m2DToggle(Toggle("CameraView/2DToggle")),
      m3DToggle(Toggle("CameraView/3DToggle")),
      mPieceToggle(Toggle("PieceType/PieceToggle")),
      mPawnToggle(Toggle("PieceType/PawnToggle")),
      mKnobToggle(Toggle("PieceType/KnobToggle")),
      mFastAnimationsToggle(Toggle("FastAnimationsToggle")),
      mFastAIAnimationsToggle(Toggle("FastAIAnimationsToggle")),
      mAutoThrowToggle(Toggle("AutoThrowToggle")),
      mAutoMoveToggle(Toggle("AutoMoveToggle")),
      mCheckBoxColor(CheckBox(mFastAIAnimationsToggle).Color()),
      mBannerClearance(panel.Require("ScrollView")) {
    // Nothing is done with the images here: the lookup throws if one is missing, so a broken scene
    // fails at construction. The fast-AI toggle is left out because its image was already looked
    // up for mCheckBoxColor.
    for (UiToggle* toggle : {&mStandardToggle, &mHardToggle, &m2DToggle, &m3DToggle, &mPieceToggle, &mPawnToggle,
                             &mKnobToggle, &mFastAnimationsToggle, &mAutoThrowToggle, &mAutoMoveToggle})
        CheckBox(*toggle);
    OnSwitchedOn(mStandardToggle, [this] { ComputerLevelChange(0); });
    OnSwitchedOn(mHardToggle, [this] { ComputerLevelChange(1); });
    OnSwitchedOn(m2DToggle, [this] { CameraViewChange(1); });
    OnSwitchedOn(m3DToggle, [this] { CameraViewChange(2); });
    OnSwitchedOn(mPieceToggle, [this] { PieceTypeChange(1); });
    OnSwitchedOn(mPawnToggle, [this] { PieceTypeChange(2); });
    OnSwitchedOn(mKnobToggle, [this] { PieceTypeChange(3); });
    mFastAnimationsToggle.OnValueChanged().AddListener([this](bool) { FastAnimationsChange(); });
    mFastAIAnimationsToggle.OnValueChanged().AddListener([this](bool) { FastAIAnimationsChange(); });
    mAutoThrowToggle.OnValueChanged().AddListener([this](bool) { AutoThrowChange(); });
    mAutoMoveToggle.OnValueChanged().AddListener([this](bool) { AutoMoveChange(); });
    WireBackButton(panel);
}

SettingsUI::~SettingsUI() { GetScene().UnregisterInstance(this); }

void SettingsUI::Awake() { GetScene().RegisterInstance(this); }

void SettingsUI::OnEnable() {
    mBannerSubscription = EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Subscribe([this](bool) {
        InitPositions();
    });
}

void SettingsUI::OnDisable() {
    EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
}

void SettingsUI::Start() { ShowStoredOptions(); }

UiToggle& SettingsUI::Toggle(const char* path) { return options.Require(path).Require<UiToggle>(); }

UiImage& SettingsUI::CheckBox(UiToggle& toggle) { return FirstChild(FirstChild(toggle.Owner())).Require<UiImage>(); }

// Setting the toggles runs their change handlers; those store nothing meanwhile.
void SettingsUI::ShowStoredOptions() {
    mShowingStored = true;
    (Prefs::Load(GameController::PREF_COMPUTER_LEVEL, 0) == 1 ? mHardToggle : mStandardToggle).SetIsOn(true);
    (Prefs::Load(CAMERA_VIEW, 1) == 2 ? m3DToggle : m2DToggle).SetIsOn(true);
    // A value other than 2 or 3 falls back to the piece toggle; likewise above, any level but 1
    // means standard and any view but 2 means 2D.
    const int piece = Prefs::Load(PIECE_TYPE, 1);
    (piece == 3 ? mKnobToggle : piece == 2 ? mPawnToggle : mPieceToggle).SetIsOn(true);
    // Must come before the fast-animations toggle: if that one switches on, its handler forces
    // this one on and locks it, and setting the stored value afterwards would undo the forced
    // state.
    mFastAIAnimationsToggle.SetIsOn(Prefs::Load(FAST_AI_ANIMATIONS, 0) == 1);
    mFastAnimationsToggle.SetIsOn(Prefs::Load(FAST_ANIMATIONS, 0) == 1);
    mAutoThrowToggle.SetIsOn(Prefs::Load(AUTO_THROW, 0) == 1);
    mAutoMoveToggle.SetIsOn(Prefs::Load(AUTO_MOVE, 0) == 1);
    mShowingStored = false;
}

void SettingsUI::Show() {
    InitPositions();
    if (auto* controller = UIController::Instance()) controller->ShowPanel(panel);
}

void SettingsUI::ComputerLevelChange(int level) {
    if (!mShowingStored) Prefs::Save(GameController::PREF_COMPUTER_LEVEL, level);
}

void SettingsUI::CameraViewChange(int type) {
    if (!mShowingStored) Prefs::Save(CAMERA_VIEW, type);
}

void SettingsUI::PieceTypeChange(int type) {
    if (!mShowingStored) Prefs::Save(PIECE_TYPE, type);
}

// While fast animations are on, the computer's are forced on too and cannot be changed; the
// player's own choice for them stays stored and comes back when fast animations go off.
void SettingsUI::FastAnimationsChange() {
    const bool on = mFastAnimationsToggle.IsOn();
    if (on) {
        // Locked before it is switched on: FastAIAnimationsChange stores only while the toggle is
        // interactable, so the forced value does not overwrite the player's choice. With 0 stored,
        // the box shows on while the store keeps 0.
        mFastAIAnimationsToggle.SetInteractable(false);
        mFastAIAnimationsToggle.SetIsOn(true);
        CheckBox(mFastAIAnimationsToggle).SetColor(kLockedCheckBoxColor);
    } else {
        // The stored value is restored while the toggle is still locked, so this change is not
        // written back either.
        mFastAIAnimationsToggle.SetIsOn(Prefs::Load(FAST_AI_ANIMATIONS, 0) == 1);
        mFastAIAnimationsToggle.SetInteractable(true);
        CheckBox(mFastAIAnimationsToggle).SetColor(mCheckBoxColor);
    }
    StoreToggle(FAST_ANIMATIONS, mFastAnimationsToggle);
}

void SettingsUI::FastAIAnimationsChange() {
    if (mFastAIAnimationsToggle.Interactable()) StoreToggle(FAST_AI_ANIMATIONS, mFastAIAnimationsToggle);
}

void SettingsUI::AutoThrowChange() { StoreToggle(AUTO_THROW, mAutoThrowToggle); }

void SettingsUI::AutoMoveChange() { StoreToggle(AUTO_MOVE, mAutoMoveToggle); }

void SettingsUI::StoreToggle(const char* key, const UiToggle& toggle) {
    if (!mShowingStored) Prefs::Save(key, toggle.IsOn() ? 1 : 0);
}

void SettingsUI::InitPositions() { mBannerClearance.Apply(); }

}  // namespace gsd
