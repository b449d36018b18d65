/*
 * Parses colours and alignments from text and does the small rectangle and alignment arithmetic of
 * the UI. ParseUiColor sends text that starts with # to the hex parser and looks up the rest in a
 * table of names; both ways end in channels divided by 255. Text that is not recognised gives an
 * empty optional, not a default value.
 */
#include "platform/ui/UiTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace gsd {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 22> kNamedColors{{
    {"aqua", 0x00ffffu},   {"black", 0x000000u},     {"blue", 0x0000ffu},    {"brown", 0xa52a2au},
    {"cyan", 0x00ffffu},   {"darkblue", 0x0000a0u},  {"fuchsia", 0xff00ffu}, {"green", 0x008000u},
    {"grey", 0x808080u},   {"lightblue", 0xadd8e6u}, {"lime", 0x00ff00u},    {"magenta", 0xff00ffu},
    {"maroon", 0x800000u}, {"navy", 0x000080u},      {"olive", 0x808000u},   {"orange", 0xffa500u},
    {"purple", 0x800080u}, {"red", 0xff0000u},       {"silver", 0xc0c0c0u},  {"teal", 0x008080u},
    {"white", 0xffffffu},  {"yellow", 0xffff00u},
}};

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

float Channel(int value) { return static_cast<float>(value) / 255.0f; }

UiColor FromRgb(std::uint32_t rgb) {
    return {Channel(static_cast<int>((rgb >> 16) & 0xffu)), Channel(static_cast<int>((rgb >> 8) & 0xffu)),
            Channel(static_cast<int>(rgb & 0xffu)), 1.0f};
}

std::optional<UiColor> ParseHex(std::string_view digits) {
    std::array<int, 8> values{};
    // Tested before the loop, which would otherwise write past the eight slots on longer input.
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::optional<int> digit = HexDigit(digits[i]);
        if (!digit) return std::nullopt;
        values[i] = *digit;
    }
    if (digits.size() == 3) {
        // A single digit stands for itself doubled, and d * 16 + d is d * 17: "#f80" gives 255,
        // 136 and 0.
        return UiColor{Channel(values[0] * 17), Channel(values[1] * 17), Channel(values[2] * 17), 1.0f};
    }
    // Joins two digits into one byte: in "#336699cc" byte(3) reads 12 and 12, so 204, an alpha of
    // 0.8.
    const auto byte = [&](std::size_t i) { return Channel(values[2 * i] * 16 + values[2 * i + 1]); };
    return UiColor{byte(0), byte(1), byte(2), digits.size() == 8 ? byte(3) : 1.0f};
}

}  // namespace

std::optional<UiColor> ParseUiColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') return ParseHex(text.substr(1));
    // The comparison is exact, so "Red" is not found.
    for (const auto& [name, rgb] : kNamedColors) {
        if (name == text) return FromRgb(rgb);
    }
    return std::nullopt;
}

UiRect UiRect::Intersect(const UiRect& other) const {
    const float left = std::max(x, other.x);
    const float top = std::max(y, other.y);
    const float right = std::min(Right(), other.Right());
    const float bottom = std::min(Bottom(), other.Bottom());
    // Rectangles that do not meet would get a negative size: spans 0..10 and 20..30 give left 20
    // and right 10, clamped to width 0.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// Both fractions rely on UiAlignment being declared row by row, three to a row. MiddleRight is 5:
// 5 % 3 is 2, so 1.0 across, and 5 / 3 is 1, so 0.5 down.
float HorizontalFraction(UiAlignment alignment) { return static_cast<float>(static_cast<int>(alignment) % 3) * 0.5f; }

float VerticalFraction(UiAlignment alignment) { return static_cast<float>(static_cast<int>(alignment) / 3) * 0.5f; }

std::optional<UiAlignment> ParseUiAlignment(std::string_view text) {
    // The position in this list becomes the enum value, so the order must stay that of
    // UiAlignment.
    constexpr std::array<std::string_view, 9> kNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};
    const auto it = std::find(kNames.begin(), kNames.end(), text);
    if (it == kNames.end()) return std::nullopt;
    return static_cast<UiAlignment>(it - kNames.begin());
}

}  // namespace gsd
