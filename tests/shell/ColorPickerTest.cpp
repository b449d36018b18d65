/*
 * Opens the colour picker over a 720 by 1280 scene, presses the mouse on its hue and saturation
 * picture and checks the colour it holds, shows and hands back. The fixture adds the picker and
 * names its picture file before the first frame; Open then shows the dialog and lays the tree out,
 * which OnField needs to turn fractions into a point. The callbacks append to one vector, so its
 * size also tells how often the picker called back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ui/UiGraphics.h"
#include "shell/ColorPicker.h"
#include "tests/shell/ShellScreensFixture.h"

namespace gsd {
namespace {

constexpr UiColor kStart{0.2f, 0.4f, 0.6f, 1.0f};
const std::filesystem::path kPicture = kSceneDir.parent_path() / "pictures" / "hue_saturation.png";

class ColorPickerTest : public ShellScreensTest {
protected:
    void SetUp() override {
        Start(MakeScreen(720, 1280));
        picker = &scene->AddComponent<ColorPicker>(tree.Require("UI"));
        picker->hsvPictureFile = kPicture;
        Frame();
    }
    void Open() {
        picker->Show(kStart, [this](UiColor color) { called.push_back(color); });
        Frame();
        tree.Layout(720.0f, 1280.0f);  // the fixture's tree is not the scene's: laid out here
    }
    // A point of the field, in fractions of its width and height from its top-left corner (GUI pixels).
    Vector2 OnField(float fx, float fy) {
        // Read anew on every call, so the rectangle holds good only after Open has laid the tree
        // out.
        const UiRect& rect = Canvas().Require("ColorPickerPanel/HSVImage").ScreenRect();
        return {rect.x + rect.width * fx, rect.y + rect.height * fy};
    }
    // Down and up each get a frame of their own, so the scene steps once with the button held and
    // once with it released.
    void Press(Vector2 gui) {
        scene->GetInput().MouseButton(Input::kLeftButton, true, gui);
        Frame();
        scene->GetInput().MouseButton(Input::kLeftButton, false, gui);
        Frame();
    }

    ColorPicker* picker = nullptr;
    std::vector<UiColor> called;
};

TEST_F(ColorPickerTest, APressOnTheFieldPicksItsColourAndTheSwatchShowsIt) {
    Open();
    // The bounds below allow for a point just off the corner: on an even picture, 1 percent along
    // the hue gives green about 0.06, and 2 percent down adds about 0.02 to green and blue.
    Press(OnField(0.01f, 0.02f));  // top left: red, fully saturated
    const UiColor red = picker->CurrentColor();
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_LT(red.g, 0.1f);
    EXPECT_LT(red.b, 0.05f);
    EXPECT_EQ(Canvas().Require("ColorPickerPanel/ColorImage").Require<UiImage>().Color(), red);
    Press(OnField(0.5f, 0.98f));  // bottom: almost white
    EXPECT_GT(picker->CurrentColor().g, 0.9f);
    EXPECT_GT(picker->CurrentColor().b, 0.9f);
    // 1.2 of the width lies a fifth of it past the right edge, so the near white of the press
    // before must still be held.
    Press(OnField(1.2f, 0.5f));  // beside the field
    EXPECT_GT(picker->CurrentColor().g, 0.9f) << "nothing picked off the field";
    picker->Confirm();
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].g, picker->CurrentColor().g);
    EXPECT_FALSE(Shown("ColorPickerPanel"));
    EXPECT_FALSE(picker->Enabled());
}

TEST_F(ColorPickerTest, CancellingAfterPickingCallsBackWithTheStartColour) {
    Open();
    Press(OnField(0.3f, 0.1f));
    // Were the colour still the start one, the checks after the cancel would pass without proving
    // anything.
    ASSERT_NE(picker->CurrentColor(), kStart);
    Click("ColorPickerPanel/CancelButton");
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], kStart);
    EXPECT_EQ(Canvas().Require("ColorPickerPanel/ColorImage").Require<UiImage>().Color(), kStart);
}

// Nothing opens the dialog at start, so its picture waits for the first opening; one that cannot be
// read then picks nothing.
TEST_F(ColorPickerTest, ThePictureIsReadWhenTheDialogFirstOpens) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gsd-color-picker-test";
    // Clears what an interrupted run may have left, since copy_file fails when its target exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    picker->hsvPictureFile = folder / "hue_saturation.png";
    // This frame runs while the file does not exist yet: a picker that read its picture here would
    // have nothing to pick from below.
    Frame();
    std::filesystem::copy_file(kPicture, picker->hsvPictureFile);
    Open();
    Press(OnField(0.01f, 0.02f));
    EXPECT_FLOAT_EQ(picker->CurrentColor().r, 1.0f) << "read at the opening, not before";
    picker->Hide();
    std::filesystem::remove_all(folder);

    // A second picker on the same UI root. The first was hidden above, and the removed folder
    // makes sure the picture is missing.
    ColorPicker& unreadable = scene->AddComponent<ColorPicker>(tree.Require("UI"));
    unreadable.hsvPictureFile = folder / "missing.png";
    Frame();
    unreadable.Show(kStart, [this](UiColor color) { called.push_back(color); });
    Frame();
    Press(OnField(0.01f, 0.02f));
    EXPECT_EQ(unreadable.CurrentColor(), kStart);
}

TEST_F(ColorPickerTest, ThePressThatOpenedTheDialogPicksNothing) {
    // Opened once and hidden again so that the field has a laid-out rectangle: the press below has
    // to go down before the dialog shows.
    Open();
    picker->Hide();
    called.clear();
    scene->GetInput().MouseButton(Input::kLeftButton, true, OnField(0.5f, 0.5f));
    picker->Show(kStart, [this](UiColor color) { called.push_back(color); });
    for (int i = 0; i < 3; ++i) Frame();  // still held, then dragged over the field
    scene->GetInput().MouseMove(OnField(0.6f, 0.5f));
    Frame();
    EXPECT_EQ(picker->CurrentColor(), kStart);
    Click("ColorPickerPanel/ConfirmButton");
    EXPECT_EQ(called, std::vector<UiColor>{kStart});
}

}  // namespace
}  // namespace gsd
