#pragma once

#include <string>
#include <utility>

#include "platform/engine/Vector2.h"
#include "platform/ui/UiComponent.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

enum class UiAxis { X, Y };

// Overrides the size a layout group gives the object (canvas units; negative means unset), or
// takes the object out of the group's layout.
class UiLayoutElement : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_LAYOUT_ELEMENT;

    UiLayoutElement() : UiComponent(UI_LAYOUT_ELEMENT) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiLayoutElement>(*this); }

    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    bool ignoreLayout = false;

    float Min(UiAxis axis) const { return axis == UiAxis::X ? minWidth : minHeight; }
    float Preferred(UiAxis axis) const { return axis == UiAxis::X ? preferredWidth : preferredHeight; }
};

struct UiPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Receives the rectangle (screen pixels) that a layout group gives each of its children.
class UiPlacementSink {
public:
    virtual void Place(UiObject& child, const UiRect& rect) = 0;

protected:
    ~UiPlacementSink() = default;
};

// Places the object's active children that do not ignore layout, in child order, ignoring their
// own transforms. With fitContent the object's size along FitAxis() becomes the content's size
// (kept around its pivot), so a scroll view's content grows with its rows.
class UiLayoutGroup : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_LAYOUT_GROUPS;

    UiPadding padding;
    UiAlignment childAlignment = UiAlignment::UpperLeft;
    bool fitContent = false;

    virtual UiAxis FitAxis() const = 0;
    // The content's size along FitAxis(), padding included, in canvas units.
    virtual float ContentSize(const UiObject& owner) const = 0;
    // `rect` is the owner's rectangle in pixels, `scale` pixels per canvas unit.
    virtual void Arrange(const UiObject& owner, const UiRect& rect, float scale, UiPlacementSink& sink) const = 0;

protected:
    using UiComponent::UiComponent;
    UiLayoutGroup(const UiLayoutGroup&) = default;
};

// Cells of one size, left to right, then top to bottom, `columns` to a row.
class UiGridLayoutGroup : public UiLayoutGroup {
public:
    static constexpr unsigned KINDS = UI_GRID_LAYOUT_GROUP;

    UiGridLayoutGroup() : UiLayoutGroup(UI_GRID_LAYOUT_GROUP) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiGridLayoutGroup>(*this); }

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    int columns = 1;  // the constraint count: cells per row, at least 1

    UiAxis FitAxis() const override { return UiAxis::Y; }
    float ContentSize(const UiObject& owner) const override;
    void Arrange(const UiObject& owner, const UiRect& rect, float scale, UiPlacementSink& sink) const override;
};

// Children one after another, top to bottom (vertical) or left to right (horizontal), each as
// long as its preferred size; across, either stretched over the inner width/height or at its
// preferred size, placed by childAlignment.
class UiLinearLayoutGroup : public UiLayoutGroup {
public:
    static constexpr unsigned KINDS = UI_VERTICAL_LAYOUT_GROUP | UI_HORIZONTAL_LAYOUT_GROUP;

    explicit UiLinearLayoutGroup(UiAxis axis)
        : UiLayoutGroup(axis == UiAxis::Y ? UI_VERTICAL_LAYOUT_GROUP : UI_HORIZONTAL_LAYOUT_GROUP), mAxis(axis) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiLinearLayoutGroup>(*this); }

    float spacing = 0.0f;
    bool stretchChildren = false;

    UiAxis Axis() const { return mAxis; }
    UiAxis FitAxis() const override { return mAxis; }
    float ContentSize(const UiObject& owner) const override;
    void Arrange(const UiObject& owner, const UiRect& rect, float scale, UiPlacementSink& sink) const override;

private:
    UiAxis mAxis;
};

// A clipped window onto a taller content object (by default the first child's first child; the
// content's parent is the viewport that clips it). The vertical position runs from 1 (top of
// the content shown) to 0 (bottom shown).
class UiScrollView : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_SCROLL_VIEW;

    UiScrollView() : UiComponent(UI_SCROLL_VIEW) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiScrollView>(*this); }

    // Empty: the first child's first child.
    const std::string& ContentPath() const { return mContentPath; }
    void SetContentPath(std::string path) { mContentPath = std::move(path); }
    UiObject* Content() const;

    float VerticalNormalizedPosition() const { return mVerticalPosition; }
    void SetVerticalNormalizedPosition(float position);

private:
    std::string mContentPath;
    float mVerticalPosition = 1.0f;
};

// Makes its object the full screen and sets the canvas units of everything below it: pixels per
// unit = (1 - match) * width / refWidth + match * height / refHeight, with the reference turned
// when the screen's orientation differs from the reference's. At match 0.5 this is the mean of the
// two ratios, the factor panel code uses to turn pixels into canvas units.
class UiCanvasScaler : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_CANVAS_SCALER;

    UiCanvasScaler() : UiComponent(UI_CANVAS_SCALER) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiCanvasScaler>(*this); }

    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;

    float ScaleFactor(float screenWidth, float screenHeight) const;
};

}  // namespace gsd
