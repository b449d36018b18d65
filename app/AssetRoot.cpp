/*
 * Picks the folder the game loads its assets from: DefaultAssetRoot gathers the candidate paths,
 * and LocateAssetRoot decides among them by testing whether the executable lies in the build tree.
 */
#include "app/AssetRoot.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace gsd {

namespace {

// Whole components only: /build/release2 does not lie inside /build/release.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path p = path.lexically_normal();
    const std::filesystem::path f = folder.lexically_normal();
    // A trailing slash leaves an empty last part, so the comparison stops before it:
    // /build/release/ still holds /build/release/game.
    const auto folderEnd = std::find_if(f.begin(), f.end(), [](const auto& part) { return part.empty(); });
    return std::mismatch(f.begin(), folderEnd, p.begin(), p.end()).first == folderEnd;
}

}  // namespace

std::filesystem::path LocateAssetRoot(const char* override, const AssetLocations& where) {
    if (override && *override) return override;
    if (where.executable.empty() || Inside(where.executable, where.buildTree)) return where.sourceAssets;
    return (where.executable.parent_path() / where.installed).lexically_normal();
}

std::filesystem::path DefaultAssetRoot() {
    std::error_code error;
    AssetLocations where;
    where.executable = std::filesystem::read_symlink("/proc/self/exe", error);
    where.buildTree = std::filesystem::weakly_canonical(GSD_BUILD_DIR, error);
    // Tests the build directory alone: the second call resets error, and a failed link read just
    // leaves executable empty.
    if (error) where.buildTree = GSD_BUILD_DIR;
    where.sourceAssets = GSD_SOURCE_ASSET_DIR;
    where.installed = GSD_INSTALLED_ASSET_DIR;
    return LocateAssetRoot(std::getenv("GSD_ASSET_DIR"), where);
}

}  // namespace gsd
