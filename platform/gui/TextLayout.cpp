/*
 * Turns a block of text into positioned runs and returns the size it takes. LayoutText makes
 * styled runs from the text, and LayoutStyledText cuts them into pieces at line breaks, measures
 * these, adds up the lines and then places each piece. Lines break only at "\n", never at the
 * rectangle's edge, so long text runs past it. With null runs the work stops after measuring.
 */
#include "platform/gui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiRichText.h"

namespace gsd {

namespace {

struct Piece {
    // A view into the styled run's string, so the styled runs must outlive the pieces.
    std::string_view text;
    std::size_t line = 0;
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    UiColor color;
    Vector2 size;
};

struct Line {
    float width = 0.0f;
    float height = 0.0f;
};

int RunFontSize(const UiTextRun& run, int base, float scale) {
    // A run without a size of its own takes the base size unscaled. Otherwise size 10 at scale
    // 1.25 is 12.5 and rounds to 13, and tiny sizes stop at 1.
    return run.size > 0.0f ? std::max(1, static_cast<int>(std::lround(run.size * scale))) : base;
}

// Cuts the styled runs at line breaks; an empty line keeps the height of the style it is in.
void SplitLines(std::span<const UiTextRun> styled, const TextBlock& block, float runSizeScale,
                std::vector<Piece>& pieces) {
    std::size_t line = 0;
    for (const UiTextRun& run : styled) {
        Piece piece;
        piece.fontSize = RunFontSize(run, block.fontSize, runSizeScale);
        piece.fontStyle = run.bold ? FontStyle::Bold : block.fontStyle;
        piece.color = run.color.value_or(block.color);
        std::string_view rest = run.text;
        for (;;) {
            const std::size_t breakAt = rest.find('\n');
            piece.text = rest.substr(0, breakAt);
            piece.line = line;
            pieces.push_back(piece);
            if (breakAt == std::string_view::npos) break;
            rest.remove_prefix(breakAt + 1);
            ++line;
        }
    }
}

}  // namespace

Vector2 LayoutText(const TextBlock& block, const UiRect& rect, TextMeasurer& measurer,
                   std::vector<GuiTextRun>* runs) {
    if (block.text.empty()) return {};
    const std::vector<UiTextRun> styled =
        block.richText ? ParseRichText(block.text) : std::vector<UiTextRun>{UiTextRun{std::string(block.text)}};
    return LayoutStyledText(styled, block, 1.0f, rect, measurer, runs);
}

Vector2 LayoutStyledText(std::span<const UiTextRun> styled, const TextBlock& block, float runSizeScale,
                         const UiRect& rect, TextMeasurer& measurer, std::vector<GuiTextRun>* runs) {
    std::vector<Piece> pieces;
    SplitLines(styled, block, runSizeScale, pieces);
    if (pieces.empty()) return {};

    // Line numbers only grow, so the last piece has the highest.
    std::vector<Line> lines(pieces.back().line + 1);
    for (Piece& piece : pieces) {
        piece.size = measurer.Measure(piece.text, piece.fontSize, piece.fontStyle);
        Line& line = lines[piece.line];
        // An empty piece adds no width but still counts for the height below, which gives blank
        // lines their space.
        line.width += piece.text.empty() ? 0.0f : piece.size.x;
        line.height = std::max(line.height, piece.size.y);
    }
    Vector2 extent;
    for (const Line& line : lines) {
        extent.x = std::max(extent.x, line.width);
        extent.y += line.height;
    }
    if (!runs) return extent;

    const float fx = HorizontalFraction(block.alignment);
    // Rounded down to a whole pixel: text 20 high in a rectangle 45 high at y 0, with fraction
    // 0.5, starts at 12 instead of 12.5. Text taller than the rectangle can start above it.
    const float top = std::floor(rect.y + (rect.height - extent.y) * VerticalFraction(block.alignment));
    float lineTop = top;
    std::size_t current = 0;
    bool lineStarted = false;
    float x = 0.0f;
    for (const Piece& piece : pieces) {
        // Runs before the check for empty text, so blank lines move the following ones down too.
        while (current < piece.line) {
            lineTop += lines[current++].height;
            lineStarted = false;
        }
        if (piece.text.empty()) continue;
        const Line& line = lines[piece.line];
        if (!lineStarted) {
            // Each line is aligned by its full width once, at its first piece with text; later
            // pieces follow on from x.
            x = std::floor(rect.x + (rect.width - line.width) * fx);
            lineStarted = true;
        }
        runs->push_back(GuiTextRun{std::string(piece.text), {x, lineTop + line.height - piece.size.y}, piece.size,
                                   piece.fontSize, piece.fontStyle, piece.color});
        x += piece.size.x;
    }
    return extent;
}

}  // namespace gsd
