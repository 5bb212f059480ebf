/*
 * Pins how sections in brackets or braces are found in line text, read for a hidden id and cut
 * out. The id test compares both the number returned and the message captured for each text. The
 * other test covers the helpers that strip, locate, remove, split and join.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/tests/DlgTestSupport.h"
#include "dlg/text/DlgBracketedText.h"

namespace {

class DlgBracketedTextTest : public dlg_test::DlgTest {};

TEST_F(DlgBracketedTextTest, HiddenIds)
{
    struct Case {
        const char* text;
        int id;
        const char* line;
    };
    // A null line means that no message is expected. Case and blanks around the name do not
    // matter, but the whole value must be a number that fits an int: 12x and 99999999999 fail. In
    // "[id:-4] [id:x]" the complaint is about a second id, not about x, because an id other than 0
    // has already been found. A section that is never closed is no section.
    const Case cases[] = {
        {"Hello [id:12] [note: x]", 12, nullptr},
        {"[ ID : 7 ]", 7, nullptr},
        {"[id:12] and [ID:13]", 0, "Error, line text \"[id:12] and [ID:13]\" has more than one hidden ID"},
        {"[id:abc]", 0, "Error, cannot convert id from line text \"[id:abc]\" to a valid integer"},
        {"[id:12x]", 0, "Error, cannot convert id from line text \"[id:12x]\" to a valid integer"},
        {"[id:99999999999]", 0, "Error, cannot convert id from line text \"[id:99999999999]\" to a valid integer"},
        {"[id:0]", 0, nullptr},
        // An id of 0 is no id yet: the next section gives it, without a word.
        {"[id:0] [id:7]", 7, nullptr},
        {"[id:0] [id:0] [ID:9]", 9, nullptr},
        {"[id:7] [id:0]", 0, "Error, line text \"[id:7] [id:0]\" has more than one hidden ID"},
        {"[id:-4]", -4, nullptr},
        {"[id:-4] [id:x]", 0, "Error, line text \"[id:-4] [id:x]\" has more than one hidden ID"},
        {"no sections", 0, nullptr},
        {"[id:5", 0, nullptr},
    };
    for (const Case& c : cases) {
        // Each case must see its own messages alone.
        mCapture.Clear();
        char open = '[', close = ']';
        EXPECT_EQ(DlgExtractHiddenID(String(c.text), String("id"), open, close), c.id) << c.text;
        if (c.line)
            EXPECT_THAT(Texts(), testing::ElementsAre(c.line)) << c.text;
        else
            EXPECT_TRUE(Texts().empty()) << c.text;
    }
    // A zero delimiter, like an empty name below, finds nothing and gives 0.
    char none = 0, close = ']';
    EXPECT_EQ(DlgExtractHiddenID(String("[id:3]"), String("id"), none, close), 0);
    char open = '[';
    EXPECT_EQ(DlgExtractHiddenID(String("[id:3]"), String(""), open, close), 0);
}

TEST_F(DlgBracketedTextTest, SectionsAreFoundSplitAndStripped)
{
    String text("  [look] Hello {beat}");
    DlgStripBracketedText(text);
    // Both kinds of section go and the ends are trimmed.
    EXPECT_EQ(text, "Hello");
    String square("a [b] c [d");
    DlgStripSquareBrackets(square);
    // This one does not trim: the blanks on either side of [b] both stay, and so does the unclosed
    // "[d".
    EXPECT_EQ(square, "a  c [d");
    String curly("{x}y");
    DlgStripCurlyBraces(curly);
    EXPECT_EQ(curly, "y");

    DCArray<String> contents;
    DCArray<TRange<int>> ranges;
    ExtractBracketedTextForwarder(String("[a][bc]"), contents, '[', ']', ranges);
    ASSERT_EQ(contents.GetSize(), 2);
    EXPECT_EQ(contents[1], "bc");
    // Ranges include both ends: [a] covers 0 to 2 and [bc] covers 3 to 6, which leaves z at 7.
    EXPECT_EQ(ranges[1].min, 3);
    EXPECT_EQ(ranges[1].max, 6);
    EXPECT_EQ(DlgRemoveRanges(String("[a][bc]z"), ranges), "z");
    EXPECT_EQ(DlgStripDelimited(String("<x>y<z>"), '<', '>'), "y");

    String left, right;
    // The first colon splits and both parts are trimmed; later colons stay in the right part.
    EXPECT_TRUE(DlgSplitAtColon(String(" id : 12 : 3"), left, right));
    EXPECT_EQ(left, "id");
    EXPECT_EQ(right, "12 : 3");
    // An empty right part counts as no split, just like a missing colon.
    EXPECT_FALSE(DlgSplitAtColon(String("id:"), left, right));
    EXPECT_FALSE(DlgSplitAtColon(String("plain"), left, right));
    EXPECT_EQ(DlgJoinWithColon(String("a"), String("b")), "a:b");
}

} // namespace
