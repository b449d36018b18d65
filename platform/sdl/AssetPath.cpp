#include "platform/sdl/AssetPath.h"

namespace gsd {

std::filesystem::path ResolveAsset(const std::filesystem::path& root, std::string_view name) {
    const std::filesystem::path path(name);
    return path.is_absolute() ? path : root / path;
}

}  // namespace gsd
