/*
 * Checks that a bare name gets its folder and extension, so "hit_1" becomes sounds/hit_1.wav,
 * while a file name is only joined to the root and an absolute path stands alone.
 */
#include <gtest/gtest.h>

#include "platform/sdl/AssetPath.h"

namespace gsd {
namespace {

TEST(AssetPathTest, BareNamesFindTheirFolderAndFileNamesStayAsGiven) {
    const std::filesystem::path root = "/game/assets";
    EXPECT_EQ(ResolvePicture(root, "ship5_h_normal"), "/game/assets/pictures/ship5_h_normal.png");
    EXPECT_EQ(ResolveSound(root, "hit_1"), "/game/assets/sounds/hit_1.wav");
    EXPECT_EQ(ResolvePicture(root, "extra/logo.png"), "/game/assets/extra/logo.png");
    EXPECT_EQ(ResolveSound(root, "/tmp/beep.wav"), "/tmp/beep.wav");
}

}  // namespace
}  // namespace gsd
