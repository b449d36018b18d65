/*
 * Turns asset names into file paths under a root folder, sending names with an extension or an
 * absolute path through ResolveAsset.
 */
#include "platform/sdl/AssetPath.h"

#include <string>

namespace gsd {

std::filesystem::path ResolveAsset(const std::filesystem::path& root, std::string_view name) {
    const std::filesystem::path path(name);
    return path.is_absolute() ? path : root / path;
}

std::filesystem::path ResolvePicture(const std::filesystem::path& root, std::string_view name) {
    // Any dot suffix counts as an extension: "v1.2" resolves to root/v1.2, while "menu" becomes
    // root/pictures/menu.png.
    if (std::filesystem::path(name).has_extension()) return ResolveAsset(root, name);
    return root / "pictures" / (std::string(name) + ".png");
}

std::filesystem::path ResolveSound(const std::filesystem::path& root, std::string_view name) {
    if (std::filesystem::path(name).has_extension()) return ResolveAsset(root, name);
    return root / "sounds" / (std::string(name) + ".wav");
}

}  // namespace gsd
