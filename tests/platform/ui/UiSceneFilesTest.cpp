/*
 * Loads scene files from disk, first each alone and then the whole directory into one tree. A
 * separate sample scene is checked to contain every component kind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSceneLoader.h"
#include "platform/ui/UiTree.h"

namespace gsd {
namespace {

const std::filesystem::path kSceneDir = GSD_SCENE_DIR;
// A scene that is not the game's: one object of every component kind.
const std::filesystem::path kEveryComponentScene = GSD_UI_TEST_DIR "/every_component.xml";

TEST(UiSceneFilesTest, EverySceneFileLoads) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSceneDir)) {
        if (entry.path().extension() != ".xml") continue;
        ++files;
        // A new tree per file keeps a name clash between files out of this loop, so a failure here
        // belongs to the named file alone.
        UiTree tree;
        const UiStatus status = LoadSceneFile(tree, entry.path());
        EXPECT_TRUE(status) << entry.path().filename().string() << ": " << status.Error();
    }
    EXPECT_GT(files, 0) << "no scene files in " << kSceneDir;

    UiTree all;  // together too: template names must not clash between files
    const UiStatus status = LoadSceneDirectory(all, kSceneDir);
    EXPECT_TRUE(status) << status.Error();
}

unsigned KindsBelow(const UiObject& object) {
    unsigned kinds = 0;
    // Each kind is a bit, so OR-ing them over the subtree gives the set of kinds present, however
    // often each occurs.
    for (const auto& component : object.Components()) kinds |= component->Kind();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) kinds |= KindsBelow(object.Child(i));
    return kinds;
}

TEST(UiSceneFilesTest, TheFormatCoversEveryComponentKind) {
    UiTree tree;
    const UiStatus status = LoadSceneFile(tree, kEveryComponentScene);
    ASSERT_TRUE(status) << status.Error();
    ASSERT_NE(tree.FindTemplate("ExampleRow"), nullptr);
    // Sets every bit up to the canvas scaler's: were that bit 8, (8 << 1) - 1 would be 15. It has
    // to remain the highest kind for this mask to be complete.
    const unsigned every = (UI_CANVAS_SCALER << 1) - 1;
    // Templates do not hang below the root, so their kinds are added separately.
    EXPECT_EQ(KindsBelow(tree.Root()) | KindsBelow(*tree.FindTemplate("ExampleRow")), every);
}

}  // namespace
}  // namespace gsd
