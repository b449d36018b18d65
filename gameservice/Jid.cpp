/*
 * Splits an address into its parts, refusing malformed ones, and joins them again.
 */
#include "gameservice/Jid.h"

namespace gsd::gameservice {

std::optional<Jid> Jid::Parse(std::string_view text) {
    Jid jid;
    // The resource is cut off first because it may itself hold @ or /: a@b/c@d/e gives local a,
    // domain b and resource c@d/e.
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        jid.resource = text.substr(slash + 1);
        text = text.substr(0, slash);
        if (jid.resource.empty()) return std::nullopt;
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        jid.local = text.substr(0, at);
        text = text.substr(at + 1);
        if (jid.local.empty()) return std::nullopt;
    }
    // A second @ before the slash is refused.
    if (text.empty() || text.find('@') != std::string_view::npos) return std::nullopt;
    jid.domain = text;
    return jid;
}

std::string Jid::Bare() const { return local.empty() ? domain : local + "@" + domain; }

std::string Jid::Full() const { return resource.empty() ? Bare() : Bare() + "/" + resource; }

}  // namespace gsd::gameservice
