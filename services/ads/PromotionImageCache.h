#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gsd {

// The promotion pictures and the last accepted feed, kept in a folder of the data directory so
// that promotions seen once still show without a network. A picture's file is named after its
// address; a picture that changes on the server therefore needs a new address.
class PromotionImageCache {
public:
    static constexpr std::size_t MAX_IMAGE_BYTES = 1024 * 1024;

    // An empty folder keeps nothing (no data directory).
    explicit PromotionImageCache(std::filesystem::path folder);

    // The cached picture of that address, if any.
    std::optional<std::filesystem::path> Find(std::string_view imageUrl) const;
    // Keeps a downloaded picture; "" on success, else why not (not a PNG, too large, disk).
    std::string Store(std::string_view imageUrl, std::string_view bytes);

    std::string StoreFeed(std::string_view text);
    std::optional<std::string> LoadFeed() const;

private:
    std::filesystem::path FileOf(std::string_view imageUrl) const;
    std::string Write(const std::filesystem::path& file, std::string_view bytes);

    std::filesystem::path mFolder;
};

}  // namespace gsd
