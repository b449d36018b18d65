/*
 * Splits a form-encoded body into decoded name-value pairs, so that tests can compare fields
 * instead of raw text.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gsd::testing {

// Percent-decodes one form component as a form parser must: "+" is a space.
inline std::string FormDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            // "%41" is read as hex 41 and becomes "A"; std::stoi throws if no hex digit follows. A
            // "%" with fewer than two characters after it is kept as it is.
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The name-value pairs of "a=1&b=2", in order.
inline std::vector<std::pair<std::string, std::string>> FormFields(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!body.empty()) {
        const std::string_view pair = body.substr(0, body.find('&'));
        // The last pair has no "&" after it, hence the limit.
        body.remove_prefix(std::min(body.size(), pair.size() + 1));
        // Splitting comes before decoding, so an encoded "=" or "&" stays inside its value.
        const std::size_t equals = pair.find('=');
        fields.emplace_back(FormDecode(pair.substr(0, equals)),
                            equals == std::string_view::npos ? std::string() : FormDecode(pair.substr(equals + 1)));
    }
    return fields;
}

}  // namespace gsd::testing
