/*
 * Turns text with bold, size and color tags into runs of uniformly styled text. Tokenize cuts the
 * input into literals and well-formed tags, MatchTags marks the tags that pair up, and
 * ParseRichText walks the tokens with a stack of styles. A tag that is malformed or has no partner
 * stays in the output as ordinary characters. Tokens only view the input, which must outlive them;
 * the runs hold their own copies.
 */
#include "platform/ui/UiRichText.h"

#include <charconv>

namespace gsd {

namespace {

enum class Tag { Bold, Size, Color };

struct Token {
    bool isTag = false;
    bool opening = false;
    bool matched = false;
    Tag tag = Tag::Bold;
    std::string_view source;  // shown as it stands unless the tag is matched
    float size = 0.0f;
    UiColor color{};
};

std::string_view Unquoted(std::string_view value) {
    // Only a matching pair is stripped, and the length check stops a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<float> PositiveNumber(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "12px" is refused. Writing the test as !(value > 0) also
    // refuses NaN, which from_chars can produce.
    if (error != std::errc{} || end != text.data() + text.size() || !(value > 0.0f)) return std::nullopt;
    return value;
}

// Reads the tag at the start of `text` (which starts with '<').
std::optional<Token> ReadTag(std::string_view text) {
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    // For "<size=24>" close is 8, inner is "size=24" and source is all nine characters.
    const std::string_view inner = text.substr(1, close - 1);
    Token token;
    token.isTag = true;
    token.source = text.substr(0, close + 1);
    if (inner == "b" || inner == "/b") {
        token.tag = Tag::Bold;
        token.opening = inner == "b";
        return token;
    }
    if (inner == "/size" || inner == "/color") {
        token.tag = inner == "/size" ? Tag::Size : Tag::Color;
        return token;
    }
    constexpr std::string_view kSize = "size=";
    constexpr std::string_view kColor = "color=";
    token.opening = true;
    if (inner.starts_with(kSize)) {
        const std::optional<float> size = PositiveNumber(Unquoted(inner.substr(kSize.size())));
        if (!size) return std::nullopt;
        token.tag = Tag::Size;
        token.size = *size;
        return token;
    }
    if (inner.starts_with(kColor)) {
        const std::optional<UiColor> color = ParseUiColor(Unquoted(inner.substr(kColor.size())));
        if (!color) return std::nullopt;
        token.tag = Tag::Color;
        token.color = *color;
        return token;
    }
    return std::nullopt;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t literalStart = 0;
    const auto flushLiteral = [&](std::size_t end) {
        // Skips the empty stretch between two adjacent tags.
        if (end > literalStart) tokens.push_back(Token{.source = text.substr(literalStart, end - literalStart)});
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            if (std::optional<Token> tag = ReadTag(text.substr(i))) {
                flushLiteral(i);
                i += tag->source.size();
                literalStart = i;
                tokens.push_back(*tag);
                continue;
            }
        }
        // A '<' that starts no tag stays in the current literal and the scan moves on by one
        // character, so in "<<b>" the second '<' is still read as a tag.
        ++i;
    }
    flushLiteral(text.size());
    return tokens;
}

// Pairs each closing tag with the innermost open tag if that one is of the same kind.
void MatchTags(std::vector<Token>& tokens) {
    // Indices of openings still waiting for a partner. A closing tag of another kind pops nothing:
    // in "<b><size=20>x</b>" the size tag is innermost, so no tag matches and the whole text is
    // shown as written.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (!token.isTag) continue;
        if (token.opening) {
            open.push_back(i);
        } else if (!open.empty() && tokens[open.back()].tag == token.tag) {
            token.matched = true;
            tokens[open.back()].matched = true;
            open.pop_back();
        }
    }
}

struct Style {
    bool bold = false;
    // 0 means that no size tag applies; PositiveNumber never lets a tag set it.
    float size = 0.0f;
    std::optional<UiColor> color;

    friend bool operator==(const Style&, const Style&) = default;
};

void Append(std::vector<UiTextRun>& runs, const Style& style, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty()) {
        UiTextRun& last = runs.back();
        // Text of equal style joins the previous run, so "a<b></b>c" gives the single run "ac",
        // and an unmatched tag does not split the text around it.
        if (Style{last.bold, last.size, last.color} == style) {
            last.text.append(text);
            return;
        }
    }
    runs.push_back(UiTextRun{std::string(text), style.bold, style.size, style.color});
}

}  // namespace

std::vector<UiTextRun> ParseRichText(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    MatchTags(tokens);

    std::vector<UiTextRun> runs;
    // The base style is never popped: matched tags nest properly, so each matched closing tag
    // removes what its own opening pushed.
    std::vector<Style> styles{Style{}};
    for (const Token& token : tokens) {
        if (!token.isTag || !token.matched) {
            Append(runs, styles.back(), token.source);
        } else if (!token.opening) {
            styles.pop_back();
        } else {
            // Starting from the enclosing style makes tags add up: in "<b>a<size=20>c</size></b>"
            // the run "c" is bold with size 20.
            Style style = styles.back();
            switch (token.tag) {
                case Tag::Bold:
                    style.bold = true;
                    break;
                case Tag::Size:
                    style.size = token.size;
                    break;
                case Tag::Color:
                    style.color = token.color;
                    break;
            }
            styles.push_back(style);
        }
    }
    return runs;
}

}  // namespace gsd
