/*
 * Feeds the scene loader XML strings and checks both what it builds and how it refuses. A table of
 * broken scenes pairs each input with expected error text, and every case must leave its tree
 * without objects. Further tests load two files into one tree, open a path that does not exist,
 * and read a full scene's attributes back from the objects. Failures arrive as a UiStatus that
 * tests false and carries the message, so no test here expects an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {
namespace {

// Because the match is on a substring, a row may leave out the "test.xml:1: " prefix or stop
// before wording that comes from the XML parser.
struct BrokenScene {
    const char* xml;
    const char* error;  // the error text contains this
};

TEST(UiSceneLoaderTest, BrokenScenesGiveAnErrorNamingFileLineAndElementPath) {
    // Error paths list the elements from the root down, with an object's or template's name in
    // brackets, or [?] when the name is missing. References are checked as well as values: a
    // ScrollView without a content attribute falls back to its first child's first child, and an
    // InputField without textComponent looks for a child named "Text". The last row puts the bad
    // Image on the third line of its text, so the reported 3 has to be the line of the failing
    // element and not of the root or its parent.
    const BrokenScene cases[] = {
        {"<Scene><Object name=\"A\"></Scene>", "test.xml:1: malformed XML: "},
        {"", "test.xml:1: malformed XML: No document element found"},
        {"<Scen/>", "test.xml:1: Scen: the document must have one root element, <Scene>"},
        {"<Scene/><Scene/>", "Scene: the document must have one root element, <Scene>"},
        {"<Scene version=\"2\"/>", "Scene: unknown attribute \"version\""},
        {"<Scene><Panel/></Scene>", "Scene/Panel: unknown element <Panel> (expected <Object> or <Template>)"},
        {"<Scene><Object name=\"A\"><Object name=\"B\"><Buton/></Object></Object></Scene>",
         "Scene/Object[A]/Object[B]/Buton: unknown element <Buton>"},
        {"<Scene><Object name=\"A\" colour=\"red\"/></Scene>", "Scene/Object[A]: unknown attribute \"colour\""},
        {"<Scene><Object name=\"A\"><Image tint=\"#fff\"/></Object></Scene>",
         "Scene/Object[A]/Image: unknown attribute \"tint\""},
        {"<Scene><Object><Image/></Object></Scene>", "Scene/Object[?]: missing required attribute \"name\""},
        {"<Scene><Object name=\"A/B\"/></Scene>",
         "Scene/Object[A/B]: attribute \"name\" must be non-empty and without '/'"},
        {"<Scene><Object name=\"A\"><Text fontSize=\"big\"/></Object></Scene>",
         "Scene/Object[A]/Text: bad value \"big\" in attribute \"fontSize\" (expected a number)"},
        {"<Scene><Object name=\"A\"><Text fontSize=\"nan\"/></Object></Scene>",
         "bad value \"nan\" in attribute \"fontSize\""},
        {"<Scene><Object name=\"A\"><Text fontSize=\"0\"/></Object></Scene>", "attribute \"fontSize\" must be above 0"},
        {"<Scene><Object name=\"A\" sizeDelta=\"10\"/></Scene>",
         "Scene/Object[A]: bad value \"10\" in attribute \"sizeDelta\" (expected 2 numbers)"},
        {"<Scene><Object name=\"A\" anchorMin=\"0 x\"/></Scene>", "bad value \"0 x\" in attribute \"anchorMin\""},
        {"<Scene><Object name=\"A\" active=\"yes\"/></Scene>",
         "Scene/Object[A]: bad value \"yes\" in attribute \"active\" (expected true or false)"},
        {"<Scene><Object name=\"A\"><Image color=\"#12345\"/></Object></Scene>",
         "Scene/Object[A]/Image: bad value \"#12345\" in attribute \"color\""},
        {"<Scene><Object name=\"A\"><GridLayoutGroup columns=\"0\"/></Object></Scene>",
         "Scene/Object[A]/GridLayoutGroup: attribute \"columns\" must be at least 1"},
        {"<Scene><Object name=\"A\"><GridLayoutGroup columns=\"2.5\"/></Object></Scene>",
         "bad value \"2.5\" in attribute \"columns\" (expected a whole number)"},
        {"<Scene><Object name=\"A\"><VerticalLayoutGroup padding=\"1 2\"/></Object></Scene>",
         "bad value \"1 2\" in attribute \"padding\" (expected 1 or 4 numbers)"},
        {"<Scene><Object name=\"A\"><CanvasScaler referenceResolution=\"0 1920\"/></Object></Scene>",
         "Scene/Object[A]/CanvasScaler: attribute \"referenceResolution\" must be above 0"},
        {"<Scene><Object name=\"A\"><InputField contentType=\"Email\"/></Object></Scene>",
         "bad value \"Email\" in attribute \"contentType\" (expected one of Standard, IntegerNumber"},
        {"<Scene><Object name=\"A\"><Image/><Image/></Object></Scene>",
         "Scene/Object[A]/Image: a second <Image> on the object"},
        {"<Scene><Object name=\"A\"><GridLayoutGroup/><VerticalLayoutGroup/></Object></Scene>",
         "Scene/Object[A]/VerticalLayoutGroup: a second layout group on the object"},
        {"<Scene><Object name=\"A\"><Text><b>x</b></Text></Object></Scene>",
         "Scene/Object[A]/Text: <Text> holds only text; write rich-text tags escaped"},
        {"<Scene><Object name=\"A\">hello</Object></Scene>", "Scene/Object[A]: unexpected text"},
        {"<Scene><Object name=\"A\"><Button>x</Button></Object></Scene>",
         "Scene/Object[A]/Button: <Button> takes no content"},
        {"<Scene><Object name=\"A\"><ScrollView/><Object name=\"V\"/></Object></Scene>",
         "Scene/Object[A]/ScrollView: no content object (the first child's first child)"},
        {"<Scene><Object name=\"A\"><ScrollView content=\"V/C\"/><Object name=\"V\"/></Object></Scene>",
         "Scene/Object[A]/ScrollView: no object at content path \"V/C\""},
        {"<Scene><Object name=\"A\"><Toggle graphic=\"Check\"/></Object></Scene>",
         "Scene/Object[A]/Toggle: no object at graphic path \"Check\""},
        {"<Scene><Object name=\"A\"><Button targetGraphic=\"Face\"/><Object name=\"Face\"/></Object></Scene>",
         "Scene/Object[A]/Button: no object with an <Image> or <Text> at targetGraphic path \"Face\""},
        {"<Scene><Object name=\"A\"><InputField/><Object name=\"Text\"/></Object></Scene>",
         "Scene/Object[A]/InputField: no object with a <Text> at textComponent path \"Text\""},
        {"<Scene><Object name=\"A\"><InputField placeholder=\"Hint\"/><Object "
         "name=\"Text\"><Text/></Object></Object></Scene>",
         "Scene/Object[A]/InputField: no object at placeholder path \"Hint\""},
        {"<Scene><Object name=\"A\" anchor=\"0 0\" anchorMax=\"1 1\"/></Scene>",
         "attribute \"anchor\" cannot be combined with \"anchorMin\" or \"anchorMax\""},
        {"<Scene><Template name=\"T\"/><Template name=\"T\"/></Scene>",
         "Scene/Template[T]: a template of that name already exists"},
        {"<Scene>\n  <Object name=\"A\">\n    <Image color=\"blurple\"/>\n  </Object>\n</Scene>",
         "test.xml:3: Scene/Object[A]/Image: bad value \"blurple\""},
    };
    for (const BrokenScene& c : cases) {
        // Each case gets its own tree, so the check for an empty root does not depend on the cases
        // before it.
        UiTree tree;
        const UiStatus status = LoadSceneText(tree, c.xml, "test.xml");
        // An ASSERT, since the next check reads the error text, which only a failed status is
        // expected to hold. It also ends the table at the first scene that loads by mistake.
        ASSERT_FALSE(status) << c.xml;
        EXPECT_NE(status.Error().find(c.error), std::string::npos) << "for: " << c.xml << "\ngot: " << status.Error();
        // Holds even when the fault shows late. In the ScrollView rows, object A and its child V
        // are well formed, and only the reference between them cannot be resolved, yet A must not
        // be left in the tree.
        EXPECT_EQ(tree.Root().ChildCount(), 0u) << c.xml;
    }
}

TEST(UiSceneLoaderTest, AFileWithAnErrorAddsNothing) {
    UiTree tree;
    // "Kept" is the one child the root should still have at the end; "T" is a template and does
    // not count as a child.
    ASSERT_TRUE(LoadSceneText(tree, "<Scene><Object name=\"Kept\"/><Template name=\"T\"/></Scene>", "first.xml"));
    // "Good" and "U" are valid and come before the element that fails, because active takes only
    // true or false and not 1. The loader therefore has to hold back everything from a file until
    // all of it has been read.
    const UiStatus status = LoadSceneText(
        tree, "<Scene><Object name=\"Good\"/><Template name=\"U\"/><Object name=\"Bad\" active=\"1\"/></Scene>",
        "second.xml");
    ASSERT_FALSE(status);
    // Still 1, from the first file: the failed load neither adds "Good" nor removes what was
    // there.
    EXPECT_EQ(tree.Root().ChildCount(), 1u);
    EXPECT_EQ(tree.FindTemplate("U"), nullptr);
}

TEST(UiSceneLoaderTest, ATemplateNameIsUniqueAcrossFiles) {
    UiTree tree;
    ASSERT_TRUE(LoadSceneText(tree, "<Scene><Template name=\"Row\"/></Scene>", "first.xml"));
    // The same one-template file is fine on its own; it fails here because names are compared with
    // the templates already in the tree. The message names the second file, the one that has to
    // change.
    const UiStatus status = LoadSceneText(tree, "<Scene><Template name=\"Row\"/></Scene>", "second.xml");
    ASSERT_FALSE(status);
    EXPECT_NE(status.Error().find("second.xml:1: Scene/Template[Row]: a template of that name already exists"),
              std::string::npos)
        << status.Error();
}

TEST(UiSceneLoaderTest, AMissingFileIsAnErrorNamingIt) {
    UiTree tree;
    // The test relies on nothing of this name existing in the temporary directory.
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "gsd-no-such-scene.xml";
    const UiStatus status = LoadSceneFile(tree, missing);
    ASSERT_FALSE(status);
    EXPECT_NE(status.Error().find(missing.string() + ": cannot open the scene file"), std::string::npos)
        << status.Error();
    // A missing directory is an error as well, and is not treated as a directory with no scenes in
    // it.
    EXPECT_FALSE(LoadSceneDirectory(tree, missing));
}

TEST(UiSceneLoaderTest, ReadsEveryAttributeIntoTheTree) {
    UiTree tree;
    const UiStatus status = LoadSceneText(tree, R"(<Scene>
      <Object name="Canvas"><CanvasScaler referenceResolution="1012 1792" matchWidthOrHeight="1"/>
        <Object name="Panel" active="false" anchorMin="0.1 0.2" anchorMax="0.9 0.8" pivot="0 1"
                anchoredPosition="5 -6" sizeDelta="-10 20">
          <Image texture="bg" color="#FF000080" preserveAspect="true" raycastTarget="false"/>
          <GridLayoutGroup cellSize="110, 120" spacing="4 6" padding="1 2 3 4" columns="6" childAlignment="LowerRight" fitContent="true"/>
          <Object name="Title" offsetMin="1 2" offsetMax="-3 -4">
            <Text fontSize="40" alignment="MiddleCenter" color="white" richText="false"><![CDATA[<b>Paired devices</b>]]></Text>
            <LayoutElement minHeight="575" preferredWidth="300" ignoreLayout="true"/>
          </Object>
          <Object name="Field"><InputField text="12ab" contentType="IntegerNumber" characterLimit="8" interactable="false" textComponent="Label"/>
            <Object name="Label"><Text/></Object></Object>
        </Object>
      </Object></Scene>)",
                                          "test.xml");
    ASSERT_TRUE(status) << status.Error();

    const UiCanvasScaler& scaler = tree.Require("Canvas").Require<UiCanvasScaler>();
    EXPECT_EQ(scaler.referenceResolution, (Vector2{1012, 1792}));
    EXPECT_EQ(scaler.matchWidthOrHeight, 1.0f);

    // The panel is inactive, yet it and the objects below it are still found by path; only the
    // active state is affected.
    UiObject& panel = tree.Require("Canvas/Panel");
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(panel.RectTransform().anchorMin, (Vector2{0.1f, 0.2f}));
    EXPECT_EQ(panel.RectTransform().anchorMax, (Vector2{0.9f, 0.8f}));
    EXPECT_EQ(panel.RectTransform().pivot, (Vector2{0, 1}));
    EXPECT_EQ(panel.RectTransform().anchoredPosition, (Vector2{5, -6}));
    EXPECT_EQ(panel.RectTransform().sizeDelta, (Vector2{-10, 20}));
    // The panel's tag runs over two lines, and the line reported is the one where it opens.
    EXPECT_EQ(panel.Source().Describe(), "test.xml:3");

    const UiImage& image = panel.Require<UiImage>();
    EXPECT_EQ(image.Texture(), "bg");
    // Eight hex digits are red, green, blue, alpha: FF, 00, 00 and 80, the last being 128 of 255.
    EXPECT_EQ(image.Color(), (UiColor{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_TRUE(image.PreserveAspect());
    EXPECT_FALSE(image.RaycastTarget());

    const UiGridLayoutGroup& grid = panel.Require<UiGridLayoutGroup>();
    // The cell size is written "110, 120" and the spacing "4 6": numbers may be separated by a
    // comma or by a space alone.
    EXPECT_EQ(grid.cellSize, (Vector2{110, 120}));
    EXPECT_EQ(grid.spacing, (Vector2{4, 6}));
    // Of the four padding numbers "1 2 3 4", the first is left and the last is bottom. A single
    // number is accepted too, but two are an error, as the broken scenes show.
    EXPECT_EQ(grid.padding.left, 1.0f);
    EXPECT_EQ(grid.padding.bottom, 4.0f);
    EXPECT_EQ(grid.columns, 6);
    EXPECT_EQ(grid.childAlignment, UiAlignment::LowerRight);
    EXPECT_TRUE(grid.fitContent);

    UiObject& title = tree.Require("Canvas/Panel/Title");
    // The offsets are read through methods, whereas the panel's values above are plain fields.
    // Both corners have to come back as written, (1, 2) and (-3, -4), however the rectangle stores
    // them.
    EXPECT_EQ(title.RectTransform().OffsetMin(), (Vector2{1, 2}));
    EXPECT_EQ(title.RectTransform().OffsetMax(), (Vector2{-3, -4}));
    const UiText& text = title.Require<UiText>();
    // CDATA delivers the tags as characters. Written bare, <b> would be a child element, which a
    // Text refuses. With richText off they also stay part of the visible text.
    EXPECT_EQ(text.Text(), "<b>Paired devices</b>");
    EXPECT_FALSE(text.RichText());
    EXPECT_EQ(text.FontSize(), 40.0f);
    EXPECT_EQ(text.Alignment(), UiAlignment::MiddleCenter);
    EXPECT_EQ(text.Color(), (UiColor{1, 1, 1, 1}));
    const UiLayoutElement& element = title.Require<UiLayoutElement>();
    EXPECT_EQ(element.minHeight, 575.0f);
    EXPECT_EQ(element.preferredWidth, 300.0f);
    // Not given in the XML, so it keeps -1, the value that means no preference was set.
    EXPECT_EQ(element.preferredHeight, -1.0f);
    EXPECT_TRUE(element.ignoreLayout);

    const UiInputField& field = tree.Require("Canvas/Panel/Field").Require<UiInputField>();
    // The letters of "12ab" are not allowed in an IntegerNumber field, so "12" remains, well
    // within the limit of 8. The filter applies to text from the scene file, not just to typed
    // input.
    EXPECT_EQ(field.Text(), "12") << "filtered by its content type";
    EXPECT_EQ(field.CharacterLimit(), 8u);
    EXPECT_FALSE(field.Interactable());
    // The label gets the filtered text and not the raw attribute. It is found through
    // textComponent="Label", which replaces the default child name "Text".
    EXPECT_EQ(tree.Require("Canvas/Panel/Field/Label").Require<UiText>().Text(), "12");
}

}  // namespace
}  // namespace gsd
