#pragma once

#include <memory>
#include <string_view>

namespace gsd {

class UiObject;

// One bit per concrete component kind; a class's KINDS mask says which kinds it stands for, so a
// lookup of a base class (any layout group, any selectable) finds its concrete component.
enum UiKind : unsigned {
    UI_IMAGE = 1u << 0,
    UI_TEXT = 1u << 1,
    UI_BUTTON = 1u << 2,
    UI_TOGGLE = 1u << 3,
    UI_TOGGLE_GROUP = 1u << 4,
    UI_INPUT_FIELD = 1u << 5,
    UI_SCROLL_VIEW = 1u << 6,
    UI_GRID_LAYOUT_GROUP = 1u << 7,
    UI_VERTICAL_LAYOUT_GROUP = 1u << 8,
    UI_HORIZONTAL_LAYOUT_GROUP = 1u << 9,
    UI_LAYOUT_ELEMENT = 1u << 10,
    UI_CANVAS_SCALER = 1u << 11,
};

constexpr unsigned UI_GRAPHICS = UI_IMAGE | UI_TEXT;
constexpr unsigned UI_SELECTABLES = UI_BUTTON | UI_TOGGLE | UI_INPUT_FIELD;
constexpr unsigned UI_LAYOUT_GROUPS = UI_GRID_LAYOUT_GROUP | UI_VERTICAL_LAYOUT_GROUP | UI_HORIZONTAL_LAYOUT_GROUP;

// The element name of a kind in scene files and messages ("Button", "GridLayoutGroup", ...), or
// of a base class's mask ("layout group").
std::string_view UiKindName(unsigned kinds);

// A part of a UI object: what it draws, how it answers input, how it places its children.
// Components are owned by their object and work only attached to one; an object holds at most
// one of each kind, and at most one layout group.
class UiComponent {
public:
    virtual ~UiComponent() = default;

    UiKind Kind() const { return mKind; }
    UiObject& Owner() const { return *mOwner; }

    // A copy of the settings for another object. Listeners are not copied: whoever clones wires
    // the copy.
    virtual std::unique_ptr<UiComponent> Clone() const = 0;

protected:
    explicit UiComponent(UiKind kind) : mKind(kind) {}
    UiComponent(const UiComponent&) = default;
    UiComponent& operator=(const UiComponent&) = delete;

private:
    friend class UiObject;

    UiKind mKind;
    UiObject* mOwner = nullptr;
};

}  // namespace gsd
