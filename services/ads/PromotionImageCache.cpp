/*
 * Keeps promotion pictures and the feed text as files in one folder. Find and Store both derive a
 * picture's path from its address through FileOf, so no index is needed and lookups work across
 * runs. Store and StoreFeed end in Write, which returns "" or a reason; an empty folder makes
 * writes fail and lookups find nothing.
 */
#include "services/ads/PromotionImageCache.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "services/ads/PromotionFeed.h"

namespace gsd {

namespace {

constexpr std::string_view PNG_SIGNATURE{"\x89PNG\r\n\x1a\n", 8};
constexpr const char* FEED_FILE = "feed.xml";

// 64-bit FNV-1a. The result becomes a file name on disk, so it has to stay the same from run to
// run, which std::hash does not promise.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::optional<std::string> ReadAll(const std::filesystem::path& file, std::size_t limit) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // Measured before reading, so an oversized file is never loaded; it reads as absent, like a
    // missing one.
    if (error || size > limit) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

PromotionImageCache::PromotionImageCache(std::filesystem::path folder) : mFolder(std::move(folder)) {}

std::filesystem::path PromotionImageCache::FileOf(std::string_view imageUrl) const {
    char name[32];
    // Sixteen hex digits, ".png" and the terminator take 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(Fnv1a(imageUrl)));
    return mFolder / name;
}

std::optional<std::filesystem::path> PromotionImageCache::Find(std::string_view imageUrl) const {
    if (mFolder.empty()) return std::nullopt;
    const std::filesystem::path file = FileOf(imageUrl);
    std::error_code error;
    // With the error code, a missing file or a failing disk means "not cached" instead of an
    // exception.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::string PromotionImageCache::Store(std::string_view imageUrl, std::string_view bytes) {
    if (bytes.size() > MAX_IMAGE_BYTES) return "image-too-large: " + std::to_string(bytes.size()) + " bytes";
    // Fewer than eight bytes also fail here. Only the signature is compared; the picture is not
    // decoded.
    if (bytes.substr(0, PNG_SIGNATURE.size()) != PNG_SIGNATURE) return "image-not-png";
    return Write(FileOf(imageUrl), bytes);
}

std::string PromotionImageCache::StoreFeed(std::string_view text) { return Write(mFolder / FEED_FILE, text); }

std::optional<std::string> PromotionImageCache::LoadFeed() const {
    if (mFolder.empty()) return std::nullopt;
    return ReadAll(mFolder / FEED_FILE, PromotionFeed::MAX_BYTES);
}

// Through a temporary file and a rename, so a reader never meets half a file.
std::string PromotionImageCache::Write(const std::filesystem::path& file, std::string_view bytes) {
    if (mFolder.empty()) return "no-data-directory";
    std::error_code error;
    std::filesystem::create_directories(mFolder, error);
    if (error) return "cache-folder: " + error.message();
    std::filesystem::path partial = file;
    // "feed.xml" becomes "feed.xml.part" in the same folder, so the rename does not cross file
    // systems.
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Catches a failed open as well as a failed write, before the rename can replace the
        // previous file. The block closes the stream first.
        if (!out.flush()) return "cache-write: " + partial.string();
    }
    std::filesystem::rename(partial, file, error);
    if (error) return "cache-write: " + error.message();
    return "";
}

}  // namespace gsd
