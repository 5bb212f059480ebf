/*
 * Drives a text buffer that keeps recent lines in one fixed block, where new text pushes out the
 * oldest lines once the space is used up. The tests write text and newlines, then read back either
 * all kept lines or the current one. They check order, wrapping, the length cap, clearing and the
 * channel and level stored with a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/TextBuffer.h"

namespace {

std::vector<std::string> KeptLines(const TextBuffer& buffer)
{
    std::vector<std::string> lines;
    buffer.ForEachLine([&](const TextBuffer::Line& line) { lines.emplace_back(line.mpText); });
    return lines;
}

// The newline closes the line and opens an empty one, so after this call the last kept line is "".
void AddLine(TextBuffer& buffer, const std::string& text)
{
    buffer.AddText(text.c_str());
    buffer.AddChar('\n');
}

} // namespace

TEST(TextBufferTest, KeepsLinesInOrderUntilTheBlockIsFull)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    AddLine(buffer, "first");
    AddLine(buffer, "second");
    buffer.AddText("current");
    EXPECT_EQ(KeptLines(buffer), (std::vector<std::string>{"first", "second", "current"}));
    TextBuffer::Line line = buffer.GetCurrentLine();
    // The length counts the terminator: seven characters of "current" plus one.
    EXPECT_EQ(line.mLength, 8);
    EXPECT_EQ(line.mFlags, 0u);
}

TEST(TextBufferTest, WrapsAroundAndDropsOnlyTheOldestLines)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    // The 0 to 36 trailing dots vary the line lengths, so lines meet the end of the block at
    // different offsets.
    for (int i = 0; i < 500; ++i)
        AddLine(buffer, "line " + std::to_string(i) + std::string(i % 37, '.'));
    std::vector<std::string> kept = KeptLines(buffer);
    ASSERT_GT(kept.size(), 10u);
    EXPECT_EQ(kept.back(), "");
    // The kept lines are the newest ones, consecutive and in order.
    int expected = 500 - static_cast<int>(kept.size()) + 1;
    for (size_t i = 0; i + 1 < kept.size(); ++i, ++expected)
        EXPECT_EQ(kept[i], "line " + std::to_string(expected) + std::string(expected % 37, '.'));
}

TEST(TextBufferTest, LineReachingTheBlockEndMovesToTheStartIntact)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    // 1500 and 900 characters cannot both fit in 2048 bytes, so the second line outgrows the space
    // behind the first while it is being written.
    AddLine(buffer, std::string(1500, 'a'));
    std::string moved(900, 'b');
    buffer.AddText(moved.c_str());
    TextBuffer::Line line = buffer.GetCurrentLine();
    EXPECT_EQ(std::string(line.mpText), moved);
    EXPECT_EQ(line.mLength, 901);
    EXPECT_EQ(KeptLines(buffer), (std::vector<std::string>{moved}));
}

TEST(TextBufferTest, LineIsCappedAt2027Characters)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    AddLine(buffer, "short");
    buffer.AddText(std::string(2500, 'z').c_str());
    EXPECT_EQ(std::string(buffer.GetCurrentLine().mpText), std::string(2027, 'z'));
    buffer.AddChar('\n');
    AddLine(buffer, "next");
    std::vector<std::string> kept = KeptLines(buffer);
    ASSERT_GE(kept.size(), 2u);
    // The newline after "next" opened one more empty line, which puts "next" second from the end.
    EXPECT_EQ(kept[kept.size() - 2], "next");
}

TEST(TextBufferTest, ClearLeavesOneEmptyLine)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    AddLine(buffer, "gone");
    buffer.Clear();
    EXPECT_EQ(KeptLines(buffer), (std::vector<std::string>{""}));
}

TEST(TextBufferTest, ChannelAndLevelAreKeptWithTheLine)
{
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Initialize(2048));
    std::string channel = "Dlg System";
    buffer.AddText("x");
    buffer.SetCurrentInfo(3, channel.c_str());
    // The stored channel must not depend on the caller's string, which no longer holds the old
    // text when the line is read.
    channel = "changed";
    TextBuffer::Line line = buffer.GetCurrentLine();
    EXPECT_STREQ(line.mpChannel, "Dlg System");
    EXPECT_EQ(line.mLevel, 3);
}
