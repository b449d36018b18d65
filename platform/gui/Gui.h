#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/gui/GuiDrawList.h"
#include "platform/gui/GuiPointer.h"
#include "platform/gui/GuiStyle.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/gui/Texture.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// The immediate-mode GUI of one scene. Each control is one call that draws it and, for buttons,
// answers whether it was pressed: `if (gui.Button(rect, "Start")) ...`. Rectangles are screen
// pixels, origin top-left, y down.
//
// The public state below applies to the controls called after it is set; the scene resets it
// before each component's OnGUI.
//
// Presses: when the pointer goes down, the press goes to the topmost enabled button under it in
// the previous pass (lowest depth; at equal depth the one called last). Labels, pictures and
// disabled buttons take no presses and let them through. That button's call returns true once,
// in the pass of the frame the pointer is released, if the pointer is then still over it; a
// release elsewhere or a cancelled touch presses nothing. A button is recognised from one pass to
// the next by its depth and rectangle (and its rank among enabled buttons sharing both).
class Gui {
public:
    // An enabled button of a pass as the keyboard focus knows it: the same place from one pass to
    // the next is the same button.
    struct ButtonId {
        UiRect rect;
        int depth = 0;
        int rank = 0;  // among the enabled buttons of its pass with the same depth and rectangle

        bool operator==(const ButtonId&) const = default;
    };
    struct FocusStop {
        ButtonId id;
        std::string text;  // the caption, or a picture button's picture name
    };

    Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    GuiSkin* skin;      // never null after a reset: the scene's default skin
    UiColor color;      // tint of everything drawn; alpha may go above 1 (see GuiDrawItem::Opacity)
    bool enabled;       // false: controls draw at half opacity and take no presses
    int depth;          // lower depth draws on top and gets the press first
    bool focusable;     // false: enabled buttons that the keyboard focus passes over (a screen's own cursor)

    void Label(const UiRect& rect, std::string_view text);
    void Label(const UiRect& rect, std::string_view text, const GuiStyle& style);
    bool Button(const UiRect& rect, std::string_view text);
    bool Button(const UiRect& rect, std::string_view text, const GuiStyle& style);
    // A picture button: the picture fitted inside the rectangle, keeping its proportions.
    bool Button(const UiRect& rect, const Texture* image);
    bool Button(const UiRect& rect, const Texture* image, const GuiStyle& style);
    // The picture stretched over the rectangle.
    void DrawTexture(const UiRect& rect, const Texture* texture);

    // The size `text` takes in `style`, rich text included.
    Vector2 CalcSize(const GuiStyle& style, std::string_view text);

    GuiSkin& DefaultSkin() { return mDefaultSkin; }
    // Null restores the headless estimate.
    void SetTextMeasurer(TextMeasurer* measurer);

    // The frame: BeginPass, then ResetState before each component's OnGUI, then EndPass.
    void BeginPass(const GuiPointer& pointer);
    void ResetState();
    void EndPass();

    // The last finished pass, in painting order.
    const GuiDrawList& DrawList() const { return mFinished; }
    // Whether the last pass drew anything different from the one before.
    bool LastPassChanged() const { return mChanged; }
    // Whether a press going down at the point would go to a button of the last finished pass: the
    // GUI lies over the retained-mode UI and has the first claim on a press.
    bool TakesPressAt(Vector2 point) const { return TopmostAt(point).has_value(); }

    // The keyboard's side of the buttons: the focusable enabled buttons of the last finished pass,
    // in call order; a press from the keyboard, answered by that button's call in the next pass as
    // a release over it would be; whether the pass being built has the button.
    std::vector<FocusStop> FocusStops() const;
    void PressFromKeyboard(const ButtonId& button) { mKeyPress = button; }
    bool Drawing(const ButtonId& button) const;
    // A ring around the rectangle, dark outside and bright inside so that it reads on light and
    // dark screens, and a light veil over it, painted over everything of the pass.
    void DrawFocusOutline(const UiRect& rect, float width);

private:
    struct HitTarget {
        UiRect rect;
        int depth = 0;
        int rank = 0;  // among the enabled buttons of its pass with the same depth and rectangle
        bool focusable = true;
        std::string text;

        bool SamePlace(const UiRect& r, int d) const { return depth == d && rect == r; }
    };
    // The rank of mHits' or mPreviousHits' entry among those of its place before it.
    static int RankOf(const std::vector<HitTarget>& hits, std::size_t index);

    bool DoButton(const UiRect& rect, std::string_view text, const Texture* image, const GuiStyle& style);
    GuiDrawItem& AddItem(GuiControl control, const UiRect& rect);
    void AddText(GuiDrawItem& item, std::string_view text, const GuiStyle& style, const GuiStyleState& state);
    std::optional<HitTarget> TopmostAt(Vector2 point) const;

    GuiSkin mDefaultSkin;
    MonospaceMeasurer mMonospace;
    TextMeasurer* mMeasurer;
    GuiPointer mPointer;
    GuiDrawList mBuilding;
    GuiDrawList mFinished;
    std::vector<HitTarget> mHits;          // enabled buttons of the pass being built
    std::vector<HitTarget> mPreviousHits;  // ... of the last finished pass
    std::optional<HitTarget> mPressTarget;
    int mPressTargetSeen = 0;
    std::optional<ButtonId> mKeyPress;  // for the pass being built
    std::uint64_t mPreviousFingerprint = 0;
    bool mChanged = true;
};

}  // namespace gsd
