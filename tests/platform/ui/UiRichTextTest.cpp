/*
 * Checks ParseRichText, which cuts a string with inline tags into runs of text that share one
 * style. A single table pairs named inputs with the runs they should give, and one loop compares
 * them. Tags that are unknown, unpaired or carry a bad value come out as ordinary text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiRichText.h"

namespace gsd {
namespace {

constexpr UiColor kRed{1.0f, 0.0f, 0.0f, 1.0f};
// The alpha matches the last two digits of #0000FF80: hex 80 is 128, and 128 / 255 is about 0.5.
constexpr UiColor kHalfBlue{0.0f, 0.0f, 1.0f, 128.0f / 255.0f};

UiTextRun Plain(std::string text) { return UiTextRun{std::move(text)}; }
// A size of 0 stands for a run that no size tag covers.
UiTextRun Bold(std::string text, float size = 0.0f) { return UiTextRun{std::move(text), true, size}; }
UiTextRun Sized(std::string text, float size) { return UiTextRun{std::move(text), false, size}; }
UiTextRun Colored(std::string text, UiColor color) { return UiTextRun{std::move(text), false, 0.0f, color}; }

struct RichTextCase {
    const char* name;
    const char* input;
    std::vector<UiTextRun> runs;
};

TEST(UiRichTextTest, SplitsIntoStyledRunsAndShowsBrokenTagsAsTyped) {
    // The crossed case shows how pairing works. In "<b><size=3>x</b></size>" the closing b meets
    // an open size tag, so it stays as text; the closing size then ends the size run. The opening
    // b never finds a partner and stays text too, leaving "<b>" plain and "x</b>" at size 3.
    const RichTextCase cases[] = {
        RichTextCase{"empty", "", {}},
        RichTextCase{"plain", "Hello", {Plain("Hello")}},
        RichTextCase{"list title",
                     "<b>Found devices</b> <size=38>(3)</size>",
                     {Bold("Found devices"), Plain(" "), Sized("(3)", 38.0f)}},
        RichTextCase{"nested styles add up", "<size=20>a<b>b</b></size>", {Sized("a", 20.0f), Bold("b", 20.0f)}},
        RichTextCase{"named and hex colours",
                     "<color=red>x</color><color=#0000FF80>y</color>",
                     {Colored("x", kRed), Colored("y", kHalfBlue)}},
        RichTextCase{
            "quoted values", "<color=\"#f00\">x</color><size='12'>y</size>", {Colored("x", kRed), Sized("y", 12.0f)}},
        RichTextCase{"same style runs merge", "a<b></b>b", {Plain("ab")}},
        RichTextCase{"unclosed tag stays literal", "<b>bold", {Plain("<b>bold")}},
        RichTextCase{"stray closing tag stays literal", "x</b>", {Plain("x</b>")}},
        RichTextCase{"crossed tags: the unmatched ones stay literal",
                     "<b><size=3>x</b></size>",
                     {Plain("<b>"), Sized("x</b>", 3.0f)}},
        RichTextCase{"unknown tag stays literal", "<i>x</i>", {Plain("<i>x</i>")}},
        RichTextCase{"bad size stays literal",
                     "<size=-4>x</size><size=abc>y</size>",
                     {Plain("<size=-4>x</size><size=abc>y</size>")}},
        RichTextCase{"bad colour stays literal", "<color=#12>x</color>", {Plain("<color=#12>x</color>")}},
        RichTextCase{"lone angle brackets", "a < b > c <", {Plain("a < b > c <")}},
        RichTextCase{"line breaks kept", "<b>a\nb</b>", {Bold("a\nb")}},
    };
    for (const RichTextCase& c : cases) EXPECT_EQ(ParseRichText(c.input), c.runs) << c.name << ": " << c.input;
}

}  // namespace
}  // namespace gsd
