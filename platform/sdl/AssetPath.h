#pragma once

#include <filesystem>
#include <string_view>

namespace gsd {

// Where an asset named `name` lives: the name itself when absolute, else under `root`.
std::filesystem::path ResolveAsset(const std::filesystem::path& root, std::string_view name);
// Where the picture `name` lives: a name with an extension as ResolveAsset, a bare one as
// pictures/NAME.png under `root`.
std::filesystem::path ResolvePicture(const std::filesystem::path& root, std::string_view name);
// The same for a sound clip: a bare name is sounds/NAME.wav.
std::filesystem::path ResolveSound(const std::filesystem::path& root, std::string_view name);

}  // namespace gsd
