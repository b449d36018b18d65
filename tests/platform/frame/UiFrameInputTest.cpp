/*
 * Drives a whole Scene frame by frame with injected touches, typed text and raw mouse events, and
 * checks which layer gets them: the immediate-mode GUI, the canvas buttons, the focused input
 * field, the scroll list or a component's Update. The fixture loads one menu, hooks click counters
 * to three of its buttons and steps one frame so that there is a layout to hit. Tests then hand
 * over input and step again before they look at the result. Expected values follow from the menu's
 * geometry, in pixels with y growing downwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"

namespace gsd {
namespace {

// A 1000 x 800 screen whose canvas units are pixels. "Play" covers x 300..700, y 300..500.
constexpr std::string_view kMenu = R"(
<Object name="Menu">
  <Object name="Canvas">
    <CanvasScaler referenceResolution="1000 800"/>
    <Object name="Play" anchor="0.5 0.5" sizeDelta="400 200"><Image/><Button/></Object>
    <Object name="Panel" active="false">
      <Object name="Hidden" anchor="0.5 0.5" anchoredPosition="0 -300" sizeDelta="400 100"><Image/><Button/></Object>
    </Object>
    <Object name="Name" anchor="0.5 1" pivot="0.5 1" sizeDelta="400 100">
      <Image/>
      <InputField characterLimit="5"/>
      <Object name="Text"><Text/></Object>
    </Object>
    <Object name="List" anchor="0 0" pivot="0 0" sizeDelta="200 200">
      <ScrollView/>
      <Object name="Viewport">
        <Object name="Content" anchorMin="0 1" anchorMax="1 1" pivot="0.5 1">
          <VerticalLayoutGroup stretchChildren="true" fitContent="true"/>
          <Object name="Row1" anchorMin="0 1" anchorMax="1 1" sizeDelta="0 150"><Image/><Button/></Object>
          <Object name="Row2" anchorMin="0 1" anchorMax="1 1" sizeDelta="0 150"><Image/><Button/></Object>
          <Object name="Row3" anchorMin="0 1" anchorMax="1 1" sizeDelta="0 150"><Image/><Button/></Object>
        </Object>
      </Object>
    </Object>
  </Object>
</Object>)";

constexpr Vector2 kPlayCentre{500, 400};
// Anchored positions count upwards while screen points count downwards: 400 - (-300) = 700. Hidden
// covers x 300..700, y 650..750.
constexpr Vector2 kHiddenCentre{500, 700};
// Name hangs from the top edge: x 300..700, y 0..100.
constexpr Vector2 kNameCentre{500, 50};
// The list fills x 0..200, y 600..800. At the top of its range this point is on Row1 (y 600..750);
// Row2 starts at y 750.
constexpr Vector2 kListCentre{100, 700};
// Right of everything in the menu: the centred objects end at x 700 and the list at x 200.
constexpr Vector2 kNowhere{900, 700};

// What the immediate-mode pass draws over the menu.
struct GuiControl {
    enum class Kind { Button, DisabledButton, Label };
    Kind kind = Kind::Button;
    UiRect rect;
};

class OverlayGui : public Component {
public:
    // Empty means that the pass draws nothing, so tests that leave it unset see the canvas alone.
    std::optional<GuiControl> control;
    int pressed = 0;

protected:
    void OnGUI() override {
        if (!control) return;
        Gui& gui = GetScene().GetGui();
        if (control->kind == GuiControl::Kind::Label) {
            gui.Label(control->rect, "note");
            return;
        }
        // A label has returned above, so only the two button kinds get here. The flag has to be
        // set before the call it applies to.
        gui.enabled = control->kind == GuiControl::Kind::Button;
        if (gui.Button(control->rect, "Fire")) ++pressed;
    }
};

// Remembers whether Update saw the back key.
class BackKeyWatcher : public Component {
public:
    int seen = 0;

protected:
    // Counts frames rather than key strokes: one for each Update in which the key reads as down.
    // Zero means that the key was taken before the components ran.
    void Update() override { seen += GetScene().GetInput().BackKeyDown() ? 1 : 0; }
};

Scene::Options ScreenOf(int width, int height) {
    Scene::Options options;
    options.screen.width = width;
    options.screen.height = height;
    return options;
}

class UiFrameInputTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // menu.
    void SetUp() override {
        const UiStatus status = LoadSceneText(scene.GetUi(), "<Scene>" + std::string(kMenu) + "</Scene>", "menu.xml");
        ASSERT_TRUE(status) << status.Error();
        CountClicks("Menu/Canvas/Play", play);
        CountClicks("Menu/Canvas/Panel/Hidden", hidden);
        CountClicks("Menu/Canvas/List/Viewport/Content/Row2", row2);
        scene.Step(kFrame);  // the first frame: something is on screen to press
    }

    // The listener holds a reference to the counter, so the counter has to live as long as the
    // button can be clicked; the fixture's own fields do.
    void CountClicks(std::string_view path, int& counter) {
        scene.GetUi().Require(path).Require<UiButton>().OnClick().AddListener([&counter] { ++counter; });
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Step(kFrame);
    }
    // A finger touches on one frame and lifts on the next.
    void Tap(Vector2 point) {
        // The third frame leaves one step after the lift, in which a repeated click would show.
        scene.GetInput().Injector().Tap(point);
        Frames(3);
    }
    void Drag(Vector2 from, Vector2 to) {
        // Eight frames of 0.05 make 0.4, twice the drag's 0.2, so the finger has lifted again
        // before this returns.
        scene.GetInput().Injector().Drag(from, to, 0.2);
        Frames(8);
    }
    UiInputField& NameField() { return scene.GetUi().Require("Menu/Canvas/Name").Require<UiInputField>(); }
    UiScrollView& List() { return scene.GetUi().Require("Menu/Canvas/List").Require<UiScrollView>(); }

    static constexpr float kFrame = 0.05f;
    // Declared before overlay, whose initialiser calls into it; members are built in order of
    // declaration.
    Scene scene{ScreenOf(1000, 800)};
    OverlayGui& overlay = scene.AddComponent<OverlayGui>();
    int play = 0, hidden = 0, row2 = 0;
};

TEST_F(UiFrameInputTest, ATapThroughTheInjectorPressesTheUiButtonOnce) {
    Tap(kPlayCentre);
    EXPECT_EQ(play, 1);
    Frames(3);
    EXPECT_EQ(play, 1) << "one tap, one click";
}

TEST_F(UiFrameInputTest, APressIsAClickOnlyWhenItEndsOnTheSelectableItBeganOn) {
    struct Case {
        const char* what;
        Vector2 from, to;
        int clicks;
    };
    // The last drag ends at x 650, still inside Play's 300..700.
    for (const Case& c : {Case{"slid off the button", kPlayCentre, kNowhere, 0},
                          Case{"slid onto the button", kNowhere, kPlayCentre, 0},
                          Case{"moved within the button", kPlayCentre, {kPlayCentre.x + 150, kPlayCentre.y}, 1}}) {
        // The scene is kept from case to case, so the counter starts over for each.
        play = 0;
        Drag(c.from, c.to);
        EXPECT_EQ(play, c.clicks) << c.what;
    }
}

TEST_F(UiFrameInputTest, TheGuiOverTheUiHasTheFirstClaimOnAPress) {
    const UiRect overPlay{450, 350, 100, 100};  // inside the UI button
    struct Case {
        const char* what;
        GuiControl control;
        Vector2 tap;
        int guiPresses, uiClicks;
    };
    // The centre (500, 400) is inside both rectangles. The point (320, 320) is inside Play, but
    // left of and above the overlay's x 450..550, y 350..450.
    for (const Case& c : {
             Case{"a GUI button over the UI button takes the press alone", {GuiControl::Kind::Button, overPlay}, kPlayCentre, 1, 0},
             Case{"beside the GUI button the UI button takes it", {GuiControl::Kind::Button, overPlay}, {320, 320}, 0, 1},
             Case{"a disabled GUI button lets the press through", {GuiControl::Kind::DisabledButton, overPlay}, kPlayCentre, 0, 1},
             Case{"a GUI label lets the press through", {GuiControl::Kind::Label, overPlay}, kPlayCentre, 0, 1},
         }) {
        overlay.control = c.control;
        overlay.pressed = play = 0;
        Frames(1);  // the GUI's pass is on screen before the finger comes
        Tap(c.tap);
        EXPECT_EQ(overlay.pressed, c.guiPresses) << c.what;
        EXPECT_EQ(play, c.uiClicks) << c.what;
    }
}

TEST_F(UiFrameInputTest, AButtonShowsTheMouseOverItAndAPressHeldOnIt) {
    using State = UiSelectable::PointerState;
    const auto playState = [this] { return scene.GetUi().Require("Menu/Canvas/Play").Require<UiButton>().GetPointerState(); };
    const auto row2State = [this] {
        return scene.GetUi().Require("Menu/Canvas/List/Viewport/Content/Row2").Require<UiButton>().GetPointerState();
    };
    Input& input = scene.GetInput();
    // The steps below depend on each other: the mouse keeps its position and its button from event
    // to event, and each state is read after a frame has taken the event in.
    input.MouseMove(kPlayCentre);
    Frames(1);
    EXPECT_EQ(playState(), State::Over);
    input.MouseButton(Input::kLeftButton, true, kPlayCentre);
    Frames(1);
    EXPECT_EQ(playState(), State::Down);
    input.MouseMove(kNowhere);
    Frames(1);
    EXPECT_EQ(playState(), State::Away) << "held, but no longer over it";
    input.MouseMove({kPlayCentre.x + 100, kPlayCentre.y});
    Frames(1);
    EXPECT_EQ(playState(), State::Down) << "back over it, still held";
    // Releasing over the button leaves the mouse hovering, so the state falls back to Over and not
    // to Away.
    input.MouseButton(Input::kLeftButton, false, {kPlayCentre.x + 100, kPlayCentre.y});
    Frames(1);
    EXPECT_EQ(playState(), State::Over);
    // With the list at its top, Row2 starts at y 750 and the viewport ends at 800, so only a
    // 50-pixel strip of the row can be hit; 775 is its middle.
    input.MouseMove({100, 775});  // the list's second row
    Frames(1);
    EXPECT_EQ(playState(), State::Away);
    EXPECT_EQ(row2State(), State::Over);
    input.MouseLeave();
    Frames(1);
    EXPECT_EQ(row2State(), State::Away) << "the mouse left the window";

    input.MouseMove(kPlayCentre);
    overlay.control = GuiControl{GuiControl::Kind::Button, {450, 350, 100, 100}};
    // The first frame draws the GUI button, and the second can then find it under the mouse.
    Frames(2);
    EXPECT_EQ(playState(), State::Away) << "the GUI button over it has the pointer";
    // Both are cleared so that the finger below meets neither the GUI button nor a resting mouse.
    overlay.control.reset();
    input.MouseLeave();
    Frames(1);

    scene.GetInput().Injector().Tap(kPlayCentre);
    // Only the touch has run after this frame, not the lift, so the button is still held.
    Frames(1);
    EXPECT_EQ(playState(), State::Down) << "a finger presses";
    Frames(3);
    EXPECT_EQ(playState(), State::Away) << "and leaves nothing hovering when it lifts";
}

TEST_F(UiFrameInputTest, ButtonsOfAnInactivePanelIgnoreTaps) {
    Tap(kHiddenCentre);
    EXPECT_EQ(hidden, 0) << "never shown";

    UiObject& panel = scene.GetUi().Require("Menu/Canvas/Panel");
    panel.SetActive(true);
    Frames(1);
    Tap(kHiddenCentre);
    EXPECT_EQ(hidden, 1) << "shown";

    panel.SetActive(false);  // hidden between frames: its last rectangles must not catch the press
    Tap(kHiddenCentre);
    EXPECT_EQ(hidden, 1) << "hidden again";
}

TEST_F(UiFrameInputTest, APanelShownByAQueuedCallbackIsPressableInThatSameFrame) {
    // The callback runs before input: the tree is laid out again before hit-testing.
    UiObject& panel = scene.GetUi().Require("Menu/Canvas/Panel");
    // Nothing is stepped between Post and Tap, so the first of Tap's frames both runs the callback
    // and takes the touch.
    scene.Queue().Post([&panel] { panel.SetActive(true); });
    Tap(kHiddenCentre);
    EXPECT_EQ(hidden, 1);
}

TEST_F(UiFrameInputTest, TypedTextAndTheBackKeyReachTheFocusedField) {
    BackKeyWatcher& watcher = scene.AddComponent<BackKeyWatcher>();
    std::vector<std::string> ended;
    NameField().OnEndEdit().AddListener([&ended](const std::string& text) { ended.push_back(text); });

    // Typed before any field has focus: the text has to be dropped, not kept for the field that is
    // focused later.
    scene.GetInput().Injector().Type("ignored");
    Frames(1);
    EXPECT_EQ(NameField().Text(), "") << "no field has the keyboard";

    Tap(kNameCentre);
    ASSERT_EQ(scene.GetUiInput().FocusedField(), &NameField());
    // The backspace removes the b, then c, d, e and f bring "a" to five characters, and g and h no
    // longer fit.
    scene.GetInput().Injector().Type("ab\bcdefgh");
    Frames(1);
    EXPECT_EQ(NameField().Text(), "acdef") << "backspace removes, the limit of 5 holds";

    // Return and the letters arrive in one batch, so the field has to lose the keyboard in the
    // middle of it.
    scene.GetInput().Injector().Type("\nzz");
    Frames(1);
    EXPECT_EQ(ended, std::vector<std::string>{"acdef"}) << "Return ends editing";
    EXPECT_EQ(NameField().Text(), "acdef") << "what follows Return goes nowhere";

    // Focused again so that the back key has something to close; this second end of editing brings
    // the list of ended texts to two.
    Tap(kNameCentre);
    scene.GetInput().Injector().BackKey();
    Frames(1);
    EXPECT_EQ(scene.GetUiInput().FocusedField(), nullptr) << "the back key closes the keyboard";
    EXPECT_EQ(watcher.seen, 0) << "and goes no further";
    EXPECT_EQ(ended.size(), 2u);

    // This also shows that the zero above did not come from a watcher that never runs.
    scene.GetInput().Injector().BackKey();
    Frames(1);
    EXPECT_EQ(watcher.seen, 1) << "without a field the components see it";
}

TEST_F(UiFrameInputTest, ATapOnEmptySpaceEndsEditing) {
    Tap(kNameCentre);
    ASSERT_NE(scene.GetUiInput().FocusedField(), nullptr);
    Tap(kNowhere);
    EXPECT_EQ(scene.GetUiInput().FocusedField(), nullptr);
}

TEST_F(UiFrameInputTest, DraggingAListScrollsItWithoutPressingTheRowUnderTheFinger) {
    // 450 units of rows in a 200-unit viewport: a drag up of 125 moves it by 125 / 250 of its range.
    ASSERT_EQ(List().VerticalNormalizedPosition(), 1.0f);
    // The list starts at 1, its top, and ends at 1 - 125 / 250 = 0.5.
    Drag(kListCentre, {kListCentre.x, kListCentre.y - 125});
    EXPECT_NEAR(List().VerticalNormalizedPosition(), 0.5f, 0.01f);
    EXPECT_EQ(row2, 0);

    // Scrolled by 125, Row2 covers y 625..775, which takes in y 700.
    Tap(kListCentre);  // Row2 lies under the centre now
    EXPECT_EQ(row2, 1) << "a tap without a drag still presses";
}

TEST_F(UiFrameInputTest, TheMouseWheelScrollsTheListUnderTheMouse) {
    Input& input = scene.GetInput();
    input.MouseMove(kNowhere);
    // The wheel event carries no position; the last MouseMove decides what it is over.
    input.MouseScroll({0, -1});
    Frames(1);
    EXPECT_EQ(List().VerticalNormalizedPosition(), 1.0f) << "not over the list";

    input.MouseMove(kListCentre);
    input.MouseScroll({0, -1});  // towards the player: further down the list
    Frames(1);
    // Only the direction is checked, so the distance of one wheel step is free to change.
    EXPECT_LT(List().VerticalNormalizedPosition(), 1.0f);
}

}  // namespace
}  // namespace gsd
