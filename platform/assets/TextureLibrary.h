#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/Texture.h"

namespace gsd {

// The pictures of the asset folder as game code holds them: one stable Texture per name
// ("ship5_h_normal" for pictures/ship5_h_normal.png), with its pixel size read from the file.
// The renderer loads the pixels itself, by the same name.
class TextureLibrary {
public:
    explicit TextureLibrary(std::filesystem::path pictureFolder);

    // Throws std::runtime_error naming the file when the picture is missing or not a PNG.
    const Texture& Require(std::string_view name);
    // A PNG anywhere on disk (a downloaded picture), named by its absolute path, which the renderer
    // loads as it stands. Throws like Require.
    const Texture& RequireFile(const std::filesystem::path& file);

    const std::filesystem::path& Folder() const { return mFolder; }

private:
    const Texture& Load(std::string name, const std::filesystem::path& file);

    std::filesystem::path mFolder;
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> mTextures;
};

}  // namespace gsd
