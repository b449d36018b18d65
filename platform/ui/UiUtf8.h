#pragma once

#include <cstddef>
#include <string_view>

namespace gsd {

// Calls visit(codePoint, bytes) for each well-formed UTF-8 sequence of `text`; a malformed byte
// is skipped.
template <class Visit>
void Utf8ForEachCodePoint(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        bool wellFormed = length != 0 && i + length <= text.size();
        char32_t code = length == 1   ? lead
                        : length == 2 ? (lead & 0x1fu)
                        : length == 3 ? (lead & 0x0fu)
                                      : (lead & 0x07u);
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xc0u) == 0x80u;
            code = (code << 6) | (next & 0x3fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (wellFormed && (code < kSmallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)) {
            wellFormed = false;
        }
        if (!wellFormed) {
            ++i;
            continue;
        }
        visit(code, text.substr(i, length));
        i += length;
    }
}

// True when every byte of `text` belongs to a well-formed sequence.
inline bool Utf8IsWellFormed(std::string_view text) {
    std::size_t wellFormedBytes = 0;
    Utf8ForEachCodePoint(text, [&wellFormedBytes](char32_t, std::string_view bytes) { wellFormedBytes += bytes.size(); });
    return wellFormedBytes == text.size();
}

inline std::size_t Utf8CodePointCount(std::string_view text) {
    std::size_t count = 0;
    Utf8ForEachCodePoint(text, [&count](char32_t, std::string_view) { ++count; });
    return count;
}

// Where the last character of well-formed text begins.
inline std::size_t Utf8LastCodePointStart(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xc0u) != 0x80u) break;
    }
    return start;
}

}  // namespace gsd
