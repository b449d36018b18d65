/*
 * Feeds hand-made pointer states into GUI passes and checks which button reports a press, what the
 * draw list holds afterwards and whether a pass counts as changed. A pass is BeginPass, the
 * control calls and EndPass. One Gui has to live through several passes, because a press begun in
 * one is reported in a later one. GuiPasses plays such sequences from a table of controls, while
 * the draw list tests call Gui directly and read the items after EndPass. The last test goes
 * through a Scene, whose components draw in OnGUI.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/gui/Gui.h"

namespace gsd {
namespace {

// The pointer is present in every state made here; the hover test builds its own for an absent
// one. pressed and released mark the single pass in which the button changes, while down also
// holds in between.
GuiPointer PointerAt(Vector2 p, bool down, bool pressed, bool released, bool canceled = false) {
    return GuiPointer{true, down, pressed, released, canceled, p};
}

// Runs GUI passes by hand and records which buttons report a press in each.
class GuiPasses {
public:
    struct Control {
        std::string name;
        UiRect rect;
        // The lower value lies on top: 1 covers 2.
        int depth = 0;
        bool enabled = true;
    };

    explicit GuiPasses(std::vector<Control> controls) : mControls(std::move(controls)) {}

    // Calls the controls in table order. Depth and enabled are set before each Button, so no
    // control inherits them from the one before.
    std::vector<std::string> Pass(const GuiPointer& pointer) {
        std::vector<std::string> pressed;
        mGui.BeginPass(pointer);
        for (const Control& c : mControls) {
            mGui.depth = c.depth;
            mGui.enabled = c.enabled;
            if (mGui.Button(c.rect, c.name)) pressed.push_back(c.name);
        }
        mGui.EndPass();
        return pressed;
    }

    // A pass with the pointer resting, one pressing at `p`, one releasing at `releaseAt`.
    std::vector<std::vector<std::string>> Click(Vector2 p, std::optional<Vector2> releaseAt = std::nullopt) {
        const Vector2 up = releaseAt.value_or(p);
        // Elements of a braced list are evaluated from left to right, so the passes run in this
        // order and the last entry is the release.
        return {Pass(PointerAt(p, false, false, false)), Pass(PointerAt(p, true, true, false)),
                Pass(PointerAt(up, false, false, true))};
    }

    // Lets a test change the controls between two passes, in the middle of a press.
    std::vector<Control>& Controls() { return mControls; }
    Gui& GetGui() { return mGui; }

private:
    Gui mGui;
    std::vector<Control> mControls;
};

using Passes = std::vector<std::vector<std::string>>;

struct PressCase {
    const char* what;
    std::vector<GuiPasses::Control> controls;
    Vector2 point;
    std::vector<std::string> pressed;  // in the release pass
};

// GoogleTest finds this by argument-dependent lookup and prints the description instead of the raw
// bytes.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.what; }

class GuiPressRule : public testing::TestWithParam<PressCase> {};

TEST_P(GuiPressRule, TopmostEnabledButtonUnderThePointerTakesThePressOnRelease) {
    const PressCase& c = GetParam();
    GuiPasses passes(c.controls);
    const Passes result = passes.Click(c.point);
    EXPECT_TRUE(result[0].empty()) << c.what;
    EXPECT_TRUE(result[1].empty()) << c.what << ": a press reports on release, not on touch";
    EXPECT_EQ(result[2], c.pressed) << c.what;
}

const UiRect kBig{0, 0, 100, 100};
const UiRect kSmall{40, 40, 20, 20};

// In some cases the loser is called first: "under" at depth 2 must answer false before "top" at
// depth 1 has been called in that pass, so the choice has to rest on an earlier pass. kSmall spans
// 40..60, which leaves (60, 60) outside. Test names may not contain the spaces of the
// descriptions, so they are made from the index.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiPressRule,
    testing::Values(
        PressCase{"lower depth wins though called first", {{"top", kSmall, 1}, {"under", kBig, 2}}, {50, 50}, {"top"}},
        PressCase{"lower depth wins when called last", {{"under", kBig, 2}, {"top", kSmall, 1}}, {50, 50}, {"top"}},
        PressCase{"equal depth: the later call lies on top", {{"first", kBig, 1}, {"second", kSmall, 1}}, {50, 50},
                  {"second"}},
        PressCase{"a disabled button lets the press through",
                  {{"under", kBig, 2}, {"top", kSmall, 1, false}}, {50, 50}, {"under"}},
        PressCase{"outside the top button the one below gets it", {{"under", kBig, 2}, {"top", kSmall, 1}}, {10, 10},
                  {"under"}},
        PressCase{"nothing under the pointer", {{"only", kSmall, 0}}, {5, 5}, {}},
        PressCase{"disabled alone presses nothing", {{"off", kBig, 0, false}}, {50, 50}, {}},
        PressCase{"right and bottom edges are outside", {{"only", kSmall, 0}}, {60, 60}, {}},
        PressCase{"twins at one place: the later one", {{"a", kSmall, 0}, {"b", kSmall, 0}}, {50, 50}, {"b"}}),
    [](const testing::TestParamInfo<PressCase>& param) { return "Case" + std::to_string(param.index); });

TEST(GuiPressTest, APressIsReportedInOnePassOnly) {
    GuiPasses passes({{"ok", kBig, 0}});
    passes.Click({50, 50});
    // The pointer still rests on the button, so a press that was not cleared would be reported
    // again here.
    EXPECT_TRUE(passes.Pass(PointerAt({50, 50}, false, false, false)).empty());
    EXPECT_TRUE(passes.Pass(PointerAt({50, 50}, false, false, false)).empty());
}

TEST(GuiPressTest, ReleasingAwayFromTheButtonOrCancellingPressesNothing) {
    GuiPasses away({{"ok", kSmall, 0}, {"other", {0, 0, 10, 10}, 0}});
    // The press begins on "ok" and is lifted at (5, 5), inside the 0..10 square of "other".
    // Neither may report it.
    EXPECT_TRUE(away.Click({50, 50}, Vector2{5, 5})[2].empty()) << "released over another button";

    GuiPasses canceled({{"ok", kBig, 0}});
    canceled.Pass(PointerAt({50, 50}, false, false, false));
    canceled.Pass(PointerAt({50, 50}, true, true, false));
    // Cancelling comes without the released flag and ends the hold with no click.
    EXPECT_TRUE(canceled.Pass(PointerAt({50, 50}, false, false, false, true)).empty());
}

TEST(GuiPressTest, AButtonDisabledBeforeTheReleaseIsNotPressed) {
    GuiPasses passes({{"fire", kBig, 0}});
    passes.Pass(PointerAt({50, 50}, false, false, false));
    passes.Pass(PointerAt({50, 50}, true, true, false));
    // The button was enabled when touched; its state in the release pass decides.
    passes.Controls()[0].enabled = false;
    EXPECT_TRUE(passes.Pass(PointerAt({50, 50}, false, false, true)).empty());
}

TEST(GuiPressTest, ButtonsDrawnBeforeTheTargetDoNotShiftIt) {
    // A button that appears between press and release must not steal or lose the press.
    GuiPasses passes({{"target", kSmall, 1}});
    passes.Pass(PointerAt({50, 50}, false, false, false));
    passes.Pass(PointerAt({50, 50}, true, true, false));
    // The target moves from the first call to the second, so a press remembered by call number
    // alone would miss it. The new button is far from the pointer and cannot win by position.
    passes.Controls().insert(passes.Controls().begin(), GuiPasses::Control{"new", {200, 200, 10, 10}, 1});
    EXPECT_EQ(passes.Pass(PointerAt({50, 50}, false, false, true)), std::vector<std::string>{"target"});
}

TEST(GuiHoverTest, HoverStyleOnlyForAnEnabledButtonUnderThePointer) {
    const Texture normal{"normal"}, hover{"hover"};
    GuiStyle style;
    style.normal.background = &normal;
    style.hover.background = &hover;
    struct Case {
        Vector2 pointer;
        bool present;
        bool enabled;
        const Texture* expected;
    };
    // x 150 is outside kBig's 0..100. The last case has a position on the button but no pointer
    // present, which must not count as hovering.
    for (const Case& c : {Case{{50, 50}, true, true, &hover}, Case{{150, 50}, true, true, &normal},
                          Case{{50, 50}, true, false, &normal}, Case{{50, 50}, false, true, &normal}}) {
        Gui gui;
        gui.BeginPass(GuiPointer{c.present, false, false, false, false, c.pointer});
        gui.enabled = c.enabled;
        gui.Button(kBig, "", style);
        gui.EndPass();
        const GuiDrawItem& item = gui.DrawList().Items().at(0);
        // Textures are compared by address, so they are declared ahead of the loop and outlive
        // each Gui.
        EXPECT_EQ(item.background, c.expected) << c.pointer.x << " enabled " << c.enabled;
        EXPECT_EQ(item.hover, c.expected == &hover);
    }
}

TEST(GuiDrawListTest, TintAndEnabledGiveTheThreeDrawingModes) {
    struct Case {
        const char* mode;
        float alpha;
        bool enabled;
        float opacity;
    };
    // Disabling halves the alpha: 0.7 * 0.5 = 0.35, and 2.0 * 0.5 = 1, which is how a disabled
    // button is drawn at full strength.
    for (const Case& c : {Case{"active", 1.0f, true, 1.0f}, Case{"passive", 2.0f, false, 1.0f},
                          Case{"dimmed", 0.7f, false, 0.35f}, Case{"plain disabled", 1.0f, false, 0.5f}}) {
        Gui gui;
        gui.BeginPass({});
        gui.color.a = c.alpha;
        gui.enabled = c.enabled;
        gui.Button(kBig, "x");
        gui.EndPass();
        const GuiDrawItem& item = gui.DrawList().Items().at(0);
        // The item keeps the alpha as it was set, even above 1; the halving shows only in Opacity.
        EXPECT_FLOAT_EQ(item.tint.a, c.alpha) << c.mode;
        EXPECT_EQ(item.enabled, c.enabled) << c.mode;
        EXPECT_NEAR(item.Opacity(), c.opacity, 1e-6) << c.mode;
    }
}

TEST(GuiDrawListTest, PaintsHigherDepthFirstAndKeepsCallOrderWithinADepth) {
    const Texture a{"a"}, b{"b"}, c{"c"}, d{"d"};
    Gui gui;
    gui.BeginPass({});
    gui.depth = 1;
    gui.DrawTexture(kBig, &a);
    gui.depth = 2;
    gui.DrawTexture(kBig, &b);
    gui.DrawTexture(kBig, &c);
    gui.depth = 1;
    gui.Label(kBig, "d");
    gui.DrawTexture(kBig, &d);
    gui.EndPass();
    std::vector<std::string> painted;
    // An item without an image is the label, known by its text. Depth 2 holds b and c, depth 1
    // holds a, the label and the texture d, which gives b, c, a, d, d.
    for (const GuiDrawItem& item : gui.DrawList().Items())
        painted.push_back(item.image ? item.image->name : item.text);
    EXPECT_EQ(painted, (std::vector<std::string>{"b", "c", "a", "d", "d"}));
}

TEST(GuiDrawListTest, PictureButtonKeepsThePictureProportions) {
    const Texture wide{"wide", 200, 100};
    Gui gui;
    gui.BeginPass({});
    gui.Button(UiRect{0, 0, 100, 100}, &wide);
    gui.DrawTexture(UiRect{0, 0, 100, 100}, &wide);
    gui.EndPass();
    // Fitting 200 x 100 into a width of 100 halves it to 100 x 50, and (100 - 50) / 2 = 25 centres
    // it.
    EXPECT_EQ(gui.DrawList().Items()[0].imageRect, (UiRect{0, 25, 100, 50}));
    EXPECT_EQ(gui.DrawList().Items()[1].imageRect, (UiRect{0, 0, 100, 100})) << "DrawTexture stretches";
}

TEST(GuiDrawListTest, ChangeIsSeenOnlyWhenSomethingDrawnDiffers) {
    Gui gui;
    std::string clock = "Time: 00:01";
    // The text is captured by reference, so each pass draws its value at that moment.
    const auto pass = [&] {
        gui.BeginPass({});
        gui.Label(kBig, clock);
        gui.Button(kSmall, "Start");
        gui.EndPass();
        return gui.LastPassChanged();
    };
    // The first pass has no earlier one to match and counts as changed.
    EXPECT_TRUE(pass());
    EXPECT_FALSE(pass());
    clock = "Time: 00:02";
    EXPECT_TRUE(pass());
    EXPECT_FALSE(pass());
}

// Draws one button per frame through the scene and counts its presses; the second component
// leaves its GUI state changed, which must not reach the next component.
class StartButton : public Component {
public:
    int presses = 0;
    bool sawDefaultState = true;

protected:
    void OnGUI() override {
        Gui& gui = GetScene().GetGui();
        // Once false it stays false, so a single frame with leftover state is still seen at the
        // end.
        sawDefaultState = sawDefaultState && gui.enabled && gui.depth == 0 && gui.color == UiColor{};
        if (gui.Button(kRect, "Start")) ++presses;
    }

public:
    static constexpr UiRect kRect{300, 600, 120, 60};
};

class StateChanger : public Component {
protected:
    void OnGUI() override {
        Gui& gui = GetScene().GetGui();
        gui.enabled = false;
        gui.depth = 7;
        gui.color.a = 0.2f;
    }
};

TEST(GuiSceneTest, AnInjectedTapPressesTheButtonOnceAndStateIsResetPerComponent) {
    Scene scene;
    // Added ahead of StartButton, so that values it leaves behind would show in the button's check
    // of the defaults.
    scene.AddComponent<StateChanger>();
    StartButton& button = scene.AddComponent<StartButton>();
    // The button has to be drawn once before the draw list can tell where it is.
    scene.Step(0.02f);
    const GuiDrawItem* drawn = scene.GetGui().DrawList().FindButton("Start");
    ASSERT_NE(drawn, nullptr);
    // The item belongs to the scene's draw list, so its rectangle is read before the next step
    // draws again.
    scene.GetInput().Injector().Press(drawn->rect);
    // More frames than a touch and a lift need, so a repeated press would raise the count above 1.
    for (int i = 0; i < 5; ++i) scene.Step(0.02f);
    EXPECT_EQ(button.presses, 1);
    EXPECT_TRUE(button.sawDefaultState);
}

}  // namespace
}  // namespace gsd
