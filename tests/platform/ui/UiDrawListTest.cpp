/*
 * Checks how a laid-out scene becomes a flat list of images and texts to draw. A test loads a
 * scene as XML, changes a component or an object, calls CollectDrawList and reads the items by
 * index, so the indices depend on the drawing order that the first test fixes. A change made after
 * a collection shows up only once the list is collected again. The last test checks the
 * aspect-ratio arithmetic alone, without a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiSelectables.h"
#include "tests/platform/ui/UiSceneFixture.h"

namespace gsd {
namespace {

class UiDrawListTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="Bg"><Image texture="bg_menu" color="#808080"/></Object>
                <Object name="Panel" anchor="0 1" pivot="0 1" sizeDelta="400 200">
                  <Object name="Button" anchor="0 1" pivot="0 1" sizeDelta="200 100">
                    <Image texture="button" color="#FFFFFF"/><Button/>
                    <Object name="Text"><Text fontSize="30" alignment="MiddleCenter" color="#000000"><![CDATA[<b>Play</b> now]]></Text></Object>
                  </Object>
                  <Object name="Hidden" active="false"><Image texture="never"/></Object>
                  <Object name="Icon" anchor="1 1" pivot="1 1" sizeDelta="50 50"><Image texture="icon" preserveAspect="true"/></Object>
                  <Object name="Empty"><Text/></Object>
                </Object>)");
        // Collected here so that a test can read the list at once; one that alters the tree has to
        // collect again.
        tree.CollectDrawList(list);
    }
    std::vector<std::string> Drawn() const {
        std::vector<std::string> names;
        for (const UiDrawItem& item : list.Items()) {
            names.push_back(item.object->Name() + (item.type == UiDrawItem::Type::Text ? ":text" : ":image"));
        }
        return names;
    }
    UiDrawList list;
};

// Hidden is missing because it is inactive, and Empty because its text has no content. The bold
// tag splits "Play now" into two runs, so a run carries one style and no markup.
TEST_F(UiDrawListTest, VisibleGraphicsComeParentFirstInChildOrder) {
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Bg:image", "Button:image", "Text:text", "Icon:image"}));
    const UiDrawItem& button = list.Items()[1];
    EXPECT_EQ(*button.texture, "button");
    EXPECT_EQ(button.rect, (UiRect{0, 0, 200, 100}));
    EXPECT_EQ(button.clip, (UiRect{0, 0, 1000, 800}));
    const UiDrawItem& text = list.Items()[2];
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.runs[0], (UiTextRun{"Play", true}));
    EXPECT_EQ(text.runs[1].text, " now");
    EXPECT_EQ(text.fontSize, 30.0f);
    EXPECT_EQ(text.alignment, UiAlignment::MiddleCenter);
    EXPECT_TRUE(list.Items()[3].preserveAspect);
}

TEST_F(UiDrawListTest, ANonInteractableButtonDrawsDimmed) {
    At("Panel/Button").Require<UiButton>().SetInteractable(false);
    tree.CollectDrawList(list);
    EXPECT_EQ(list.Items()[1].color, (UiColor{1, 1, 1, 1} * UI_DISABLED_TINT));
    EXPECT_EQ(list.Items()[2].color, (UiColor{0, 0, 0, 1})) << "only the button's own graphic";
}

// The button's image is white, so its drawn colour equals the tint itself. The last case has the
// pointer over a button that is not interactable, and there the disabled tint wins over the
// highlight.
TEST_F(UiDrawListTest, AButtonTintsItsGraphicForThePointerOverItOrPressingIt) {
    using State = UiSelectable::PointerState;
    UiButton& button = At("Panel/Button").Require<UiButton>();
    const struct {
        State state;
        bool interactable;
        UiColor tint;
    } cases[] = {{State::Away, true, {1, 1, 1, 1}},
                 {State::Over, true, UI_HIGHLIGHTED_TINT},
                 {State::Down, true, UI_PRESSED_TINT},
                 {State::Over, false, UI_DISABLED_TINT}};
    for (const auto& c : cases) {
        button.SetPointerState(c.state);
        button.SetInteractable(c.interactable);
        tree.CollectDrawList(list);
        EXPECT_EQ(list.Items()[1].color, c.tint) << static_cast<int>(c.state);
        EXPECT_EQ(list.Items()[2].color, (UiColor{0, 0, 0, 1})) << "its label keeps its colour";
    }
    EXPECT_GT(UI_HIGHLIGHTED_TINT.r, 1.0f) << "brighter under the mouse";
    EXPECT_LT(UI_PRESSED_TINT.r, 1.0f) << "darker while pressed";
}

class UiDrawListTargetTest : public UiSceneFixture {};

// With targetGraphic set, the tint goes to the named child and the button's own image, here a
// frame, keeps its colour. Parent-first order makes the frame item 0, the face item 1 and the
// label item 2.
TEST_F(UiDrawListTargetTest, AFramedButtonShowsItsStateOnTheGraphicItNames) {
    Load(R"(<Object name="Framed" anchor="0 1" pivot="0 1" sizeDelta="200 100">
                    <Image color="#8FB3D1"/><Button targetGraphic="Face"/>
                    <Object name="Face" offsetMin="5 5" offsetMax="-5 -5"><Image color="#204060"/></Object>
                    <Object name="Label"><Text color="#FFFFFF">Go</Text></Object>
                  </Object>)");
    At("Framed").Require<UiButton>().SetPointerState(UiSelectable::PointerState::Down);
    UiDrawList list;
    tree.CollectDrawList(list);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.Items()[0].color, *ParseUiColor("#8FB3D1")) << "the frame stays";
    EXPECT_EQ(list.Items()[1].color, *ParseUiColor("#204060") * UI_PRESSED_TINT) << "the face darkens";
    EXPECT_EQ(list.Items()[2].color, (UiColor{1, 1, 1, 1}));
}

// The list is emptied but keeps its buffer: without Icon three of the four items remain, at the
// same address as before. Appending to the old items instead would give seven.
TEST_F(UiDrawListTest, CollectingAgainReusesTheStorage) {
    const UiDrawItem* first = list.Items().data();
    At("Panel/Icon").SetActive(false);
    tree.CollectDrawList(list);
    EXPECT_EQ(list.Items().data(), first);
    EXPECT_EQ(list.Items().size(), 3u);
}

// The smaller of the two ratios sets the scale, and the slack on the other axis is halved. For 50
// x 50 in 200 x 100 the ratios are 4 and 2, so the result is 100 x 100 with (200 - 100) / 2 = 50
// on the left. In the second case the scale is 0.5 and y is 10 + (300 - 50) / 2 = 135.
TEST(UiDrawListGeometryTest, FitPreservingAspectCentresTheLargestFit) {
    EXPECT_EQ(UiFitPreservingAspect({0, 0, 200, 100}, 50, 50), (UiRect{50, 0, 100, 100}));
    EXPECT_EQ(UiFitPreservingAspect({10, 10, 100, 300}, 200, 100), (UiRect{10, 135, 100, 50}));
    EXPECT_EQ(UiFitPreservingAspect({0, 0, 100, 100}, 0, 10), (UiRect{0, 0, 100, 100})) << "unknown size: stretch";
}

}  // namespace
}  // namespace gsd
