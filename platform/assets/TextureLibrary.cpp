/*
 * Hands out one Texture per name, reading the PNG header for the size on first use and answering
 * from the map afterwards. Require and RequireFile differ in how they form the name, and both
 * leave a miss to Load.
 */
#include "platform/assets/TextureLibrary.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace gsd {

namespace {

std::uint32_t BigEndian(const unsigned char* bytes) {
    // The bytes 0, 0, 1, 44 give 256 + 44 = 300.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

}  // namespace

TextureLibrary::TextureLibrary(std::filesystem::path pictureFolder) : mFolder(std::move(pictureFolder)) {}

const Texture& TextureLibrary::Require(std::string_view name) {
    if (const auto it = mTextures.find(name); it != mTextures.end()) return *it->second;
    return Load(std::string(name), mFolder / (std::string(name) + ".png"));
}

const Texture& TextureLibrary::RequireFile(const std::filesystem::path& file) {
    // Normalising the path lets different spellings of one file share an entry.
    std::string name = std::filesystem::absolute(file).lexically_normal().string();
    if (const auto it = mTextures.find(name); it != mTextures.end()) return *it->second;
    return Load(std::move(name), file);
}

const Texture& TextureLibrary::Load(std::string name, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Signature (8 bytes), IHDR length and type (8), then width and height.
    std::array<unsigned char, 24> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A file shorter than 24 bytes sets the stream's fail state and counts as unreadable.
    if (!in || !std::equal(std::begin(kSignature), std::end(kSignature), header.begin()))
        throw std::runtime_error("picture \"" + name + "\": " + file.string() +
                                 (in ? " is not a PNG file" : " cannot be read"));
    auto texture = std::make_unique<Texture>();
    texture->name = name;
    texture->width = static_cast<int>(BigEndian(&header[16]));
    texture->height = static_cast<int>(BigEndian(&header[20]));
    // The map owns the textures through pointers, so references stay valid as it grows. A failed
    // load has thrown before this, leaving no entry behind.
    return *mTextures.emplace(std::move(name), std::move(texture)).first->second;
}

}  // namespace gsd
