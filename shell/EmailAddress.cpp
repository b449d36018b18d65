#include "shell/EmailAddress.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/UiUtf8.h"

namespace gsd {

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Letters of other scripts are told apart from symbols by block: without Unicode tables, the
// punctuation, symbol and private-use blocks are what is left out.
bool IsWordChar(char32_t c) {
    if (c < 0x80) return IsAsciiAlnum(c) || c == U'_';
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xE000 && c <= 0xF8FF) return false;
    if (c >= 0xFE10 && c <= 0xFE6F) return false;
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    return c < 0xFFF0;
}

bool IsLocalSymbol(char32_t c) {
    return c < 0x80 && std::u32string_view(U"-!#$%&'*+/=?^`{}|~").find(c) != std::u32string_view::npos;
}

// A local part without quotes: a letter or digit, then dots (never two in a row), word characters
// or the symbols above, ending in a letter or digit.
bool IsPlainLocalPart(std::u32string_view local) {
    if (local.empty() || !IsAsciiAlnum(local.front()) || !IsAsciiAlnum(local.back())) return false;
    for (std::size_t i = 1; i < local.size(); ++i) {
        const char32_t c = local[i];
        if (c == U'.') {
            if (i + 1 < local.size() && local[i + 1] == U'.') return false;
        } else if (!IsWordChar(c) && !IsLocalSymbol(c)) {
            return false;
        }
    }
    return true;
}

// "[1.2.3.4]": four groups of one to three digits.
bool IsAddressLiteral(std::u32string_view domain) {
    if (domain.size() < 2 || domain.front() != U'[' || domain.back() != U']') return false;
    const std::u32string_view inner = domain.substr(1, domain.size() - 2);
    int groups = 0;
    std::size_t digits = 0;
    for (const char32_t c : inner) {
        if (IsDigit(c)) {
            if (++digits > 3) return false;
        } else if (c == U'.' && digits > 0 && groups < 3) {
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    return groups == 3 && digits > 0;
}

bool IsLabel(std::u32string_view label) {
    if (label.empty() || !IsAsciiAlnum(label.front())) return false;
    for (const char32_t c : label.substr(1))
        if (c != U'-' && !IsWordChar(c)) return false;
    return true;
}

bool IsFinalLabel(std::u32string_view label) {
    if (label.size() < 2 || label.size() > 24 || !IsAsciiAlnum(label.front()) || !IsAsciiAlnum(label.back()))
        return false;
    for (const char32_t c : label)
        if (c != U'-' && !IsAsciiAlnum(c)) return false;
    return true;
}

bool IsDomain(std::u32string_view domain) {
    if (!domain.empty() && domain.front() == U'[') return IsAddressLiteral(domain);
    const std::size_t lastDot = domain.rfind(U'.');
    if (lastDot == std::u32string_view::npos || !IsFinalLabel(domain.substr(lastDot + 1))) return false;
    std::u32string_view labels = domain.substr(0, lastDot);
    for (;;) {
        const std::size_t dot = labels.find(U'.');
        if (!IsLabel(labels.substr(0, dot))) return false;
        if (dot == std::u32string_view::npos) return true;
        labels.remove_prefix(dot + 1);
    }
}

// A quoted local part: a quote, one or more characters (no line break) and a quote that no
// backslash precedes, then "@". Any such closing quote may be the one whose domain fits.
bool IsQuotedAddress(std::u32string_view text) {
    for (std::size_t close = 2; close + 1 < text.size(); ++close) {
        if (text[close - 1] == U'\n') return false;
        if (text[close] == U'"' && text[close + 1] == U'@' && text[close - 1] != U'\\' &&
            IsDomain(text.substr(close + 2)))
            return true;
    }
    return false;
}

}  // namespace

bool IsValidEmailAddress(std::string_view text) {
    std::u32string codePoints;
    std::size_t decoded = 0;
    Utf8ForEachCodePoint(text, [&](char32_t code, std::string_view bytes) {
        codePoints.push_back(code);
        decoded += bytes.size();
    });
    if (decoded != text.size()) return false;  // not UTF-8
    const std::u32string_view address = codePoints;
    if (!address.empty() && address.front() == U'"') return IsQuotedAddress(address);
    const std::size_t at = address.find(U'@');
    return at != std::u32string_view::npos && IsPlainLocalPart(address.substr(0, at)) &&
           IsDomain(address.substr(at + 1));
}

}  // namespace gsd
