#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

class UiToggleGroup;

// The tints of a selectable's graphic in its states: brighter under the mouse, darker while
// pressed, faded while not interactable. A channel above 1 brightens.
inline constexpr UiColor UI_HIGHLIGHTED_TINT{1.45f, 1.45f, 1.45f, 1.0f};
inline constexpr UiColor UI_PRESSED_TINT{0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr UiColor UI_DISABLED_TINT{0.78f, 0.78f, 0.78f, 0.5f};

// What a player can press. A selectable shows its state by tinting its own image (or, lacking
// one, its text): a button can name another graphic below it instead. One that is not
// interactable ignores presses and draws faded.
class UiSelectable : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_SELECTABLES;

    // Where the pointer is, as the input routing finds it each frame: away, over it (a mouse
    // hovering), or holding a press that went down on it and is still over it.
    enum class PointerState { Away, Over, Down };

    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool interactable) { mInteractable = interactable; }
    PointerState GetPointerState() const { return mPointerState; }
    void SetPointerState(PointerState state) { mPointerState = state; }

    // The tint of its graphic for its state now.
    UiColor StateTint() const;

protected:
    using UiComponent::UiComponent;
    UiSelectable(const UiSelectable&) = default;

private:
    bool mInteractable = true;
    PointerState mPointerState = PointerState::Away;
};

class UiButton : public UiSelectable {
public:
    static constexpr unsigned KINDS = UI_BUTTON;

    UiButton() : UiSelectable(UI_BUTTON) {}
    std::unique_ptr<UiComponent> Clone() const override;

    UiEvent<>& OnClick() { return mOnClick; }
    // Runs the click listeners when interactable.
    void Press() const;

    // A path below the button to the graphic that shows its state (a framed button's face); empty:
    // the button's own.
    const std::string& TargetGraphicPath() const { return mTargetGraphicPath; }
    void SetTargetGraphicPath(std::string path) { mTargetGraphicPath = std::move(path); }

private:
    UiEvent<> mOnClick;
    std::string mTargetGraphicPath;
};

// An on/off switch. Its optional graphic (a path below the toggle's object, e.g. "Checkmark") is
// drawn only while it is on. A toggle below an object with a UiToggleGroup belongs to the nearest
// such group: switching one on switches the others off.
class UiToggle : public UiSelectable {
public:
    static constexpr unsigned KINDS = UI_TOGGLE;

    UiToggle() : UiSelectable(UI_TOGGLE) {}
    std::unique_ptr<UiComponent> Clone() const override;

    bool IsOn() const { return mIsOn; }
    // Runs onValueChanged when the value changes; switching on first switches the group's other
    // toggles off (each runs its own listeners).
    void SetIsOn(bool on);
    // A player's press: flips the value, except that the last toggle on in a group that does not
    // allow all off stays on.
    void Press();
    UiEvent<bool>& OnValueChanged() { return mOnValueChanged; }

    const std::string& GraphicPath() const { return mGraphicPath; }
    void SetGraphicPath(std::string path) { mGraphicPath = std::move(path); }
    UiObject* Graphic() const;
    UiToggleGroup* Group() const;

private:
    bool mIsOn = false;
    std::string mGraphicPath;
    UiEvent<bool> mOnValueChanged;
};

class UiToggleGroup : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_TOGGLE_GROUP;

    UiToggleGroup() : UiComponent(UI_TOGGLE_GROUP) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiToggleGroup>(*this); }

    bool AllowSwitchOff() const { return mAllowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { mAllowSwitchOff = allow; }
    // Switches off every member but `keep`.
    void SwitchOffAllBut(const UiToggle& keep) const;

private:
    bool mAllowSwitchOff = false;
};

// A one-line text box. It shows its value through the UiText at TextComponentPath() (tags shown
// as typed, masked for passwords), and activates the object at PlaceholderPath() while empty.
class UiInputField : public UiSelectable {
public:
    static constexpr unsigned KINDS = UI_INPUT_FIELD;

    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

    UiInputField() : UiSelectable(UI_INPUT_FIELD) {}
    std::unique_ptr<UiComponent> Clone() const override;

    const std::string& Text() const { return mText; }
    // The value as the field shows it: masked (one '*' a character) for passwords and PINs.
    std::string ShownText() const;
    // Keeps what the content type and the character limit allow; runs onValueChanged on change.
    void SetText(std::string_view text);
    // Typed text (UTF-8) appended under the same rules.
    void Append(std::string_view typed);
    // Removes the last character.
    void Backspace();
    // Editing ended: runs onEndEdit with the value.
    void EndEdit();

    // Characters (code points), 0 for no limit.
    std::size_t CharacterLimit() const { return mCharacterLimit; }
    void SetCharacterLimit(std::size_t limit);
    ContentType GetContentType() const { return mContentType; }
    void SetContentType(ContentType type);

    const std::string& TextComponentPath() const { return mTextComponentPath; }
    void SetTextComponentPath(std::string path) { mTextComponentPath = std::move(path); }
    const std::string& PlaceholderPath() const { return mPlaceholderPath; }
    void SetPlaceholderPath(std::string path) { mPlaceholderPath = std::move(path); }
    // Writes the value into the text component and shows or hides the placeholder.
    void RefreshDisplay() const;

    UiEvent<const std::string&>& OnValueChanged() { return mOnValueChanged; }
    UiEvent<const std::string&>& OnEndEdit() { return mOnEndEdit; }

private:
    void Assign(std::string text);

    std::string mText;
    std::size_t mCharacterLimit = 0;
    ContentType mContentType = ContentType::Standard;
    std::string mTextComponentPath = "Text";
    std::string mPlaceholderPath = "Placeholder";
    UiEvent<const std::string&> mOnValueChanged;
    UiEvent<const std::string&> mOnEndEdit;
};

}  // namespace gsd
