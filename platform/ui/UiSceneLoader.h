#pragma once

#include <filesystem>
#include <string_view>

#include "platform/ui/UiResult.h"

namespace gsd {

class UiTree;

// Reads scene files (format: SCENE_FORMAT.md beside this file) into a tree. A file either adds
// all its objects and templates or, on any error, nothing; the error names the file, the line
// and the element path ("main_menu.xml:12: Scene/Object[MainMenu]/Image: bad number ...").
UiStatus LoadSceneFile(UiTree& tree, const std::filesystem::path& file);
UiStatus LoadSceneText(UiTree& tree, std::string_view xml, std::string_view sourceName);
// Every *.xml file of the folder, in name order, stopping at the first that fails.
UiStatus LoadSceneDirectory(UiTree& tree, const std::filesystem::path& folder);

}  // namespace gsd
