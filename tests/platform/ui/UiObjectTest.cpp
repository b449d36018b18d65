/*
 * Exercises the object tree that UI scenes are made of: path lookup, name search, active state,
 * cloning, destruction and component slots. Two fixtures load a small XML scene in SetUp, and
 * their tests then reach objects through At, which throws on a wrong path instead of handing back
 * null. One fixture shares a nested menu; the other shares an empty list and a template that tests
 * clone into it. The last test builds a single object by hand and needs no tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "tests/platform/ui/UiSceneFixture.h"

namespace gsd {
namespace {

class UiObjectTest : public UiSceneFixture {
protected:
    void SetUp() override {
        // The duplicate names matter to the lookups below. Two siblings are called "Multiplayer",
        // and only the second holds "Spare"; "Target" exists both inside "Top" and directly under
        // the panel.
        Load(R"(<Object name="MainMenu">
                  <Object name="Canvas">
                    <Object name="MainMenuPanel">
                      <Object name="Menu">
                        <Object name="Multiplayer">
                          <Object name="OnlineGameButton"><Button/></Object>
                          <Object name="WifiButton"><Button/></Object>
                        </Object>
                        <Object name="Multiplayer"><Object name="Spare"/></Object>
                      </Object>
                      <Object name="Top"><Object name="Target"/></Object>
                      <Object name="Target"/>
                    </Object>
                  </Object>
                </Object>)");
    }
};

TEST_F(UiObjectTest, FindFollowsChildNamesTakingTheFirstOfEachName) {
    UiObject& panel = At("MainMenu/Canvas/MainMenuPanel");
    EXPECT_EQ(panel.Find("Menu/Multiplayer/WifiButton")->Name(), "WifiButton");
    EXPECT_EQ(panel.Find(""), &panel);
    EXPECT_EQ(panel.Find("Menu/Multiplayer/Spare"), nullptr) << "the second \"Multiplayer\" is not searched";
    // An empty segment matches no child, so a leading, trailing or doubled slash fails, although a
    // wholly empty path means the object itself. "WifiButton" exists further down, but Find
    // matches one level per segment and does not search deeper.
    for (const char* missing : {"Menu/Nope", "Menu/", "/Menu", "Menu//Multiplayer", "WifiButton"}) {
        EXPECT_EQ(panel.Find(missing), nullptr) << missing;
    }
}

TEST_F(UiObjectTest, RequireNamesTheObjectThePathAndTheFile) {
    try {
        At("MainMenu/Canvas").Require("MainMenuPanel/Menu/Singleplayer");
        // Reached only if Require returns; FAIL ends the test there, so a missing exception cannot
        // pass unnoticed.
        FAIL() << "expected UiMissingObject";
    } catch (const UiMissingObject& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("\"MainMenu/Canvas\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"MainMenuPanel/Menu/Singleplayer\""), std::string::npos) << text;
        // "test.xml" is the file name the fixture passes to the loader. The check stops at the
        // colon, so the line number after it may move when the scene text is edited.
        EXPECT_NE(text.find("test.xml:"), std::string::npos) << text;
    }
    EXPECT_THROW(At("MainMenu").Require<UiButton>(), UiMissingObject);
    try {
        tree.Require("SettingsUI");
        FAIL() << "expected UiMissingObject";
    } catch (const UiMissingObject& error) {
        // At the scene root the message names neither an object path nor a file, so the whole text
        // can be compared.
        EXPECT_EQ(std::string(error.what()), "the scene root has no child at path \"SettingsUI\"");
    }
}

TEST_F(UiObjectTest, FindByNameSearchesDepthFirstInChildOrder) {
    UiObject& panel = At("MainMenu/Canvas/MainMenuPanel");
    // The panel's children are Menu, Top, Target in that order. Depth-first search finishes Top's
    // subtree before it looks at the sibling Target, so "Top/Target" wins; a breadth-first search
    // would return the shallower one.
    EXPECT_EQ(panel.FindByName("Target"), panel.Find("Top/Target")) << "the deeper match comes first in child order";
    EXPECT_EQ(At("MainMenu").FindByName("WifiButton"), panel.Find("Menu/Multiplayer/WifiButton"));
    EXPECT_EQ(panel.FindByName("MainMenuPanel"), nullptr) << "only objects below are searched";
}

TEST_F(UiObjectTest, ActiveInHierarchyNeedsEveryObjectAbove) {
    UiObject& wifi = At("MainMenu/Canvas/MainMenuPanel/Menu/Multiplayer/WifiButton");
    UiObject& menu = At("MainMenu/Canvas/MainMenuPanel/Menu");
    EXPECT_TRUE(wifi.ActiveInHierarchy());
    // Only the ancestor's flag changes. The button keeps its own flag, so switching the menu back
    // on restores it without touching the button.
    menu.SetActive(false);
    EXPECT_TRUE(wifi.ActiveSelf());
    EXPECT_FALSE(wifi.ActiveInHierarchy());
    menu.SetActive(true);
    EXPECT_TRUE(wifi.ActiveInHierarchy());
}

TEST_F(UiObjectTest, PathNamesTheObjectFromItsTopLevelObject) {
    EXPECT_EQ(At("MainMenu/Canvas/MainMenuPanel/Top/Target").Path(), "MainMenu/Canvas/MainMenuPanel/Top/Target");
}

class UiCloneTest : public UiSceneFixture {
protected:
    void SetUp() override {
        Load(R"(<Object name="List"><VerticalLayoutGroup/></Object>
                <Template name="DeviceButton" sizeDelta="0 80">
                  <Button/>
                  <Object name="Name"><Text fontSize="30">device</Text></Object>
                  <Object name="Busy" active="false"><Image texture="spinner"/></Object>
                  <Object name="Field">
                    <InputField/>
                    <Object name="Text"><Text/></Object>
                  </Object>
                </Template>)");
        // Templates are looked up by name apart from the scene's objects, and the tree must
        // outlive this pointer.
        templ = &tree.RequireTemplate("DeviceButton");
    }
    const UiObject* templ = nullptr;
};

TEST_F(UiCloneTest, CloneIsADeepIndependentCopyWithoutListeners) {
    UiObject& list = At("List");
    UiObject& first = Clone(*templ, list);
    int clicks = 0;
    // The listener is added before the second clone is made, so that clone has something it could
    // wrongly inherit.
    first.Require<UiButton>().OnClick().AddListener([&] { ++clicks; });
    // The source here is a live object in the list, not the template, so cloning has to work from
    // either.
    UiObject& second = Clone(first, list);
    ASSERT_EQ(list.ChildCount(), 2u);
    EXPECT_EQ(&list.Child(1), &second) << "appended last";
    EXPECT_EQ(second.Require<UiButton>().OnClick().ListenerCount(), 0u) << "wiring is left to the caller";

    // These edits come after the second clone exists. Anything the two copies shared would show up
    // in the checks on the second one.
    first.SetName("0");
    first.Require("Name").Require<UiText>().SetText("Anna's phone");
    first.Require("Busy").SetActive(true);
    // An input field writes its text into a label object it refers to. In a clone that reference
    // has to point at the clone's own "Field/Text"; if it still pointed at the source's label,
    // "typed" would land in the wrong object.
    first.Require("Field").Require<UiInputField>().SetText("typed");

    EXPECT_EQ(second.Name(), "DeviceButton");
    EXPECT_EQ(second.Require("Name").Require<UiText>().Text(), "device");
    EXPECT_EQ(second.Require("Name").Require<UiText>().FontSize(), 30.0f);
    EXPECT_FALSE(second.Require("Busy").ActiveSelf());
    EXPECT_EQ(second.Require("Field/Text").Require<UiText>().Text(), "") << "each field writes into its own label";
    EXPECT_EQ(first.Require("Field/Text").Require<UiText>().Text(), "typed");
    EXPECT_EQ(templ->Find("Name")->Require<UiText>().Text(), "device");
    EXPECT_EQ(second.RectTransform().sizeDelta, (Vector2{0, 80}));
    second.Require<UiButton>().Press();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiCloneTest, DestroyedObjectsReadAsGoneThroughTheirHandles) {
    UiObject& list = At("List");
    UiObject& row = Clone(*templ, list);
    // Handles are taken while the objects live. After Destroy they test false, which lets a holder
    // find out that its object is gone without touching the object.
    const UiRef rowRef = row.Ref();
    const UiRef busyRef = row.Require("Busy").Ref();
    ASSERT_TRUE(rowRef);
    row.Destroy();
    EXPECT_EQ(list.ChildCount(), 0u);
    EXPECT_FALSE(rowRef);
    EXPECT_FALSE(busyRef) << "the child of a destroyed object is gone too";
}

TEST_F(UiCloneTest, AButtonMayDestroyItselfAndItsListFromItsOwnListener) {
    UiObject& list = At("List");
    // All three rows share one name and the same pair of listeners, so whichever row the click
    // lands on empties the list.
    for (int i = 0; i < 3; ++i) {
        UiObject& row = Clone(*templ, list);
        UiObject* rowPointer = &row;
        // The pressed row goes first, then the loop removes the last child until none is left:
        // with three rows, one self-destroy and two passes. This happens while the button is still
        // calling its listeners.
        row.Require<UiButton>().OnClick().AddListener([rowPointer, &list] {
            rowPointer->Destroy();
            while (list.ChildCount() > 0) list.Child(list.ChildCount() - 1).Destroy();
        });
        // Runs after the first listener has destroyed the row. It still reads the object, so the
        // row's memory must last until the button has finished calling its listeners.
        row.Require<UiButton>().OnClick().AddListener([rowPointer] { EXPECT_TRUE(rowPointer->Destroyed()); });
    }
    // The rows were added after the layout pass in Load, so they are laid out here before the
    // click.
    tree.Layout(1000, 800);
    const UiStatus status = input.Click("List/DeviceButton");
    EXPECT_TRUE(status) << status.Error();
    EXPECT_EQ(list.ChildCount(), 0u);
}

TEST(UiObjectComponentsTest, AnObjectHoldsOneComponentOfEachKindAndOneLayoutGroup) {
    auto object = UiObject::Create("Box");
    object->AddComponent<UiImage>();
    object->AddComponent<UiText>();
    object->AddComponent<UiLinearLayoutGroup>(UiAxis::Y);
    EXPECT_THROW(object->AddComponent<UiImage>(), std::invalid_argument);
    // The grid is a new component type, yet it is refused because the linear group already fills
    // the single layout slot.
    EXPECT_THROW(object->AddComponent<UiGridLayoutGroup>(), std::invalid_argument);
    // Get accepts a base type and finds a component derived from it; with no match, as for
    // UiSelectable below, it returns null instead of throwing.
    EXPECT_NE(object->Get<UiGraphic>(), nullptr);
    EXPECT_NE(object->Get<UiLayoutGroup>(), nullptr);
    EXPECT_EQ(object->Get<UiSelectable>(), nullptr);
}

}  // namespace
}  // namespace gsd
