#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gsd {

// One of the maker's games as the feed offers it.
struct Promotion {
    enum class Kind { Banner, Interstitial };

    Kind kind = Kind::Banner;
    std::string id;        // letters, digits, '-' and '_'
    std::string title;     // shown beside the picture
    std::string imageUrl;  // a PNG, http or https
    std::string pageUrl;   // opened in the browser on a press, http or https
};

// The promotion feed, an XML document:
//
//   <promotions>
//     <promotion kind="banner" id="gsd" title="Grid Strike Duels"
//                image="https://example.org/gsd-banner.png" page="https://example.org/gsd"/>
//   </promotions>
//
// `kind` is "banner" or "interstitial". Anything else (another root, an unknown kind, a missing
// attribute, an address that is not http or https, too large a document, too many items) refuses
// the whole feed: a feed that is wrong in one place is not trusted in the others.
struct PromotionFeed {
    static constexpr std::size_t MAX_BYTES = 64 * 1024;
    static constexpr std::size_t MAX_ITEMS = 32;
    static constexpr std::size_t MAX_TITLE_BYTES = 80;
    static constexpr std::size_t MAX_URL_BYTES = 2048;

    std::vector<Promotion> items;
    std::string error;  // why it was refused; empty when accepted

    bool Accepted() const { return error.empty(); }

    static PromotionFeed Parse(std::string_view text);
};

// http:// or https:// followed by a host; no spaces or control characters.
bool IsWebAddress(std::string_view url);

}  // namespace gsd
