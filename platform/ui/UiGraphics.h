#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiRichText.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// What a graphic shares: its tint and whether it catches pointer presses (a graphic that does
// blocks whatever lies under it).
class UiGraphic : public UiComponent {
public:
    static constexpr unsigned KINDS = UI_GRAPHICS;

    const UiColor& Color() const { return mColor; }
    void SetColor(const UiColor& color) { mColor = color; }
    bool RaycastTarget() const { return mRaycastTarget; }
    void SetRaycastTarget(bool target) { mRaycastTarget = target; }

protected:
    using UiComponent::UiComponent;
    UiGraphic(const UiGraphic&) = default;

private:
    UiColor mColor;
    bool mRaycastTarget = true;
};

// A picture stretched over the object's rectangle, or a plain tinted rectangle without a texture.
class UiImage : public UiGraphic {
public:
    static constexpr unsigned KINDS = UI_IMAGE;

    UiImage() : UiGraphic(UI_IMAGE) {}
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiImage>(*this); }

    const std::string& Texture() const { return mTexture; }
    void SetTexture(std::string texture) { mTexture = std::move(texture); }
    // Fit the picture inside the rectangle keeping its proportions, instead of stretching it.
    bool PreserveAspect() const { return mPreserveAspect; }
    void SetPreserveAspect(bool preserve) { mPreserveAspect = preserve; }

private:
    std::string mTexture;
    bool mPreserveAspect = false;
};

// A label. The string may carry the rich-text tags of ParseRichText; it is parsed when set, so
// drawing reads ready runs.
class UiText : public UiGraphic {
public:
    static constexpr unsigned KINDS = UI_TEXT;

    UiText() : UiGraphic(UI_TEXT) { SetColor({0.0f, 0.0f, 0.0f, 1.0f}); }
    std::unique_ptr<UiComponent> Clone() const override { return std::make_unique<UiText>(*this); }

    const std::string& Text() const { return mText; }
    void SetText(std::string text);
    // The string without its tags.
    std::string PlainText() const;
    std::span<const UiTextRun> Runs() const { return mRuns; }

    float FontSize() const { return mFontSize; }
    void SetFontSize(float size) { mFontSize = size; }
    UiAlignment Alignment() const { return mAlignment; }
    void SetAlignment(UiAlignment alignment) { mAlignment = alignment; }
    // Off: tags are shown as typed (an input field's text is always shown so).
    bool RichText() const { return mRichText; }
    void SetRichText(bool rich);

private:
    void Parse();

    std::string mText;
    std::vector<UiTextRun> mRuns;
    float mFontSize = 14.0f;
    UiAlignment mAlignment = UiAlignment::UpperLeft;
    bool mRichText = true;
};

}  // namespace gsd
