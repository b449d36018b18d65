#include <gtest/gtest.h>

#include "app/AssetRoot.h"

namespace gsd {
namespace {

struct AssetRootCase {
    const char* name;
    const char* override;
    const char* executable;
    const char* expected;
};

class AssetRootTest : public ::testing::TestWithParam<AssetRootCase> {};

TEST_P(AssetRootTest, FindsTheFolderThatBelongsToTheProgram) {
    const AssetRootCase& c = GetParam();
    AssetLocations where;
    where.executable = c.executable;
    where.buildTree = "/src/game/build/release/";
    where.sourceAssets = "/src/game/assets";
    where.installed = "../share/gridstrikeduels";
    EXPECT_EQ(LocateAssetRoot(c.override, where), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetRootTest,
    ::testing::Values(
        AssetRootCase{"BuiltProgram", nullptr, "/src/game/build/release/app/gridstrikeduels", "/src/game/assets"},
        AssetRootCase{"TestProgram", "", "/src/game/build/release/tests/app/gsd_app_tests", "/src/game/assets"},
        AssetRootCase{"Installed", nullptr, "/usr/bin/gridstrikeduels", "/usr/share/gridstrikeduels"},
        AssetRootCase{"Unpacked", nullptr, "/tmp/root/usr/bin/gridstrikeduels", "/tmp/root/usr/share/gridstrikeduels"},
        AssetRootCase{"InstalledIntoASiblingOfTheBuild", nullptr, "/src/game/build/release-stage/bin/gridstrikeduels",
                      "/src/game/build/release-stage/share/gridstrikeduels"},
        AssetRootCase{"UnknownPlace", nullptr, "", "/src/game/assets"},
        AssetRootCase{"OverriddenForAnInstalledProgram", "/home/me/assets", "/usr/bin/gridstrikeduels",
                      "/home/me/assets"},
        AssetRootCase{"OverriddenForABuiltProgram", "/home/me/assets", "/src/game/build/release/app/gridstrikeduels",
                      "/home/me/assets"}),
    [](const ::testing::TestParamInfo<AssetRootCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gsd
