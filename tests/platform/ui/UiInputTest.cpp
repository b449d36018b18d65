/*
 * Drives buttons, toggles, text fields and scroll views through the same input object, either by a
 * point on the screen or by an object's path. Each of the first three fixtures loads a scene and
 * attaches listeners that append to a vector, so a test can compare which events came and in what
 * order. Points count from the top-left corner with y downwards, while positions in the scene XML
 * have y upwards. Hit tests work on the rectangles of a layout, so a test that shows a panel lays
 * the tree out again before tapping it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "tests/platform/ui/UiSceneFixture.h"

namespace gsd {
namespace {

// A menu of three buttons on a 1000 x 800 screen with a dialog that can cover it.
class UiClickTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="MainMenuPanel">
                  <Object name="Menu" anchor="0 1" pivot="0 1" sizeDelta="300 300">
                    <Object name="Singleplayer" anchor="0 1" pivot="0 1" sizeDelta="300 100">
                      <Image/><Button/>
                      <Object name="Text"><Text>Single player</Text></Object>
                    </Object>
                    <Object name="Settings" anchor="0 1" pivot="0 1" anchoredPosition="0 -100" sizeDelta="300 100">
                      <Image/><Button interactable="false"/>
                    </Object>
                    <Object name="Hidden" active="false" anchor="0 1" pivot="0 1" sizeDelta="300 100"><Button/></Object>
                    <Object name="Label" anchor="0 0" pivot="0 0" sizeDelta="300 50"><Text>not a button</Text></Object>
                  </Object>
                </Object>
                <Object name="QuitGamePanel" active="false">
                  <Image color="#00000080"/>
                  <Object name="Dialog">
                    <Object name="Buttons">
                      <Object name="PositiveButton" anchor="1 0" pivot="1 0" sizeDelta="100 100"><Image/><Button/></Object>
                    </Object>
                  </Object>
                </Object>
                <Object name="Copies" active="false">
                  <Object name="Row"><Object name="Go"><Button/></Object></Object>
                  <Object name="Row"><Object name="Go"><Button/></Object></Object>
                </Object>)");
        // Listeners also go on buttons that start out inactive or not interactable, so that a
        // press that wrongly got through would be recorded. The lambda may keep the path pointer
        // because it points to a string literal, which outlives the loop.
        for (const char* path : {"MainMenuPanel/Menu/Singleplayer", "MainMenuPanel/Menu/Settings",
                                 "MainMenuPanel/Menu/Hidden", "QuitGamePanel/Dialog/Buttons/PositiveButton"}) {
            At(path).Require<UiButton>().OnClick().AddListener([this, path] { clicked.push_back(path); });
        }
    }
    std::vector<std::string> clicked;
};

TEST_F(UiClickTest, ClickPressesAnActiveInteractableButtonOnce) {
    const UiStatus status = input.Click("MainMenuPanel/Menu/Singleplayer");
    ASSERT_TRUE(status) << status.Error();
    EXPECT_EQ(clicked, (std::vector<std::string>{"MainMenuPanel/Menu/Singleplayer"}));
}

// Copies is switched on first so that Row/Go has two active matches, which Click refuses instead
// of picking one. The Hidden button is inactive itself, whereas PositiveButton is refused because
// of an ancestor's state.
TEST_F(UiClickTest, ClickRefusesWithAReason) {
    At("Copies").SetActive(true);
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"MainMenuPanel/Menu/Multiplayer", "no scene object at that path"},
        {"Menu/Singleplayer/", "no scene object at that path"},
        {"", "the path is empty"},
        {"MainMenuPanel/Menu/Hidden", "it is inactive"},
        {"QuitGamePanel/Dialog/Buttons/PositiveButton", "it is inactive"},  // its panel is hidden
        {"MainMenuPanel/Menu/Settings", "it is not interactable"},
        {"MainMenuPanel/Menu/Label", "it has no button or toggle"},
        {"Row/Go", "2 active scene objects match that path"},
    };
    for (const auto& c : cases) {
        const UiStatus status = input.Click(c.path);
        ASSERT_FALSE(status) << c.path;
        EXPECT_EQ(status.Error(), "cannot click \"" + std::string(c.path) + "\": " + c.reason);
    }
    // A refusal has to come before any listener runs, so none of the eight attempts may leave a
    // trace.
    EXPECT_TRUE(clicked.empty());
}

// A path matches from any depth, so Menu/Singleplayer finds the button below MainMenuPanel. With
// the first Row switched off, Row/Go has one active match left and is no longer ambiguous.
TEST_F(UiClickTest, ClickPathMayStartAtAnyObjectAndPrefersTheActiveMatch) {
    At("Copies").SetActive(true);
    At("Copies/Row").SetActive(false);
    int second = 0;
    // Child counts from zero, so this is the second Row; it is reached by index because both rows
    // share a name and At has just resolved that name to the first.
    At("Copies").Child(1).Require("Go").Require<UiButton>().OnClick().AddListener([&] { ++second; });
    EXPECT_TRUE(input.Click("Row/Go"));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(input.Click("Menu/Singleplayer"));
    EXPECT_EQ(clicked.size(), 1u);
}

// The point lies in the 300 x 100 button at the top left and also in its text child, which is
// drawn above it. The hit test still has to return the button's object, not the label's.
TEST_F(UiClickTest, TapHitsTheButtonUnderThePointThroughItsLabel) {
    EXPECT_EQ(input.HitTest({150, 50}), &At("MainMenuPanel/Menu/Singleplayer")) << "the label passes the press on";
    EXPECT_TRUE(input.Tap({150, 50}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"MainMenuPanel/Menu/Singleplayer"}));
}

// Settings is moved down by 100, so it spans y 100 to 200 and the first point is its middle. The
// point at 600, 600 lies outside the 300 x 300 menu altogether.
TEST_F(UiClickTest, TapOnADisabledButtonOrEmptySpaceDoesNothing) {
    EXPECT_EQ(input.HitTest({150, 150}), nullptr) << "Settings is not interactable";
    EXPECT_FALSE(input.Tap({150, 150}));
    EXPECT_FALSE(input.Tap({600, 600}));
    EXPECT_TRUE(clicked.empty());
}

// The panel's own image fills the screen and takes the press at 150, 50, so Tap returns false and
// the button beneath is not reached. PositiveButton sits in the bottom-right corner, spanning x
// 900 to 1000 and y 700 to 800, and is hit at its centre.
TEST_F(UiClickTest, ADialogOnTopSwallowsPressesOutsideItsButtons) {
    At("QuitGamePanel").SetActive(true);
    tree.Layout(1000, 800);
    EXPECT_FALSE(input.Tap({150, 50})) << "the backdrop covers the menu";
    EXPECT_TRUE(input.Tap({950, 750}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"QuitGamePanel/Dialog/Buttons/PositiveButton"}));
}

// An object with no text of its own is read through its label, so a button gives its caption.
// Settings has an image and a button but no text anywhere, which is an error and not an empty
// string.
TEST_F(UiClickTest, ReadTextFindsOwnTextLabelsAndTheOneActiveObjectOfAName) {
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"MainMenuPanel/Menu/Singleplayer/Text", "Single player"},
        {"MainMenuPanel/Menu/Singleplayer", "Single player"},  // a button's label
        {"Label", "not a button"},
    };
    for (const auto& c : cases) {
        const UiResult<std::string> text = tree.ReadText(c.path);
        ASSERT_TRUE(text) << text.Error();
        EXPECT_EQ(text.Value(), c.text) << c.path;
    }
    EXPECT_EQ(tree.ReadText("MainMenuPanel/Menu/Settings").Error(),
              "cannot read the text of \"MainMenuPanel/Menu/Settings\": it has no text");
    EXPECT_EQ(tree.ReadText("Nothing").Error(), "cannot read the text of \"Nothing\": no scene object at that path");
}

// The two colours lie side by side, at x 0 to 100 and 100 to 200 along the top, and Sound is in
// the bottom-left corner at y 700 to 800. Sound is not below the object with the ToggleGroup and
// so belongs to no group.
class UiToggleTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="ColorGroup"><ToggleGroup/>
                  <Object name="Color1" anchor="0 1" pivot="0 1" sizeDelta="100 100"><Toggle isOn="true" graphic="Mark"/>
                    <Object name="Mark"><Image/></Object></Object>
                  <Object name="Color2" anchor="0 1" pivot="0 1" anchoredPosition="100 0" sizeDelta="100 100"><Toggle graphic="Mark"/>
                    <Object name="Mark"><Image/></Object></Object>
                </Object>
                <Object name="Sound" anchor="0 0" pivot="0 0" sizeDelta="100 100"><Toggle isOn="true"/></Object>)");
        for (const char* path : {"ColorGroup/Color1", "ColorGroup/Color2", "Sound"}) {
            At(path).Require<UiToggle>().OnValueChanged().AddListener(
                [this, path](bool on) { changes.push_back(std::string(path) + (on ? " on" : " off")); });
        }
    }
    UiToggle& Toggle(const char* path) { return At(path).Require<UiToggle>(); }
    std::vector<std::string> changes;
};

// The order of the two events matters: a listener told that Color2 is on can rely on Color1 having
// been reported off already.
TEST_F(UiToggleTest, SwitchingOneOnSwitchesTheRestOfItsGroupOffFirst) {
    EXPECT_TRUE(input.Tap({150, 50}));
    EXPECT_TRUE(Toggle("ColorGroup/Color2").IsOn());
    EXPECT_FALSE(Toggle("ColorGroup/Color1").IsOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"ColorGroup/Color1 off", "ColorGroup/Color2 on"}));
    EXPECT_TRUE(Toggle("Sound").IsOn()) << "outside the group";
}

// The press counts as handled, so Tap returns true, yet it raises no event because the state stays
// the same. The rule that one toggle remains on binds presses only: SetIsOn can leave the group
// with none on, and that is the one change recorded.
TEST_F(UiToggleTest, TheLastOnToggleOfAGroupStaysOnWhenPressedButCodeMaySwitchItOff) {
    EXPECT_TRUE(input.Tap({50, 50}));
    EXPECT_TRUE(Toggle("ColorGroup/Color1").IsOn());
    Toggle("ColorGroup/Color1").SetIsOn(false);
    EXPECT_FALSE(Toggle("ColorGroup/Color1").IsOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"ColorGroup/Color1 off"}));
}

TEST_F(UiToggleTest, AToggleOutsideAGroupFlipsAndANonInteractableOneIgnoresPresses) {
    EXPECT_TRUE(input.Tap({50, 750}));
    EXPECT_FALSE(Toggle("Sound").IsOn());
    Toggle("Sound").SetInteractable(false);
    EXPECT_FALSE(input.Tap({50, 750}));
    EXPECT_FALSE(Toggle("Sound").IsOn());
}

// A click by path goes through the group's rule as well, so Color1 is reported off before Color2
// is on. A refused click gives a reason, where a tap gives just false.
TEST_F(UiToggleTest, ClickByPathPressesAToggleAsATapWould) {
    EXPECT_TRUE(input.Click("Sound"));
    EXPECT_FALSE(Toggle("Sound").IsOn());
    EXPECT_TRUE(input.Click("ColorGroup/Color2"));
    EXPECT_EQ(changes, (std::vector<std::string>{"Sound off", "ColorGroup/Color1 off", "ColorGroup/Color2 on"}));
    Toggle("Sound").SetInteractable(false);
    EXPECT_EQ(input.Click("Sound").Error(), "cannot click \"Sound\": it is not interactable");
    EXPECT_FALSE(Toggle("Sound").IsOn());
}

// Color2 is off, so its Mark is left out. Sound is on but has no graphic to draw. Full paths are
// compared because both marks have the same name.
TEST_F(UiToggleTest, TheGraphicOfAToggleThatIsOffIsNotDrawn) {
    UiDrawList list;
    tree.CollectDrawList(list);
    std::vector<std::string> drawn;
    for (const UiDrawItem& item : list.Items()) drawn.push_back(item.object->Path());
    EXPECT_EQ(drawn, (std::vector<std::string>{"ColorGroup/Color1/Mark"}));
}

// The field has two text children: Hint, named as the placeholder, is shown while the field is
// empty, and Text displays what the field holds.
class UiInputFieldTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="Feedback">
                  <Object name="Name" anchor="0 1" pivot="0 1" sizeDelta="300 100">
                    <Image/><InputField characterLimit="5" placeholder="Hint"/>
                    <Object name="Hint"><Text>Enter message...</Text></Object>
                    <Object name="Text"><Text/></Object>
                  </Object>
                  <Object name="Send" anchor="0 1" pivot="0 1" anchoredPosition="0 -200" sizeDelta="300 100"><Image/><Button/></Object>
                </Object>)");
        Field().OnValueChanged().AddListener([this](const std::string& text) { events.push_back("changed " + text); });
        Field().OnEndEdit().AddListener([this](const std::string& text) { events.push_back("end " + text); });
    }
    UiInputField& Field() { return At("Feedback/Name").Require<UiInputField>(); }
    std::string Shown() { return At("Feedback/Name/Text").Require<UiText>().Text(); }
    std::vector<std::string> events;
};

// After "Ann" there is room for two more characters, so of "a<b>" only "a<" is kept. A Type call
// raises one change event however many characters it brings. The last tap lands on Send, at y 200
// to 300, which takes the focus away and raises the end event; the "x" typed afterwards goes
// nowhere.
TEST_F(UiInputFieldTest, TapFocusesTypingFillsAndTappingElsewhereEndsTheEdit) {
    EXPECT_TRUE(At("Feedback/Name/Hint").ActiveSelf());
    EXPECT_TRUE(input.Tap({10, 10}));
    ASSERT_EQ(input.FocusedField(), &Field());
    input.Type("Ann");
    input.Type("a<b>");  // the limit keeps five characters; the tag is shown as typed
    EXPECT_EQ(Field().Text(), "Anna<");
    EXPECT_EQ(Shown(), "Anna<");
    EXPECT_FALSE(At("Feedback/Name/Text").Require<UiText>().RichText());
    EXPECT_FALSE(At("Feedback/Name/Hint").ActiveSelf());
    EXPECT_TRUE(input.Tap({10, 210}));
    EXPECT_EQ(input.FocusedField(), nullptr);
    input.Type("x");
    EXPECT_EQ(Field().Text(), "Anna<");
    EXPECT_EQ(events, (std::vector<std::string>{"changed Ann", "changed Anna<", "end Anna<"}));
}

// A limit of 0 means no limit. A minus is kept only at the start and a decimal field keeps only
// its first point, so "-1.2.5" becomes "-1.25". Rejected characters do not use up the limit: the
// Pin case drops the "a" and still collects four digits. Masks have one asterisk per character, so
// "sécret" gives six although it takes seven bytes in UTF-8.
TEST_F(UiInputFieldTest, ContentTypesAndLimitsFilterWhatIsTyped) {
    using Type = UiInputField::ContentType;
    const struct {
        Type type;
        std::size_t limit;
        const char* typed;
        const char* kept;
        const char* shown;
    } cases[] = {
        {Type::Standard, 0, "héllo wörld", "héllo wörld", "héllo wörld"},
        {Type::Standard, 3, "añob", "año", "año"},  // the limit counts characters, not bytes
        {Type::Standard, 0, "a\nb\tc", "abc", "abc"},
        {Type::IntegerNumber, 0, "-12-3.4x", "-1234", "-1234"},
        {Type::DecimalNumber, 0, "-1.2.5", "-1.25", "-1.25"},
        {Type::Alphanumeric, 0, "ab_c9 é", "abc9", "abc9"},
        {Type::Pin, 4, "12a345", "1234", "****"},
        {Type::Password, 0, "sécret", "sécret", "******"},
        {Type::Standard, 0, "ok\xff\xc3", "ok", "ok"},  // malformed UTF-8 is dropped
    };
    for (const auto& c : cases) {
        // Append adds to what is there, so the field is emptied first to keep one case's text out
        // of the next.
        Field().SetText("");
        Field().SetCharacterLimit(c.limit);
        Field().SetContentType(c.type);
        Field().Append(c.typed);
        EXPECT_EQ(Field().Text(), c.kept) << c.typed;
        EXPECT_EQ(Shown(), c.shown) << c.typed;
    }
}

// What a console or a test reads of a field is what it shows: a password never comes out in clear.
TEST_F(UiInputFieldTest, ReadingTheTextOfAPasswordFieldGivesItsMask) {
    // Lifts the scene's limit of five, which the six characters of this text would exceed.
    Field().SetCharacterLimit(0);
    Field().SetText("sécret");
    EXPECT_EQ(tree.ReadText("Feedback/Name").Value(), "sécret");
    // Changing the type is enough to mask text that is already in the field. ReadText follows what
    // is displayed, while Text() below still returns the real value for the program's own use.
    Field().SetContentType(UiInputField::ContentType::Password);
    EXPECT_EQ(tree.ReadText("Feedback/Name").Value(), "******");
    EXPECT_EQ(tree.ReadText("Feedback/Name/Text").Value(), "******");
    EXPECT_EQ(Field().Text(), "sécret");
}

// "añ" takes three bytes, so removing a single byte would leave a broken character behind. The
// third Backspace meets an empty field and does nothing, and the placeholder is back once the text
// is gone.
TEST_F(UiInputFieldTest, BackspaceRemovesOneWholeCharacter) {
    Field().SetText("añ");
    Field().Backspace();
    EXPECT_EQ(Field().Text(), "a");
    Field().Backspace();
    Field().Backspace();
    EXPECT_EQ(Field().Text(), "");
    EXPECT_TRUE(At("Feedback/Name/Hint").ActiveSelf());
}

// The object switched off is the field's parent, so focus depends on the whole chain of ancestors
// being active. No end of the edit has to be requested first.
TEST_F(UiInputFieldTest, AFieldThatGoesInactiveLosesTheKeyboard) {
    ASSERT_TRUE(input.Tap({10, 10}));
    At("Feedback").SetActive(false);
    EXPECT_EQ(input.FocusedField(), nullptr);
    input.Type("x");
    EXPECT_EQ(Field().Text(), "");
}

// Position 0 is the bottom of the content and 1 the top. The content is 600 high in a view of 200,
// which leaves 400 to scroll, so dragging down by 100 adds 100 / 400 = 0.25. The 1000 that follows
// is cut off at 1. Scroll returns false when nothing moves, whether at the end of the range or
// outside the view.
TEST(UiScrollInputTest, DraggingMovesTheScrollPositionWithinItsRange) {
    UiTree tree;
    UiInput input(tree);
    const UiStatus status = LoadSceneText(tree, R"(<Scene>
        <Object name="Chat" anchor="0 1" pivot="0 1" sizeDelta="400 200"><ScrollView verticalNormalizedPosition="0"/>
          <Object name="Viewport"><Object name="Content" anchorMin="0 1" anchorMax="1 1" pivot="0.5 1" sizeDelta="0 600"/></Object>
        </Object></Scene>)",
                                          "test.xml");
    ASSERT_TRUE(status) << status.Error();
    // There is no fixture here to lay the scene out, and the scroll range comes from the laid-out
    // heights.
    tree.Layout(800, 600);
    UiScrollView& view = tree.Require("Chat").Require<UiScrollView>();
    EXPECT_TRUE(input.Scroll({100, 100}, 100.0f));  // a quarter of the 400 pixels of overflow
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), 0.25f);
    EXPECT_TRUE(input.Scroll({100, 100}, 1000.0f));
    EXPECT_FLOAT_EQ(view.VerticalNormalizedPosition(), 1.0f);
    EXPECT_FALSE(input.Scroll({100, 100}, 10.0f)) << "already at the top";
    EXPECT_FALSE(input.Scroll({600, 500}, -10.0f)) << "outside the view";
}

}  // namespace
}  // namespace gsd
