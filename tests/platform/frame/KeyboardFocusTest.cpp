/*
 * Drives keyboard focus through a scene that mixes a loaded UI menu with an immediate-mode GUI,
 * and checks where the focus goes, what it presses and when it shows. Keys are injected as strokes
 * and take effect as frames are stepped; the tests then read the focus as text, the recorded
 * clicks and the GUI draw list. Both kinds of button form one ring of stops, so a change to the
 * position of one can alter the order expected in several tests.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"

namespace gsd {
namespace {

// A 1000 x 800 screen whose canvas units are pixels. The buttons are declared out of reading
// order: on screen "Left" and "Right" share the top row, "Middle" is below them, "Bottom" lowest;
// the GUI's "Fire" button sits between "Middle" and "Bottom".
constexpr std::string_view kMenu = R"(
<Scene><Object name="Menu">
  <Object name="Canvas">
    <CanvasScaler referenceResolution="1000 800"/>
    <Object name="Bottom" anchor="0.5 0" pivot="0.5 0" sizeDelta="400 100"><Image/><Button/></Object>
    <Object name="Right" anchor="0.75 1" pivot="0.5 1" sizeDelta="300 100"><Image/><Button/></Object>
    <Object name="Middle" anchor="0.5 0.7" sizeDelta="400 100"><Image/><Button/></Object>
    <Object name="Left" anchor="0.25 1" pivot="0.5 1" anchoredPosition="0 -20" sizeDelta="300 100">
      <Image/><Button/>
    </Object>
    <Object name="Name" anchor="0.5 0.3" sizeDelta="400 80">
      <Image/>
      <InputField/>
      <Object name="Text"><Text/></Object>
    </Object>
    <Object name="List" active="false" anchor="1 0" pivot="1 0" sizeDelta="200 200">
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
    <Object name="Dialog" active="false">
      <Image color="#00000080"/>
      <Object name="Ok" anchor="0.5 0.5" sizeDelta="200 100"><Image/><Button/></Object>
    </Object>
  </Object>
</Object></Scene>)";

// The immediate-mode button over the menu, and a button the keyboard passes over.
class OverlayGui : public Component {
public:
    int fired = 0;

protected:
    void OnGUI() override {
        Gui& gui = GetScene().GetGui();
        if (gui.Button({400, 440, 200, 60}, "Fire")) ++fired;
        // Set after "Fire" is drawn, so only "Cell" is passed over. Nothing here sets the flag
        // back, so "Fire" relies on it being true again when the next OnGUI starts.
        gui.focusable = false;
        gui.Button({0, 0, 50, 50}, "Cell");
    }
};

Scene::Options Screen1000x800() {
    Scene::Options options;
    options.screen.width = 1000;
    options.screen.height = 800;
    return options;
}

class KeyboardFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        const UiStatus status = LoadSceneText(scene.GetUi(), std::string(kMenu), "menu.xml");
        ASSERT_TRUE(status) << status.Error();
        // Only these buttons record clicks, under their path below the canvas. The captured
        // pointers refer to string literals, so they stay valid after the loop.
        for (const char* name : {"Bottom", "Right", "Middle", "Left", "Dialog/Ok", "List/Viewport/Content/Row3"}) {
            scene.GetUi().Require(std::string("Menu/Canvas/") + name).Require<UiButton>().OnClick().AddListener(
                [this, name] { clicks.push_back(name); });
        }
        // One frame runs before any key, so that OnGUI has already been called once and "Fire" has
        // had the chance to be a stop.
        scene.Step(kFrame);
    }

    // The method has the same name as the enum, so the parameter type is written gsd::Key. In
    // Key::Tab the lookup before the :: ignores functions and still finds the enum. The frames
    // belong to the stroke: the tests read the result right after this returns.
    void Key(gsd::Key key, bool shift = false) {
        scene.GetInput().Injector().KeyStroke(key, shift);
        Frames(2);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Step(kFrame);
    }
    std::string Focus() { return scene.GetFocus().Describe(); }
    // The focus outline is the only thing the GUI paints at the lowest depth.
    bool OutlineDrawn() {
        for (const GuiDrawItem& item : scene.GetGui().DrawList().Items())
            if (item.depth == std::numeric_limits<int>::min()) return true;
        return false;
    }

    static constexpr float kFrame = 0.05f;
    Scene scene{Screen1000x800()};
    // Has to stay below the scene, which must exist before a component is added to it. The overlay
    // is therefore in place before SetUp loads the menu.
    OverlayGui& overlay = scene.AddComponent<OverlayGui>();
    std::vector<std::string> clicks;
};

TEST_F(KeyboardFocusTest, TabWalksTheUiAndTheGuiInReadingOrderAndWrapsAround) {
    // "Left" hangs 20 pixels lower than "Right" but comes first, because a small offset does not
    // break a row. "Cell", in the top left corner, is missing because it takes no focus.
    const std::vector<std::string> order{"Menu/Canvas/Left", "Menu/Canvas/Right", "Menu/Canvas/Middle", "Fire",
                                         "Menu/Canvas/Name", "Menu/Canvas/Bottom"};
    for (const std::string& expected : order) {
        Key(Key::Tab);
        EXPECT_EQ(Focus(), expected);
    }
    Key(Key::Tab);
    EXPECT_EQ(Focus(), order.front()) << "past the last stop to the first";
    Key(Key::Tab, true);
    EXPECT_EQ(Focus(), order.back()) << "Shift+Tab goes back, wrapping";
    // The arrows walk the same ring as Tab: Up and Left go one stop back, from 5 to 4 to 3, and
    // Down and Right go one stop forward, back to 5.
    Key(Key::Up);
    EXPECT_EQ(Focus(), order[4]);
    Key(Key::Left);
    EXPECT_EQ(Focus(), order[3]);
    Key(Key::Down);
    Key(Key::Right);
    EXPECT_EQ(Focus(), order[5]);
    EXPECT_TRUE(clicks.empty()) << "moving presses nothing";
}

TEST_F(KeyboardFocusTest, EnterOrSpacePressesTheFocusedButtonOnce) {
    Key(Key::Tab);
    Key(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Left"});
    Key(Key::Tab);
    Key(Key::Space);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Left", "Right"}));
    Key(Key::Tab);
    Key(Key::Tab);
    ASSERT_EQ(Focus(), "Fire");
    Key(Key::Enter);
    // The extra frames would reveal a button that keeps firing after its one stroke.
    Frames(3);
    EXPECT_EQ(overlay.fired, 1) << "the GUI button answers once, as to a tap";
}

TEST_F(KeyboardFocusTest, TheFocusShowsOnceAKeyIsUsedAndAPressOfTheMouseHidesIt) {
    EXPECT_FALSE(OutlineDrawn());
    Key(Key::Tab);
    Key(Key::Tab);
    ASSERT_EQ(Focus(), "Menu/Canvas/Right");
    EXPECT_TRUE(OutlineDrawn());

    scene.GetInput().Injector().Tap({10, 790});  // empty space
    Frames(3);
    EXPECT_FALSE(scene.GetFocus().Visible());
    EXPECT_FALSE(OutlineDrawn());
    // With the focus hidden, this Enter is used up by showing it again on the stop it had before
    // the tap; the next one presses.
    Key(Key::Enter);
    EXPECT_TRUE(clicks.empty()) << "the first key only shows where the focus is";
    EXPECT_EQ(Focus(), "Menu/Canvas/Right");
    EXPECT_TRUE(OutlineDrawn());
    Key(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Right"});
}

TEST_F(KeyboardFocusTest, AnOpenDialogKeepsTheFocusOnItsOwnButtons) {
    scene.GetUi().Require("Menu/Canvas/Dialog").SetActive(true);
    Frames(1);
    // The ring has just two stops here, so the third Tab wraps: "Ok", "Fire", "Ok".
    for (int i = 0; i < 3; ++i) {
        Key(Key::Tab);
        EXPECT_EQ(Focus(), i == 1 ? "Fire" : "Menu/Canvas/Dialog/Ok") << "the backdrop covers the menu, not the GUI";
    }
    Key(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Dialog/Ok"});
}

TEST_F(KeyboardFocusTest, TheKeysThatTypeBelongToTheFieldBeingEdited) {
    UiInputField& field = scene.GetUi().Require("Menu/Canvas/Name").Require<UiInputField>();
    // Five stops lead to the field: "Left", "Right", "Middle", "Fire", "Name".
    for (int i = 0; i < 5; ++i) Key(Key::Tab);
    ASSERT_EQ(Focus(), "Menu/Canvas/Name");
    Key(Key::Enter);
    ASSERT_EQ(scene.GetUiInput().FocusedField(), &field) << "Enter on a field starts editing";
    Key(Key::R);
    Key(Key::Space);
    Key(Key::Digit3);
    // Outside editing this key would move the focus back to "Fire"; here it changes neither the
    // focus nor the text.
    Key(Key::Left);
    EXPECT_EQ(field.Text(), "r 3");
    EXPECT_EQ(Focus(), "Menu/Canvas/Name") << "keys that a field takes move nothing";
    Key(Key::Enter);
    EXPECT_EQ(scene.GetUiInput().FocusedField(), nullptr) << "Enter ends editing, and does not start it again";
    Key(Key::Enter);
    ASSERT_EQ(scene.GetUiInput().FocusedField(), &field);
    // A single Tab does both things, so the focus is on the next stop without a second stroke.
    Key(Key::Tab);
    EXPECT_EQ(scene.GetUiInput().FocusedField(), nullptr) << "Tab ends editing and moves on";
    EXPECT_EQ(Focus(), "Menu/Canvas/Bottom");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(KeyboardFocusTest, RowsOutOfSightInAListAreReachedInTheirOrderAndScrolledIntoSight) {
    scene.GetUi().Require("Menu/Canvas/List").SetActive(true);
    Frames(1);
    const std::string rows = "Menu/Canvas/List/Viewport/Content/Row";
    // With nothing focused yet, Shift+Tab enters the ring at its end.
    Key(Key::Tab, true);
    ASSERT_EQ(Focus(), rows + "3") << "the last row, out of sight, is the last stop";
    const UiObject& row3 = scene.GetUi().Require(rows + "3");
    // Three rows of 150 pixels do not fit a list 200 high, so the last starts out below its
    // visible part. The list fills the bottom right corner, from x 800 and y 600, so the point
    // lies 10 pixels above its lower edge and is covered by "Row3" only once the list has scrolled
    // to the end.
    EXPECT_TRUE(row3.ScreenRect().Contains({900, 790})) << "scrolled up into sight";
    Key(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"List/Viewport/Content/Row3"});
    Key(Key::Tab, true);
    // From "Row3" by way of "Row2", which is itself out of step with the screen position it had
    // before scrolling.
    Key(Key::Tab, true);
    EXPECT_EQ(Focus(), rows + "1");
    Key(Key::Tab, true);
    EXPECT_EQ(Focus(), "Menu/Canvas/Bottom") << "the list stands right of the bottom button";
}

}  // namespace
}  // namespace gsd
