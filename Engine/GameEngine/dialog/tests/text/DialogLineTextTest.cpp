/*
 * Pins down how dialog line text is taken apart: finding bracketed sections, stripping them,
 * splitting at a colon and reading a numeric id hidden in a section. Most tests walk a table of
 * inputs and print the failing text. The id tests also capture the console, because a malformed or
 * repeated id is told apart from an absent one by its message, while the returned number is the
 * same.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/text/LineText.h"
#include "support/ConsoleCapture.h"

namespace dialog_test {
namespace {

using dialog_text::Range;
using testing::ElementsAre;

// Turns the results into standard types that the matchers can compare and print. Ranges are
// appended to the caller's list, which is not cleared first.
std::vector<std::string> Sections(const String& text, const char* open, const char* close,
                                  std::vector<std::pair<int, int>>* ranges = nullptr)
{
    DCArray<String> out;
    DCArray<Range> found;
    dialog_text::ExtractBracketedText(text, out, open, close, &found);
    std::vector<std::string> sections;
    for (const String& section : out)
        sections.push_back(section.ToStdString());
    if (ranges) {
        for (const Range& range : found)
            ranges->emplace_back(range.first, range.last);
    }
    return sections;
}

TEST(DialogLineTextTest, SectionsAndTheirRanges)
{
    std::vector<std::pair<int, int>> ranges;
    EXPECT_THAT(Sections("Hello {look at bob} there {act angry}", "{", "}", &ranges),
                ElementsAre("look at bob", "act angry"));
    // A range covers both delimiters and its last index is inclusive. The first brace stands at 6
    // after "Hello ", and the section with its braces is 13 characters long, so it ends at 6 + 12
    // = 18.
    EXPECT_THAT(ranges, ElementsAre(std::pair{6, 18}, std::pair{26, 36}));
    const struct {
        const char* text;
        const char* open;
        const char* close;
        std::vector<std::string> sections;
    } cases[] = {
        {"Hello {look", "{", "}", {}},                 // never closed
        {"a{b{c}d", "{", "}", {"b{c"}},                // no nesting
        {"x}y{z}", "{", "}", {"z"}},                   // a close before any open
        {"[one] and [two]", "[", "]", {"one", "two"}}, // brackets
        {"say <<ID:4>> now", "<<", ">>", {"ID:4"}},    // longer delimiters
        {"a <<b>> c <<d", "<<", ">>", {"b"}},          // the last never closed
        {"q AB x ab y", "ab", "AB", {" x "}},          // delimiters ignore case
        {"{}", "{", "}", {""}},                        // an empty section
        {"no sections", "", "}", {}},                  // no open delimiter
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sections(c.text, c.open, c.close), c.sections) << c.text;
}

TEST(DialogLineTextTest, StrippingWithAndWithoutTidySpacing)
{
    // Plain stripping leaves the spaces on both sides of a section, hence the two in a row and the
    // one at the end.
    EXPECT_EQ(dialog_text::StripBracketedSections("Hello {look at bob} there {act}", "{", "}"), "Hello  there ");
    EXPECT_EQ(dialog_text::StripBracketedSections("a{b", "{", "}"), "a{b");
    EXPECT_EQ(dialog_text::StripBracketedSections("a{b}c", "", "}"), "a{b}c");
    DCArray<Range> ranges;
    ranges.Add(Range{1, 2});
    ranges.Add(Range{5, 5});
    ranges.Add(Range{40, 44}); // past the text
    // Indexes refer to the original text: 1 to 2 takes out bc and 5 takes out f, leaving adeg. The
    // range past the end is ignored.
    EXPECT_EQ(dialog_text::RemoveRanges("abcdefg", ranges), "adeg");

    // These edit the string in place and tidy the gap they leave. Square brackets hold comments
    // and braces hold directions; StripBracketedText removes both. Spaces on both sides of a
    // section become one, but in "Stop.{sigh}  Wait" none comes before it, so the two after it
    // stay.
    const struct {
        void (*strip)(String&);
        const char* text;
        const char* result;
    } cases[] = {
        {&dialog_text::StripBracketedText, "[aside] {smile} Hello", "Hello"},
        {&dialog_text::StripBracketedText, "Go {nod} now [quiet] please.", "Go now please."},
        {&dialog_text::StripCommentText, " Go [aside] {nod} now ", "Go {nod} now"},
        {&dialog_text::StripDirectionText, "Go [aside] {nod} now", "Go [aside] now"},
        {&dialog_text::StripDirectionText, "Stop.{sigh}  Wait", "Stop.  Wait"},
        {&dialog_text::StripBracketedText, "{only}", ""},
    };
    for (const auto& c : cases) {
        String text = c.text;
        c.strip(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(DialogLineTextTest, TheColonSplitNeedsBothParts)
{
    // The first colon splits, so " a : b:c " gives a and b:c with outer spaces trimmed. A part
    // that is there is still handed out when the other is empty and the result is false.
    const struct {
        const char* text;
        bool both;
        const char* name;
        const char* value;
    } cases[] = {
        {"id: 42", true, "id", "42"}, {":42", false, "", "42"},        {"id:", false, "id", ""},
        {"none", false, "", ""},      {" a : b:c ", true, "a", "b:c"}, {" :x", true, "", "x"},
    };
    for (const auto& c : cases) {
        // The stale values show that both outputs are overwritten even when there is no colon.
        String name = "stale", value = "stale";
        EXPECT_EQ(dialog_text::SplitAtColon(c.text, name, value), c.both) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(dialog_text::JoinWithColon("id", "7"), "id:7");
}

TEST(DialogLineTextTest, HiddenIdsWithTheirLines)
{
    velmora_test::ConsoleCapture capture;
    // Returns the messages since the last call and clears them, so each check sees just its own.
    const auto said = [&] {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : capture.Lines()) {
            EXPECT_EQ(line.channel, "Dialog System");
            lines.push_back(line.text);
        }
        capture.Clear();
        return lines;
    };
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("Hi <<id:7>> there", "ID", "<<", ">>"), 7);
    // Sections with another key are passed over, and spaces around the number are allowed.
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("Hi <<take:2>> <<id: -12 >>", "id", "<<", ">>"), -12);
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("<<id:0>>", "id", "<<", ">>"), 0);
    // Under the line rules, text after the digits is dropped; the stricter rules in the next test
    // refuse it.
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("<<id:12abc>>", "id", "<<", ">>"), 12);
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("no id here", "id", "<<", ">>"), -1);
    // An empty key or delimiter finds nothing and gives no message.
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("<<id:7>>", "", "<<", ">>"), -1);
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("<<id:7>>", "id", "", ">>"), -1);
    EXPECT_TRUE(said().empty());

    // With two ids neither wins: the answer is -1, as for none, plus an error.
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("[id:7] [ID:9]", "id", "[", "]"), -1);
    EXPECT_THAT(said(), ElementsAre("Error, line text \"[id:7] [ID:9]\" has more than one hidden ID"));
    // No digits, an empty value, a number too large for a 32-bit int, and -0, which is refused
    // although 0 is accepted.
    for (const char* text : {"[id:x]", "[id:]", "[id:99999999999]", "[id:-0]"}) {
        EXPECT_EQ(dialog_text::ExtractLineHiddenID(text, "id", "[", "]"), -1) << text;
        EXPECT_THAT(said(), ElementsAre("Error, cannot convert id from line text \"" + std::string(text) +
                                        "\" to a valid integer"))
            << text;
    }
    // A key named again is a repeat once the number read is not -1, the
    // answer for none: 0 counts, -1 leaves room for the next.
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("[id:0] [id:5]", "id", "[", "]"), -1);
    EXPECT_THAT(said(), ElementsAre("Error, line text \"[id:0] [id:5]\" has more than one hidden ID"));
    EXPECT_EQ(dialog_text::ExtractLineHiddenID("[id:-1] [id:5]", "id", "[", "]"), 5);
    EXPECT_TRUE(said().empty());
}

// The node-graph dialogs read hidden ids through the same function with
// their own rules: 0 for none, the whole value a number, no channel.
TEST(DialogLineTextTest, HiddenIdRulesOfTheNodeGraphDialogs)
{
    velmora_test::ConsoleCapture capture;
    const dialog_text::HiddenIDRules rules{0, nullptr, true};
    EXPECT_EQ(dialog_text::ExtractHiddenID("[id:12]", "id", "[", "]", rules), 12);
    EXPECT_EQ(dialog_text::ExtractHiddenID("[note:1]", "id", "[", "]", rules), 0);
    EXPECT_TRUE(capture.Lines().empty());
    // The line rules would read 12 here; with the whole value required, it is an error and the
    // answer is 0.
    EXPECT_EQ(dialog_text::ExtractHiddenID("[id:12x]", "id", "[", "]", rules), 0);
    // Must hold before the first line is indexed below.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].channel, "");
    EXPECT_EQ(capture.Lines()[0].text, "Error, cannot convert id from line text \"[id:12x]\" to a valid integer");
}

TEST(DialogLineTextTest, VeryLongTextsAreWalkedWhole)
{
    String text;
    for (int i = 0; i < 2000; ++i)
        text += "{a}[b]";
    // This last brace is never closed, so it is not counted as a section and is all that stripping
    // leaves.
    text += "{";
    DCArray<String> sections;
    dialog_text::ExtractBracketedText(text, sections, "{", "}");
    // The text has 4000 sections, but the braces match just half of them.
    EXPECT_EQ(sections.GetSize(), 2000);
    dialog_text::StripBracketedText(text);
    EXPECT_EQ(text, "{");
}

} // namespace
} // namespace dialog_test
