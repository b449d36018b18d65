#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gsd::gameservice {

// An address as the server stamps it: local@domain/resource, each part optional but the domain.
struct Jid {
    std::string local;
    std::string domain;
    std::string resource;

    static std::optional<Jid> Parse(std::string_view text);

    std::string Bare() const;
    std::string Full() const;
};

}  // namespace gsd::gameservice
