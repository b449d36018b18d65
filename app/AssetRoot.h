#pragma once

#include <filesystem>

namespace gsd {

// What a program knows about where it was built and where it runs from.
struct AssetLocations {
    std::filesystem::path executable;    // this program's file; empty when unknown
    std::filesystem::path buildTree;     // the build directory it was made in
    std::filesystem::path sourceAssets;  // the asset folder of the sources it was built from
    std::filesystem::path installed;     // the installed asset folder, relative to the executable's folder
};

// The asset folder: `override` when it is set and not empty; the sources' folder for a program run from
// its build tree (or from an unknown place); otherwise the installed folder beside the executable, so an
// installed or unpacked game never reads the tree it was built from.
std::filesystem::path LocateAssetRoot(const char* override, const AssetLocations& where);

// The same for this program, overridden by GSD_ASSET_DIR.
std::filesystem::path DefaultAssetRoot();

}  // namespace gsd
