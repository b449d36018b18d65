#pragma once

#include <filesystem>
#include <string_view>

namespace gsd {

// Where an asset named `name` lives: the name itself when absolute, else under `root`.
std::filesystem::path ResolveAsset(const std::filesystem::path& root, std::string_view name);

}  // namespace gsd
