/*
 * Turns the XML text of a promotion feed into checked promotions, or into a refusal with a reason.
 * Parse tests the size, runs the XML parser, tests the root and then walks its children once,
 * checking each promotion before adding it. A failed check leaves through Refused, which builds a
 * new feed, so promotions gathered before the failure are dropped. Accepted() looks only at the
 * error text, so a refusal needs a non-empty reason.
 */
#include "services/ads/PromotionFeed.h"

#include <pugixml.hpp>

#include <algorithm>

namespace gsd {

namespace {

PromotionFeed Refused(std::string reason) {
    PromotionFeed feed;
    feed.error = std::move(reason);
    return feed;
}

bool IsIdentifier(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool IsWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWith(url, "https://"))
        rest = url.substr(8);
    else if (StartsWith(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || url.size() > PromotionFeed::MAX_URL_BYTES) return false;
    // Taking bytes as unsigned lets those from 0x80 up pass; as negative chars they would fall
    // under the space test.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

PromotionFeed PromotionFeed::Parse(std::string_view text) {
    if (text.size() > MAX_BYTES)
        return Refused("feed-too-large: " + std::to_string(text.size()) + " bytes, at most " +
                       std::to_string(MAX_BYTES));
    pugi::xml_document document;
    // No DOCTYPE handling and no entity expansion beyond the five predefined ones.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) return Refused(std::string("feed-malformed: ") + parsed.description() + " at byte " +
                                std::to_string(parsed.offset));
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "promotions")
        return Refused("feed-malformed: the root element is <" + std::string(root.name()) + ">, not <promotions>");

    PromotionFeed feed;
    for (const pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        // Counts from 1 over the promotions already added: with two in the list, the next element
        // is "item 3".
        const std::string where = "item " + std::to_string(feed.items.size() + 1);
        if (std::string_view(node.name()) != "promotion")
            return Refused("feed-malformed: " + where + " is <" + std::string(node.name()) + ">");
        // Tested before adding, so 32 promotions pass and a 33rd element refuses the feed.
        if (feed.items.size() == MAX_ITEMS)
            return Refused("feed-too-many-items: more than " + std::to_string(MAX_ITEMS));
        Promotion item;
        // A missing attribute reads as "", which matches neither kind; the id, title and address
        // checks below catch a missing one in the same way.
        const std::string_view kind = node.attribute("kind").as_string();
        if (kind == "banner")
            item.kind = Promotion::Kind::Banner;
        else if (kind == "interstitial")
            item.kind = Promotion::Kind::Interstitial;
        else
            return Refused("feed-malformed: " + where + " has kind \"" + std::string(kind) + "\"");
        item.id = node.attribute("id").as_string();
        if (!IsIdentifier(item.id)) return Refused("feed-malformed: " + where + " has no valid id");
        item.title = node.attribute("title").as_string();
        // Bytes, not characters: 41 two-byte letters make 82 bytes and are refused.
        if (item.title.empty() || item.title.size() > MAX_TITLE_BYTES)
            return Refused("feed-malformed: " + item.id + " has no title of at most " +
                           std::to_string(MAX_TITLE_BYTES) + " bytes");
        item.imageUrl = node.attribute("image").as_string();
        item.pageUrl = node.attribute("page").as_string();
        for (const std::string* url : {&item.imageUrl, &item.pageUrl})
            if (!IsWebAddress(*url))
                return Refused("feed-bad-address: " + item.id + " points at \"" + url->substr(0, 80) +
                               "\", which is not an http or https address");
        feed.items.push_back(std::move(item));
    }
    return feed;
}

}  // namespace gsd
